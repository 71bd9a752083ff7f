#include "services/ServiceObjects.h"

#include "services/FirebaseManager.h"
#include "services/GAManager.h"
#include "services/GameSettings.h"
#include "services/MainThreadDispatcher.h"
#include "services/NotificationCenter.h"
#include "services/RemoteConfigManager.h"

namespace Vemko {

void CreateMainThreadServices(engine::Runtime& runtime) {
  Utilities::MainThreadDispatcher::Instance();
  Utilities::NotificationCenter::DefaultCenter();
}

void CreateServiceObjects(engine::Runtime& rt) {
  GameSettings::Instance();  // the last remote update's values, before any network access

  auto* firebase = rt.CreateObject("FirebaseManager")->AddComponent<Firebase::FirebaseManager>();
  firebase->keepAcrossScenes = true;

  // Starts inactive: the dependency check's success activates it.
  engine::SceneObject* rcObject = rt.CreateObject("RemoteConfigManager");
  rcObject->SetActive(false);
  auto* remote = rcObject->AddComponent<Firebase::RemoteConfig::RemoteConfigManager>();
  remote->keepAcrossScenes = true;
  rt.DontDestroyOnLoad(rcObject);  // it may wake only after the scene changed

  engine::Handle<Firebase::RemoteConfig::RemoteConfigManager> rc(remote);
  firebase->AddOnInitSucceedListener([rc] {
    if (auto* r = rc.get()) r->OnFirebaseAvailable();
  });
  firebase->AddOnInitFailedListener([rc] {
    if (auto* r = rc.get()) r->OnFirebaseUnavailable();
  });

  rt.CreateObject("GAManager")->AddComponent<Firebase::Analytics::GAManager>()->keepAcrossScenes = true;
}

}  // namespace Vemko

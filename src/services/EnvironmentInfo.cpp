/*
 * Fills two build labels once, from the BuildSettings record and the application's version. Both
 * components ask the same helper for the environment, which answers development when there is no
 * record. Each then either switches its own object off or writes its text through Show, which does
 * nothing when the target shows no text.
 */
#include "services/EnvironmentInfo.h"

#include <cstring>

#include "engine/TextTarget.h"
#include "services/GameSettings.h"

namespace Vemko {
namespace {
BuildSettings::RuntimeEnvironment Environment() {
  BuildSettings* b = BuildSettings::Instance();
  return b ? b->runtimeEnvironment : BuildSettings::RuntimeEnvironment::Development;
}
void Show(const engine::Handle<engine::Component>& target, const std::string& s) {
  if (auto* t = dynamic_cast<engine::TextTarget*>(target.get())) t->SetText(s);
}
}  // namespace

void EnvironmentInfo::Awake() {
  if (Environment() == BuildSettings::RuntimeEnvironment::Production && !showInfo) {
    gameObject()->SetActive(false);
    return;
  }
  // Comes after the hidden case, so an object that was just switched off is not carried to later
  // scenes.
  if (keepAcrossScenes) runtime().DontDestroyOnLoad(gameObject());
  std::string code;
  BuildSettings* b = BuildSettings::Instance();
  if (b && std::strcmp(engine::Application::PlatformName(), "Android") == 0) code = b->androidBundleVersionCode;
  else if (b && std::strcmp(engine::Application::PlatformName(), "iOS") == 0) code = b->iosBuildNumber;
  // With no settings record, or on another platform, `code` is still empty: version 1.2 gives
  // "v1.2_b".
  Show(text, std::string("v") + engine::Application::Version() + "_b" + code);
}

void EnvironmentDebug::Start() {
  if (Environment() != BuildSettings::RuntimeEnvironment::Development) {
    gameObject()->SetActive(false);
    return;
  }
  Show(text, std::string(engine::Application::PlatformName()) + "_" + engine::Application::Version() + "_" +
                 ToString(Environment()));
}

}  // namespace Vemko

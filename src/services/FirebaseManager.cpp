/*
 * Runs the base manager's start, then has the SDK check its dependencies and brings the answer to
 * the main thread, where it ends in the success or the failure handler.
 */
#include "services/FirebaseManager.h"

#include "platform/firebase/FirebaseApp.h"
#include "services/MainThreadDispatcher.h"

namespace Vemko::Firebase {

engine::Task FirebaseManager::StartRoutine() {
  co_await SingletonServiceManager::StartRoutine();
  engine::Log::Info("FirebaseManager: Firebase dependencies checking starting...");
  // The answer may come after this manager is gone, so the callbacks hold a handle instead of
  // `this`; self.get() is then null and the answer is dropped.
  engine::Handle<FirebaseManager> self(this);
  platform::firebase::FirebaseApp::CheckAndFixDependenciesAsync([self](platform::firebase::DependencyStatus status) {
    // The answer comes on the SDK's thread.
    Utilities::MainThreadDispatcher::RunOnMainThread([self, status] {
      FirebaseManager* m = self.get();
      if (!m) return;
      if (status == platform::firebase::DependencyStatus::Available) {
        engine::Log::Info("FirebaseManager: Firebase dependencies checking done");
        m->OnInitSucceedHandler();
      } else {
        engine::Log::Error(std::string("FirebaseManager: Could not resolve all Firebase dependencies: ") +
                           platform::firebase::ToString(status));
        m->OnInitFailedHandler();
      }
    });
  });
}

}  // namespace Vemko::Firebase

/*
 * Registers two scenes: the first creates the service objects and a component that loads the game
 * scene on its first update, and the second starts from a GameManager object.
 */
#include "app/Scenes.h"

#include "engine/Runtime.h"
#include "services/ServiceObjects.h"

namespace app {
namespace {

// Hands over to the game scene once the first frame has run.
class SceneHandOver final : public engine::Component {
 public:
  explicit SceneHandOver(int next) : next_(next) {}

 protected:
  void Update() override {
    // Further updates may come before the scene changes; the load is requested once.
    if (done_) return;
    done_ = true;
    runtime().LoadScene(next_);
  }

 private:
  int next_;
  bool done_ = false;
};

}  // namespace

void RegisterScenes(engine::Runtime& runtime) {
  runtime.RegisterScene(kFirstLoadingScene, "FirstLoading", [](engine::Runtime& rt) {
    Vemko::CreateServiceObjects(rt);
    rt.CreateObject("FirstLoading")->AddComponent<SceneHandOver>(kGameScene);
  });
  runtime.RegisterScene(kGameScene, "Game", [](engine::Runtime& rt) { rt.CreateObject("GameManager"); });
}

}  // namespace app

#include "game/LevelMoment.h"

#include <array>

#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/CanvasGameplay.h"
#include "screens/level/CanvasRatePerformance.h"
#include "world/CameraController.h"
#include "world/Wall.h"

namespace game {
namespace {

// Past the door and into the aisles: from then on the moment waits for a crowd of rivals in sight,
// and from the later bound it takes the player standing at a rack instead.
constexpr float kShoppingSeconds = 10;
constexpr float kShoppingLatest = 30;
constexpr int kRivalsInSight = 3;
// Not in the last seconds, nor at the showcase's "yes", which leaves the clock a tenth of a second.
constexpr float kClockLeft = 5;

// Opponents whose body is inside the picture the store camera takes.
int RivalsInSight() {
  CameraController* rig = CameraController::ins();
  const engine::Camera* cam = rig ? rig->cam.get() : nullptr;
  EnemyManager* enemies = EnemyManager::ins();
  if (!cam || !enemies) return 0;
  int seen = 0;
  for (const auto& e : enemies->enemyList) {
    if (!e || !e->gameObject()->activeInHierarchy()) continue;
    const engine::Vector3 v = cam->WorldToViewportPoint(e->transform().position() + engine::Vector3(0, 1, 0));
    if (v.z > 0 && v.x > 0.03f && v.x < 0.97f && v.y > 0.1f && v.y < 0.9f) ++seen;
  }
  return seen;
}

// At a rack: the ring of a shelf's stepping stone lights under the player.
bool OnShelfRing() {
  PlayerController* player = PlayerController::ins();
  engine::ui::Image* ring = player ? player->backupCircle.get() : nullptr;
  return ring && ring->gameObject()->activeInHierarchy();
}

// The player is seen whole in the store: nothing drawn between the camera and the body, feet to
// head (a wall the camera looks through is hidden, so it does not count), and the camera over the
// player's own room.
bool PlayerInSight() {
  CameraController* rig = CameraController::ins();
  const engine::Camera* cam = rig ? rig->cam.get() : nullptr;
  PlayerController* player = PlayerController::ins();
  engine::SceneObject* body = player ? player->trans.get() : nullptr;
  if (!cam || !body) return false;
  auto& physics = rig->runtime().Extension<engine::PhysicsWorld>();
  auto drawnBetween = [&](const engine::Vector3& from, const engine::Vector3& to, float shortBy) {
    const float length = glm::distance(from, to);
    if (length <= shortBy) return false;
    auto hit =
        physics.Raycast(from, (to - from) / length, length - shortBy,
                        engine::LayerMask::kDefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore);
    if (!hit || !hit->collider) return false;
    engine::SceneObject* blocker = hit->collider->gameObject();
    if (Wall* wall = blocker->GetComponent<Wall>()) return wall->render && wall->render->enabled();
    auto* mesh = blocker->GetComponent<engine::MeshRenderer>();
    return mesh && mesh->enabled();
  };
  const engine::Vector3 eye = cam->transform().position();
  const engine::Vector3 feet = body->transform().position();
  for (float height : {0.2f, 0.8f, 1.4f})
    if (drawnBetween(eye, feet + engine::Vector3(0, height, 0), 0.6f)) return false;
  // The camera hangs over the player's room, not behind one of its walls: no wall stands between
  // the spot under the camera and the player.
  const engine::Vector3 waist(0, 1, 0);
  engine::Vector3 under = eye;
  under.y = feet.y;
  const float across = glm::distance(under, feet);
  if (across > 0.01f && physics.Raycast(under + waist, (feet - under) / across, across, rig->wallLayer,
                                        engine::QueryTriggerInteraction::Ignore))
    return false;
  return true;
}

constexpr std::array<std::string_view, 5> kMoments{"shopping", "rate", "curtain", "leaderboard", "end"};

bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

bool Reached(std::string_view name, UIManager& ui) {
  if (name == "shopping") {
    auto* gameplay = ui.Screen<CanvasGameplay>(CanvasID::CanvasGameplay);
    // Shown, not covered by a salon or the cabin, and the clock still running.
    if (!ui.IsOpen(CanvasID::CanvasGameplay) || !Active(gameplay) || gameplay->startTime <= 0 ||
        gameplay->currentTime <= kClockLeft)
      return false;
    const float shopped = gameplay->startTime - gameplay->currentTime;
    // Early on, a crowd of rivals around the player; later, the player at a rack.
    if (shopped < kShoppingSeconds || !PlayerInSight()) return false;
    return RivalsInSight() >= kRivalsInSight || (shopped >= kShoppingLatest && OnShelfRing());
  }
  if (name == "rate") {
    auto* rate = ui.Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance);
    return ui.IsOpen(CanvasID::CanvasRatePerformance) && Active(rate) && rate->rateTable &&
           rate->rateTable->activeInHierarchy() && rate->isRated;
  }
  if (name == "curtain") return ui.IsOpen(CanvasID::CanvasCurtain);
  if (name == "leaderboard") {
    // The results as a person sees them: the drapes have parted off their Next button.
    if (!ui.IsOpen(CanvasID::CanvasLeaderBoard)) return false;
    auto& events = ui.runtime().Extension<engine::ui::EventSystem>();
    engine::SceneObject* next = events.FindUiObject("btnNext");
    auto* rect = next ? next->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rect) return false;
    engine::ui::RaycastHit hit = events.Raycast(engine::ui::ScreenCenterOf(*rect));
    return hit && hit.object->transform().IsChildOf(&next->transform());
  }
  if (name == "end") {
    auto* end = ui.Screen<CanvasEnd>(CanvasID::CanvasEnd);
    return ui.IsOpen(CanvasID::CanvasEnd) && end && end->main && end->main->activeInHierarchy();
  }
  return false;
}

// A frame fit to keep: not one of the runway's photo flashes, which wash the stage white.
bool Clean(std::string_view name, UIManager& ui) {
  if (name != "rate") return true;
  auto* rate = ui.Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance);
  return !rate || !rate->whitePanel || !rate->whitePanel->activeSelf();
}

}  // namespace

bool IsLevelMomentName(std::string_view name) {
  for (std::string_view n : kMoments)
    if (n == name) return true;
  return false;
}

std::string LevelMomentNames() {
  std::string all;
  for (std::string_view n : kMoments) all += (all.empty() ? "" : ", ") + std::string(n);
  return all;
}

struct LevelMomentWatch::State {
  engine::Runtime& rt;
  std::string name;
  double seconds;
  std::function<void()> reached;
  int hook = -1;
  double reachedAt = -1;
  bool endSeen = false;  // the first level's end screen has opened
  bool done = false;
  bool missed = false;

  void Tick() {
    if (done) return;
    const double now = rt.time.unscaledTime;
    if (reachedAt < 0) {
      UIManager* ui = UIManager::ins();
      if (!ui) return;
      // The first level ended without the moment (the runway skipped, say): it will not come now.
      const bool endOpen = ui->IsOpen(CanvasID::CanvasEnd);
      if (endSeen && !endOpen) {
        engine::Log::Error("Shot: the level ended without reaching " + name);
        done = missed = true;
        rt.application.Quit();
        return;
      }
      endSeen = endSeen || endOpen;
      if (!Reached(name, *ui)) return;
      reachedAt = now;
      engine::Log::Info("Shot: " + name + " reached; the run ends " + std::to_string(seconds) + " s later");
      if (reached) reached();
    }
    if (now - reachedAt + 1e-9 < seconds) return;
    if (UIManager* ui = UIManager::ins(); ui && !Clean(name, *ui)) return;
    done = true;
    rt.application.Quit();
  }
};

LevelMomentWatch::LevelMomentWatch(engine::Runtime& runtime, const std::string& name, double seconds,
                                   std::function<void()> reached)
    : state_(std::make_unique<State>(State{runtime, name, seconds, std::move(reached)})) {
  State* s = state_.get();
  // After the frame's update: what it sees is the frame about to be drawn, and the bot, acting with
  // the next frame's input, is held before it can answer what came.
  s->hook = runtime.AddHook(engine::HookSlot::Layout, [s] { s->Tick(); });
}

LevelMomentWatch::~LevelMomentWatch() {
  if (state_->hook >= 0) state_->rt.RemoveHook(state_->hook);
}

bool LevelMomentWatch::done() const { return state_->done && !state_->missed; }

}  // namespace game

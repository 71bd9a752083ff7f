#include "game/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "catalogue/Item.h"
#include "characters/PlayerController.h"
#include "core/EnumReflection.h"
#include "core/Enums.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "save/DataManager.h"
#include "screens/framework/UIManager.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "world/Shelf.h"

namespace game {

using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

std::string FormatLevelLine(const AutoplayLevel& l) {
  std::ostringstream s;
  s << "level=" << l.level << " theme=" << l.theme << " rank=" << l.rank << " score=" << l.score
    << " gold=" << l.goldBefore << "->" << l.goldAfter << " stars=" << l.stars;
  return s.str();
}

namespace {

// The joystick's own pointer, apart from the taps on buttons, as a second finger would be.
constexpr int kThumb = 1;
// Close enough to a ring's centre to stand on it.
constexpr float kArriveDistance = 0.25f;
// Slower within this distance, so the figure stops on the ring rather than past it.
constexpr float kSlowDistance = 1.0f;
// A lit ring this close is the target's own, not a neighbour's passed on the way.
constexpr float kLitDistance = 1.2f;
// Standing this long on a ring is past the buy time with a margin for the trigger's first frame.
constexpr float kStandSeconds = 2.0f;
// A shelf not reached in this long is given up (something is in the way).
constexpr float kGiveUpSeconds = 20.0f;

enum class Phase { Lobby, Countdown, Shopping, Show };

const char* PhaseName(Phase p) {
  switch (p) {
    case Phase::Lobby: return "lobby";
    case Phase::Countdown: return "countdown";
    case Phase::Shopping: return "shopping";
    case Phase::Show: return "show";
  }
  return "?";
}

Vector3 Flat(Vector3 v) {
  v.y = 0;
  float len = std::sqrt(v.x * v.x + v.z * v.z);
  return len > 1e-5f ? v / len : Vector3(0);
}

DataManager* Data() {
  GameManager* gm = GameManager::ins();
  return gm ? gm->data.get() : nullptr;
}

bool Shown(ui::EventSystem& events, const std::string& name) { return events.FindUiObject(name) != nullptr; }

}  // namespace

struct Autoplay::State {
  engine::Runtime& rt;
  Options options;
  std::function<void(const std::string&)> printLine;
  engine::Random random;
  int hook = -1;

  Phase phase = Phase::Lobby;
  double phaseSince = 0;
  double levelSince = 0;
  double nextActAt = 0;  // a person takes a moment between two taps
  int finished = 0;
  std::string failure;
  AutoplayLevel current;
  int starsBefore = 0;

  // Shopping.
  engine::Handle<Shelf> target;
  double targetSince = 0;
  double standingSince = -1;
  std::vector<const Shelf*> visited;
  int wantPurchases = 0;
  std::vector<Vector3> route;  // corners of the way to the target's ring
  double routeAt = -1;
  // Blocked by something the aisle map does not show: a step aside, then on again.
  Vector3 progressFrom{0, 0, 0};
  double progressAt = -1;
  double sidestepUntil = -1;
  float sidestepSide = 1;
  bool thumbDown = false;
  bool held = false;
  bool showcaseAnswered = false;
  bool showcaseYes = false;

  // The show.
  bool votedThisWalk = false;
  bool skipDecided = false;
  bool endAnswered = false;
  double endTapAt = 0;

  State(engine::Runtime& r, Options o, std::function<void(const std::string&)> p)
      : rt(r), options(o), printLine(std::move(p)), random(o.seed ^ 0x9e3779b97f4a7c15ull) {}

  double Now() const { return rt.time.unscaledTime; }
  ui::EventSystem& Events() { return rt.Extension<ui::EventSystem>(); }

  void Enter(Phase p) {
    phase = p;
    phaseSince = Now();
    engine::Log::Info(std::string("Autoplay: ") + PhaseName(p) + " (level " + std::to_string(finished + 1) + ")");
  }

  // A pause before the next tap, drawn as a person's reaction time.
  void Think(float min = 0.3f, float max = 0.9f) { nextActAt = Now() + random.Range(min, max); }

  bool Tap(const std::string& name) {
    ui::PressResult r = Events().ClickButton(name);
    engine::Log::Info("Autoplay: tap " + name + (r == ui::PressResult::Clicked ? "" : " (missed)"));
    Think();
    return r == ui::PressResult::Clicked;
  }

  void Fail(const std::string& why) {
    if (!failure.empty()) return;
    failure = why;
    engine::Log::Error("Autoplay: " + why);
    rt.application.Quit();
  }

  void Tick() {
    if (held || !failure.empty() || rt.application.quitRequested()) return;
    UIManager* screens = UIManager::ins();
    if (!screens) return;  // still in the first-loading scene
    if (phase != Phase::Lobby && Now() - levelSince > options.levelBoundSeconds) {
      ReleaseThumb();
      Fail("level " + std::to_string(finished + 1) + " did not finish within " +
           std::to_string(static_cast<int>(options.levelBoundSeconds)) + " s; stuck at " + PhaseName(phase));
      return;
    }
    // Walking goes on every frame; taps wait for the person's pause.
    if (phase == Phase::Shopping) Walk(*screens);
    if (Now() < nextActAt) return;
    if (AnswerNotices(*screens)) return;
    switch (phase) {
      case Phase::Lobby: Lobby(*screens); break;
      case Phase::Countdown:
        if (screens->IsOpen(CanvasID::CanvasGameplay)) StartShopping();
        break;
      case Phase::Shopping: Shop(*screens); break;
      case Phase::Show: Show(*screens); break;
    }
  }

  // Screens that stand in the way of the level: the language choice, offers and rewards. The bot
  // takes nothing that costs an ad and closes what it does not want.
  bool AnswerNotices(UIManager& screens) {
    ui::EventSystem& events = Events();
    if (Shown(events, "btnContinue")) return Tap("btnContinue");
    // The notices (no video, no connection) have one button, which closes them.
    for (const char* notice : {"CanvasNoVideo/SafeArea/Panel/Button", "CanvasInternet/SafeArea/Panel/Button"})
      if (Shown(events, notice)) {
        ReleaseThumb();
        Tap(notice);
        return true;
      }
    for (CanvasID id : {CanvasID::CanvasDailyReward, CanvasID::CanvasOfferItem, CanvasID::CanvasOfferGold,
                        CanvasID::CanvasNoVideo, CanvasID::CanvasHairSalon, CanvasID::CanvasSkinSalon,
                        CanvasID::CanvasSetting})
      if (screens.IsOpen(id))
        for (const char* close : {"btnClose", "btnNoThanks", "btnCancel", "btnExit"})
          if (Shown(events, close)) {
            ReleaseThumb();
            Tap(close);
            return true;
          }
    return false;
  }

  void Lobby(UIManager& screens) {
    if (!screens.IsOpen(CanvasID::CanvasStart) || screens.IsOpen(CanvasID::CanvasLoading)) return;
    if (!Shown(Events(), "btnStart")) return;
    DataManager* data = Data();
    current = {};
    current.level = finished + 1;
    current.goldBefore = data ? data->playerData.coin : 0;
    starsBefore = data ? data->playerData.starEarn : 0;
    if (Tap("btnStart")) {
      levelSince = Now();
      Enter(Phase::Countdown);
    }
  }

  void StartShopping() {
    if (MapManager* map = MapManager::ins()) current.theme = std::string(ToString(map->currentTheme.theme));
    visited.clear();
    target = {};
    standingSince = -1;
    wantPurchases = random.Range(3, 7);
    showcaseAnswered = showcaseYes = false;
    Enter(Phase::Shopping);
  }

  int Coin() const {
    DataManager* data = Data();
    return data ? data->playerData.coin : 0;
  }

  bool Owned(const Shelf& shelf) const {
    DataManager* data = Data();
    const Item* item = shelf.itemPrefab.get();
    if (!data || !item) return false;
    const auto& owned = data->playerData.listItemOwned;
    return std::find(owned.begin(), owned.end(), item->itemId) != owned.end();
  }

  // What the price tag says the bot can have without an ad.
  bool Affordable(const Shelf& shelf, int coin) const {
    if (!shelf.InPlay() || !shelf.itemPrefab) return false;
    if (shelf.currency == Currency::FREE || Owned(shelf)) return true;
    return shelf.currency == Currency::COIN && shelf.price <= coin;
  }

  static Vector3 RingOf(const Shelf& shelf) {
    if (engine::SceneObject* ring = shelf.steppingStone.get()) return ring->transform().position();
    return shelf.gameObject()->transform().position();
  }

  // One of the nearest shelves worth a visit, as a shopper picks the next rack in sight.
  Shelf* ChooseShelf(const Vector3& from) {
    MapManager* map = MapManager::ins();
    if (!map) return nullptr;
    const int coin = Coin();
    std::vector<std::pair<float, Shelf*>> near;
    for (const MapManager::ShelfList* list :
         {&map->skirtShelfList, &map->shoeShelkList, &map->shirtShelfList, &map->headphoneShelfList,
          &map->muShelfList, &map->noShelfList, &map->hairShelfList, &map->emotionShelfList,
          &map->dressShelfList, &map->bagShelfList, &map->wingShelfList, &map->necklaceShelfList,
          &map->scarfShelfList, &map->glassShelfList})
      for (const engine::Handle<Shelf>& h : *list) {
        Shelf* shelf = h.get();
        if (!shelf || !shelf->gameObject()->activeInHierarchy() || !Affordable(*shelf, coin)) continue;
        if (std::find(visited.begin(), visited.end(), shelf) != visited.end()) continue;
        Vector3 d = RingOf(*shelf) - from;
        d.y = 0;
        near.push_back({d.x * d.x + d.z * d.z, shelf});
      }
    if (near.empty()) return nullptr;
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->gameObject()->name < b.second->gameObject()->name;
    });
    const int pick = random.Range(0, static_cast<int>(std::min<size_t>(near.size(), 4)));
    return near[pick].second;
  }

  ui::Joystick* Stick(UIManager& screens) {
    engine::SceneObject* area = screens.moveJoystick.get();
    if (!area || !area->activeInHierarchy()) return nullptr;
    return area->GetComponent<ui::Joystick>();
  }

  void ReleaseThumb() {
    if (!thumbDown) return;
    thumbDown = false;
    Events().PointerUp(thumbAt_, kThumb);
  }

  // Holds the pad with the thumb and drags it toward `input` (joystick units, length up to 1).
  void Steer(ui::Joystick& stick, Vector2 input) {
    ui::RectTransform* pad = stick.background.get();
    ui::Canvas* canvas = pad ? pad->rootCanvas() : nullptr;
    if (!pad || !canvas) return;
    const Vector2 centre = ui::ScreenCenterOf(*pad);
    const Vector2 radius = pad->size() * 0.5f * canvas->scaleFactor();
    ui::EventSystem& events = Events();
    if (!thumbDown) {
      events.PointerDown(centre, kThumb);
      thumbDown = true;
    }
    thumbAt_ = centre + Vector2(input.x * radius.x, input.y * radius.y);
    events.PointerMove(thumbAt_, kThumb);
  }

  void Walk(UIManager& screens) {
    PlayerController* player = PlayerController::ins();
    engine::SceneObject* body = player ? player->trans.get() : nullptr;
    ui::Joystick* stick = Stick(screens);
    if (!body || !stick || !screens.IsOpen(CanvasID::CanvasGameplay)) {
      ReleaseThumb();
      return;
    }
    const Vector3 at = body->transform().position();
    if (!target && static_cast<int>(visited.size()) < wantPurchases) {
      target = engine::Handle<Shelf>(ChooseShelf(at));
      targetSince = Now();
      routeAt = progressAt = sidestepUntil = -1;
      standingSince = -1;
      if (Shelf* s = target.get())
        engine::Log::Info("Autoplay: to the shelf " + s->gameObject()->name + " (" + std::string(ToString(s->currency)) +
                          " " + std::to_string(s->price) + ")");
    }
    Shelf* shelf = target.get();
    if (!shelf) {
      ReleaseThumb();
      return;
    }
    const Vector3 ring = RingOf(*shelf);
    Vector3 left = ring - at;
    left.y = 0;
    const float distance = std::sqrt(left.x * left.x + left.z * left.z);
    // The ring under the figure lights up on a shelf's stepping stone: that is being there, even
    // where the aisle does not reach the stone's centre.
    engine::ui::Image* lit = player->backupCircle.get();
    const bool onRing = lit && lit->gameObject()->activeInHierarchy() && distance < kLitDistance;
    if (distance <= kArriveDistance || onRing || standingSince >= 0) {
      ReleaseThumb();
      if (standingSince < 0) {
        standingSince = Now();
        engine::Log::Info("Autoplay: on the ring of " + shelf->gameObject()->name);
      }
      if (Now() - standingSince >= kStandSeconds) {
        visited.push_back(shelf);
        target = {};
      }
      return;
    }
    standingSince = -1;
    if (Now() - targetSince > kGiveUpSeconds) {
      engine::Log::Info("Autoplay: gave up the shelf " + shelf->gameObject()->name + ", " +
                        std::to_string(distance) + " m away");
      visited.push_back(shelf);
      target = {};
      ReleaseThumb();
      return;
    }
    // The shelves stand in the way: walk the aisles, as a person sees them, toward the next corner.
    if (routeAt < 0 || Now() - routeAt > 1.0) {
      routeAt = Now();
      route.clear();
      engine::NavMeshPath path = rt.Extension<engine::NavigationWorld>().CalculatePath(at, ring);
      if (path.status != engine::NavMeshPath::Status::Invalid) route = path.corners;
    }
    Vector3 to = left;
    for (const Vector3& corner : route) {
      Vector3 d = corner - at;
      d.y = 0;
      if (d.x * d.x + d.z * d.z > 0.3f * 0.3f) {
        to = d;
        break;
      }
    }
    const float step = std::sqrt(to.x * to.x + to.z * to.z);
    if (step < 1e-4f) to = left;
    if (progressAt < 0 || Now() - progressAt > 1.0) {
      Vector3 moved = at - progressFrom;
      moved.y = 0;
      if (progressAt >= 0 && moved.x * moved.x + moved.z * moved.z < 0.5f * 0.5f && Now() >= sidestepUntil) {
        sidestepUntil = Now() + random.Range(0.5f, 1.2f);
        sidestepSide = random.Value() < 0.5f ? -1.f : 1.f;
      }
      progressFrom = at;
      progressAt = Now();
    }
    if (Now() < sidestepUntil) to = Vector3(-to.z * sidestepSide, 0, to.x * sidestepSide);
    // Up on the stick walks where the camera looks.
    Vector3 forward = engine::math::Forward, right = engine::math::Right;
    if (CameraController* rig = CameraController::ins(); rig && rig->camHolder) {
      forward = Flat(rig->camHolder->transform().forward());
      right = Flat(rig->camHolder->transform().right());
    }
    const Vector3 dir = to / std::sqrt(to.x * to.x + to.z * to.z);
    Vector2 input(dir.x * right.x + dir.z * right.z, dir.x * forward.x + dir.z * forward.z);
    const float len = std::sqrt(input.x * input.x + input.y * input.y);
    if (len < 1e-4f) return;
    input /= len;
    input *= std::clamp(distance / kSlowDistance, 0.3f, 1.0f);
    Steer(*stick, input);
  }

  void Shop(UIManager& screens) {
    // The clock ran out (or the bot said it was ready): the show begins.
    if (!screens.IsOpen(CanvasID::CanvasGameplay) || rt.Extension<LevelCalls>().Countdown() <= 0) {
      ReleaseThumb();
      current.spent = current.goldBefore - Coin();
      votedThisWalk = skipDecided = endAnswered = false;
      Enter(Phase::Show);
      return;
    }
    ui::EventSystem& events = Events();
    const bool done = !target && static_cast<int>(visited.size()) >= wantPurchases;
    if (Shown(events, "btnYes") && Shown(events, "btnNo")) {
      ReleaseThumb();
      Tap(showcaseYes ? "btnYes" : "btnNo");
      return;
    }
    // Ready for the runway: go early through the showcase; a person sometimes looks and declines.
    if (!showcaseYes && Shown(events, "btnShowcase") && (done || (!showcaseAnswered && random.Value() < 0.002f))) {
      // Something may cover it for a moment (a message); then it is tried again later.
      if (Tap("btnShowcase")) {
        showcaseAnswered = true;
        showcaseYes = done;
      }
    }
  }

  void Show(UIManager& screens) {
    ui::EventSystem& events = Events();
    SampleRanking();
    // Back in the lobby: the level is over.
    if (screens.IsOpen(CanvasID::CanvasStart) && !screens.IsOpen(CanvasID::CanvasEnd)) {
      FinishLevel();
      return;
    }
    // A bonus whose video did not come leaves the end screen up: a person then takes the plain reward.
    if (screens.IsOpen(CanvasID::CanvasEnd) && endAnswered && Now() - endTapAt > 3 && Shown(events, "btnNoThanks")) {
      endTapAt = Now();
      Tap("btnNoThanks");
      return;
    }
    if (screens.IsOpen(CanvasID::CanvasEnd) && !endAnswered) {
      const char* choice = random.Value() < 0.5f ? "btnBonus" : "btnNoThanks";
      if (!Shown(events, choice)) choice = "btnNoThanks";
      if (Shown(events, choice)) {
        endAnswered = true;
        endTapAt = Now();
        Tap(choice);
      }
      return;
    }
    if (screens.IsOpen(CanvasID::CanvasLeaderBoard)) {
      if (Shown(events, "btnNext")) Tap("btnNext");
      return;
    }
    if (screens.IsOpen(CanvasID::CanvasRatePerformance)) {
      if (!skipDecided && Shown(events, "btnSkip")) {
        skipDecided = true;
        if (random.Value() < 0.15f) {
          Tap("btnSkip");
          return;
        }
      }
      // One vote for each walk: the stars show while a rival walks.
      if (Shown(events, "Star1")) {
        if (!votedThisWalk) {
          votedThisWalk = true;
          Tap("Star" + std::to_string(random.Range(1, 6)));
        }
      } else {
        votedThisWalk = false;
      }
    }
  }

  void SampleRanking() {
    MapManager* map = MapManager::ins();
    if (!map) return;
    const Candidate* you = nullptr;
    for (const Candidate& c : map->candidateList)
      if (c.name == "You") you = &c;
    if (!you) return;
    current.score = you->score;
    current.rank = 1;
    for (const Candidate& c : map->candidateList)
      if (c.score > you->score) ++current.rank;
  }

  void FinishLevel() {
    DataManager* data = Data();
    current.goldAfter = data ? data->playerData.coin : 0;
    current.stars = data ? data->playerData.starEarn - starsBefore : 0;
    ++finished;
    if (printLine) printLine(FormatLevelLine(current));
    Enter(Phase::Lobby);
    Think(0.5f, 1.5f);
    if (options.levels > 0 && finished >= options.levels) rt.application.Quit();
  }

  Vector2 thumbAt_{0, 0};
};

Autoplay::Autoplay(engine::Runtime& runtime, Options options, std::function<void(const std::string&)> printLine)
    : state_(std::make_unique<State>(runtime, options, std::move(printLine))) {
  State* s = state_.get();
  // With the back end's input: what the bot does this frame is seen as a person's touch would be.
  s->hook = runtime.AddHook(engine::HookSlot::Input, [s] { s->Tick(); });
}

Autoplay::~Autoplay() {
  if (state_->hook >= 0) state_->rt.RemoveHook(state_->hook);
}

int Autoplay::finishedLevels() const { return state_->finished; }
void Autoplay::Hold() { state_->held = true; }
const std::string& Autoplay::failure() const { return state_->failure; }
std::string Autoplay::phase() const { return PhaseName(state_->phase); }

}  // namespace game

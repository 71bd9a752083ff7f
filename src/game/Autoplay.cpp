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
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/AutoplayChoice.h"
#include "game/GameManager.h"
#include "save/DataManager.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/RatingScreens.h"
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
    << " gold=" << l.goldBefore << "->" << l.goldAfter << " stars=" << l.stars << " reward=" << l.reward
    << " spent=" << l.spent << " board=";
  for (size_t i = 0; i < l.board.size(); ++i) s << (i ? "," : "") << l.board[i];
  return s.str();
}

namespace {

// The joystick's own pointer, apart from the taps on buttons, as a second finger would be.
constexpr int kThumb = 1;
// Close enough to a ring's centre to stand on it.
constexpr float kArriveDistance = 0.25f;
// Slower within this distance, so the figure stops on the ring rather than past it.
constexpr float kSlowDistance = 1.0f;
// A lit ring this close is the target's own, not a neighbour's (the rings stand 1.5 m apart).
constexpr float kLitDistance = 0.6f;
// Standing this long on a ring is past the buy time with a margin for the trigger's first frame;
// a ring whose item is put on is left as soon as the ring hides.
constexpr float kStandSeconds = 2.0f;
// A corner of the way this close is reached; the walk heads for the next one.
constexpr float kCornerReached = 0.3f;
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

using autoplay::RingView;

// What a shelf shows a passer-by: the item on it (its category), the ring's colour (pink for an
// item that suits the theme), and the price tag or the ad icon on the ring.
struct ShelfLook : RingView {
  bool ringShown = false;  // hidden while the player wears the shelf's item
};

bool Shows(const engine::Handle<engine::SceneObject>& object) {
  return object && object->activeInHierarchy();
}

ShelfLook LookAt(const Shelf& shelf) {
  ShelfLook look;
  if (const Item* item = shelf.itemPrefab.get()) look.category = item->itemType;
  // The ring's base is the pink sprite; where the scene has no sprites the ring's tint says it.
  const engine::SpriteRenderer* base = shelf.backupCircle.get();
  if (base && shelf.pinkCircle && base->sprite)
    look.pink = base->sprite == shelf.pinkCircle;
  else if (const engine::SpriteRenderer* ring = shelf.activeCircle.get())
    look.pink = ring->color == Shelf::kPink;
  look.ringShown = Shows(shelf.steppingStone);
  if (Shows(shelf.adIcon)) {
    look.tag = RingView::Tag::Ad;
  } else if (Shows(shelf.goldIcon)) {
    look.tag = RingView::Tag::Gold;
    const engine::TextMesh* text = shelf.priceTxt.get();
    look.price = text ? std::atoi(text->text().c_str()) : 0;
  }
  return look;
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

  // How this level's player plays, drawn when start is pressed: some shop with care and some just
  // grab what is near; some vote kindly, some not; some try for the bonus.
  struct Mood {
    float care = 1;   // the chance that the next shelf is chosen by its look rather than nearness
    int shelves = 6;  // how many rings to visit before going to the runway
    int starsLow = 1, starsHigh = 5;  // the votes given, inclusive
    bool wantsBonus = false;
    int adTries = 0;  // ad rings worth a try this level
  } mood;

  // Shopping.
  engine::Handle<Shelf> target;
  double targetSince = 0;
  double standingSince = -1;
  bool targetForGold = false;  // the target's ring has a price tag the bot means to pay
  int targetPrice = 0;
  std::vector<const Shelf*> visited;
  // What the bot put on this level and the verdict it read over the figure, by category.
  autoplay::Worn worn;
  std::vector<Vector3> route;  // corners of the way to the target's ring; [0] is where it started
  size_t routeNext = 1;
  double routeAt = -1;
  // Blocked by something the aisle map does not show: a step aside, then on again.
  Vector3 progressFrom{0, 0, 0};
  double progressAt = -1;
  double sidestepUntil = -1;
  float sidestepSide = 1;
  bool thumbDown = false;
  bool choiceDone = false;
  bool moodDrawn = false;
  int coinOnRing = 0;
  bool held = false;
  bool showcaseAnswered = false;
  bool showcaseYes = false;

  // The show.
  bool votedThisWalk = false;
  bool skipDecided = false;
  bool endAnswered = false;
  double endTapAt = 0;
  int plainTapped = -1;  // the gold the panel showed at the tap on "No thanks"
  enum class PoseStep { Undecided, Open, Close, Done } pose = PoseStep::Undecided;

  State(engine::Runtime& r, Options o, std::function<void(const std::string&)> p)
      : rt(r), options(o), printLine(std::move(p)), random(o.seed ^ 0x9e3779b97f4a7c15ull) {}

  double Now() const { return rt.time.unscaledTime; }
  ui::EventSystem& Events() { return rt.Extension<ui::EventSystem>(); }

  void Enter(Phase p) {
    phase = p;
    phaseSince = Now();
    engine::Log::Info(std::string("Autoplay: ") + PhaseName(p) + " (level " + std::to_string(finished + 1) +
                      ")");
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

  // Screens that stand in the way of the level: the language choice, the notices, offers and
  // rewards; the bot closes what it does not want.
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
    if (!moodDrawn) DrawMood();
    moodDrawn = true;
    if (Tap("btnStart")) {
      levelSince = Now();
      Enter(Phase::Countdown);
    }
  }

  void DrawMood() {
    mood.care = random.Range(0.1f, 1.0f);
    mood.shelves = 3 + static_cast<int>(std::lround(mood.care * 9));
    const float kindness = random.Value();
    if (kindness < 0.3f) {
      mood.starsLow = 1, mood.starsHigh = 2;
    } else if (kindness < 0.75f) {
      mood.starsLow = 2, mood.starsHigh = 4;
    } else {
      mood.starsLow = 3, mood.starsHigh = 5;
    }
    mood.wantsBonus = random.Value() < 0.6f;
    mood.adTries = random.Value() < 0.3f ? 1 : 0;
    char line[160];
    std::snprintf(line, sizeof line, "Autoplay: mood care %.2f shelves %d stars %d-%d bonus %s ad tries %d",
                  mood.care, mood.shelves, mood.starsLow, mood.starsHigh, mood.wantsBonus ? "yes" : "no",
                  mood.adTries);
    engine::Log::Info(line);
  }

  void StartShopping() {
    if (MapManager* map = MapManager::ins()) current.theme = std::string(ToString(map->currentTheme.theme));
    visited.clear();
    worn.clear();
    choiceDone = false;
    target = {};
    standingSince = -1;
    showcaseAnswered = showcaseYes = false;
    Enter(Phase::Shopping);
  }

  int Coin() const {
    DataManager* data = Data();
    return data ? data->playerData.coin : 0;
  }

  static Vector3 RingOf(const Shelf& shelf) {
    if (engine::SceneObject* ring = shelf.steppingStone.get()) return ring->transform().position();
    return shelf.gameObject()->transform().position();
  }

  static constexpr MapManager::ShelfList MapManager::*kLines[] = {
      &MapManager::skirtShelfList,     &MapManager::shoeShelkList,    &MapManager::shirtShelfList,
      &MapManager::headphoneShelfList, &MapManager::muShelfList,      &MapManager::noShelfList,
      &MapManager::hairShelfList,      &MapManager::emotionShelfList, &MapManager::dressShelfList,
      &MapManager::bagShelfList,       &MapManager::wingShelfList,    &MapManager::necklaceShelfList,
      &MapManager::scarfShelfList,     &MapManager::glassShelfList};

  // The next shelf: in a careful moment the one whose ring promises the most for the walk
  // (autoplay::BestRing); in a careless one, one of the four nearest rings it can have without an
  // ad or paying more than it holds.
  Shelf* ChooseShelf(const Vector3& from) {
    MapManager* map = MapManager::ins();
    if (!map) return nullptr;
    const int coin = Coin();
    std::vector<std::pair<Shelf*, ShelfLook>> seen;
    for (MapManager::ShelfList MapManager::*line : kLines)
      for (const engine::Handle<Shelf>& h : map->*line) {
        Shelf* shelf = h.get();
        if (!shelf || !shelf->gameObject()->activeInHierarchy() || !shelf->InPlay()) continue;
        if (std::find(visited.begin(), visited.end(), shelf) != visited.end()) continue;
        ShelfLook look = LookAt(*shelf);
        if (!look.ringShown) continue;  // already worn
        Vector3 d = RingOf(*shelf) - from;
        d.y = 0;
        look.distance = std::sqrt(d.x * d.x + d.z * d.z);
        seen.push_back({shelf, look});
      }
    // Nearest first, names breaking ties, so a seed picks the same shelf every run.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
      return a.second.distance != b.second.distance
                 ? a.second.distance < b.second.distance
                 : a.first->gameObject()->name < b.first->gameObject()->name;
    });
    if (random.Value() >= mood.care) {
      std::vector<Shelf*> near;
      for (const auto& [shelf, look] : seen)
        if (near.size() < 4 && look.tag != RingView::Tag::Ad &&
            (look.tag != RingView::Tag::Gold || look.price <= coin))
          near.push_back(shelf);
      if (near.empty()) return nullptr;
      return near[static_cast<size_t>(random.Range(0, static_cast<int>(near.size())))];
    }
    std::vector<RingView> rings;
    for (const auto& [shelf, look] : seen) rings.push_back(look);
    const int best = autoplay::BestRing(rings, worn, coin, mood.adTries > 0);
    return best < 0 ? nullptr : seen[static_cast<size_t>(best)].first;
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
    // Until the showcase button comes up there is time for another ring.
    const bool showcaseUp = Shown(Events(), "btnShowcase");
    if (!target && !choiceDone && (static_cast<int>(visited.size()) < mood.shelves || !showcaseUp)) {
      target = engine::Handle<Shelf>(ChooseShelf(at));
      targetSince = Now();
      routeAt = progressAt = sidestepUntil = -1;
      standingSince = -1;
      if (Shelf* s = target.get()) {
        const ShelfLook look = LookAt(*s);
        targetForGold = look.tag == RingView::Tag::Gold;
        targetPrice = look.price;
        if (look.tag == RingView::Tag::Ad) --mood.adTries;
        const char* tag = look.tag == RingView::Tag::Gold ? " gold "
                          : look.tag == RingView::Tag::Ad ? " ad"
                                                          : "";
        engine::Log::Info("Autoplay: to the shelf " + s->gameObject()->name + " (" +
                          (look.pink ? "pink" : "green") + tag +
                          (targetForGold ? std::to_string(look.price) : "") + ")");
      } else {
        choiceDone = true;  // nothing left that is worth the walk
      }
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
        coinOnRing = Coin();
        engine::Log::Info("Autoplay: on the ring of " + shelf->gameObject()->name);
      }
      // The ring hides once the item is on; the label over the head says how it suits the theme.
      const bool puton = !Shows(shelf->steppingStone) && Now() - standingSince > 0.2;
      if (puton || Now() - standingSince >= kStandSeconds) {
        if (puton) {
          const ui::Text* label = player->rateTxt.get();
          const bool perfect = label && label->GetText() == "PERFECT";
          if (const Item* item = shelf->itemPrefab.get()) worn.push_back({item->itemType, perfect});
          // The gold counter went down by the tag's price: that is what the item cost.
          if (targetForGold && Coin() < coinOnRing) current.spent += targetPrice;
          engine::Log::Info(std::string("Autoplay: put on, ") + (perfect ? "PERFECT" : "GOOD"));
        }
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
      routeNext = 1;  // the first corner is where the figure stood
      engine::NavMeshPath path = rt.Extension<engine::NavigationWorld>().CalculatePath(at, ring);
      if (path.status != engine::NavMeshPath::Status::Invalid) route = path.corners;
    }
    // Corners behind are done with: going back to one would undo the walk.
    auto away = [&](const Vector3& corner) {
      Vector3 d = corner - at;
      d.y = 0;
      return d;
    };
    while (routeNext < route.size() && glm::length(away(route[routeNext])) < kCornerReached) ++routeNext;
    Vector3 to = routeNext < route.size() ? away(route[routeNext]) : left;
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
      votedThisWalk = skipDecided = endAnswered = false;
      pose = PoseStep::Undecided;
      plainTapped = -1;
      Enter(Phase::Show);
      return;
    }
    ui::EventSystem& events = Events();
    const bool done = !target && (choiceDone || static_cast<int>(visited.size()) >= mood.shelves);
    if (Shown(events, "btnYes") && Shown(events, "btnNo")) {
      ReleaseThumb();
      Tap(showcaseYes ? "btnYes" : "btnNo");
      return;
    }
    // Ready for the runway: go early through the showcase; a person sometimes looks and declines.
    if (!showcaseYes && Shown(events, "btnShowcase") &&
        (done || (!showcaseAnswered && random.Value() < 0.002f))) {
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
    if (screens.IsOpen(CanvasID::CanvasEnd)) {
      EndScreen(*screens.Screen<CanvasEnd>(CanvasID::CanvasEnd));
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
      // Between two walks some pick a pose for their own from the table, and close it again.
      if (pose == PoseStep::Open) {
        pose = PoseStep::Close;
        const int pick = random.Range(0, static_cast<int>(std::size(screens::kPoseNames)));
        Tap(std::string("Pose") + screens::kPoseNames[pick]);
        return;
      }
      if (pose == PoseStep::Close) {
        pose = PoseStep::Done;
        Tap("btnCancel");
        return;
      }
      if (pose == PoseStep::Undecided && Shown(events, "btnAnimTab") && !Shown(events, "Star1")) {
        pose = random.Value() < 0.4f && Tap("btnAnimTab") ? PoseStep::Open : PoseStep::Done;
        return;
      }
      // One vote for each walk: the stars show while a rival walks.
      if (Shown(events, "Star1")) {
        if (!votedThisWalk) {
          votedThisWalk = true;
          Tap("Star" + std::to_string(random.Range(mood.starsLow, mood.starsHigh + 1)));
        }
      } else {
        votedThisWalk = false;
      }
    }
  }

  static int TextNumber(const engine::Handle<ui::Text>& text) {
    return text ? std::atoi(text->GetText().c_str()) : 0;
  }

  // The reward panel: the plain gold, or the bonus tapped while the swinging arrow is in the middle
  // (where the bonus is the largest). A bonus whose video does not come leaves the panel up; a
  // person then takes the plain reward once "No thanks" shows again.
  void EndScreen(CanvasEnd& end) {
    ui::EventSystem& events = Events();
    const bool bonusUp = Shown(events, "btnBonus") && end.bonusBtn && end.bonusBtn->IsInteractable();
    const bool plainUp = Shown(events, "btnNoThanks") && end.noTksBtn && end.noTksBtn->IsInteractable();
    if (!endAnswered && mood.wantsBonus && bonusUp) {
      const ui::RectTransform* arrow = end.arrow.get();
      const bool middle = arrow && std::abs(arrow->anchoredPosition().x) < end.range / 5;
      // The arrow swings by; a person waits for it, but not for ever.
      if (!middle && Now() - phaseSince < options.levelBoundSeconds / 2) return;
      endAnswered = true;
      endTapAt = Now();
      Tap("btnBonus");
      return;
    }
    if (plainUp && (!endAnswered || Now() - endTapAt > 3)) {
      endAnswered = true;
      endTapAt = Now();
      plainTapped = TextNumber(end.rwTxt);
      Tap("btnNoThanks");
    }
  }

  // The leaderboard: the player's row ("You") and its place; tied scores list the player below.
  void SampleRanking() {
    MapManager* map = MapManager::ins();
    if (!map) return;
    current.board.clear();
    for (const Candidate& c : map->candidateList) current.board.push_back(c.score);
    for (size_t i = 0; i < map->candidateList.size(); ++i)
      if (map->candidateList[i].name == "You") {
        current.score = map->candidateList[i].score;
        current.rank = static_cast<int>(i) + 1;
      }
  }

  void FinishLevel() {
    DataManager* data = Data();
    // Paid: the plain gold when "No thanks" was taken, else the bonus the panel froze at the reward.
    current.reward = plainTapped;
    if (current.reward < 0)
      if (UIManager* screens = UIManager::ins())
        if (CanvasEnd* end = screens->Screen<CanvasEnd>(CanvasID::CanvasEnd))
          current.reward = TextNumber(end->bonusRwTxt);
    current.goldAfter = data ? data->playerData.coin : 0;
    current.stars = data ? data->playerData.starEarn - starsBefore : 0;
    ++finished;
    moodDrawn = false;
    if (printLine) printLine(FormatLevelLine(current));
    Enter(Phase::Lobby);
    Think(0.5f, 1.5f);
    if (options.levels > 0 && finished >= options.levels) rt.application.Quit();
  }

  Vector2 thumbAt_{0, 0};
};

Autoplay::Autoplay(engine::Runtime& runtime, Options options,
                   std::function<void(const std::string&)> printLine)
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

/*
 * Puts one named screen or view on show for a picture and then quits the application. StartPreview
 * places a runner on an object kept across scene loads, and the runner's task waits for the game
 * and UI managers before it acts. The task then follows the branch for its name, some of which
 * wait for a stage, a vote or the texts, and afterwards lets the given real time pass. Names come
 * from the table here and from the world and figure previews, so a new screen needs both a table
 * entry and a branch.
 */
#include "game/ScreenPreview.h"

#include <array>

#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "engine/Localization.h"
#include "characters/PlayerController.h"
#include "engine/ui/Selectable.h"
#include "game/FigurePreview.h"
#include "game/GameManager.h"
#include "game/WorldPreview.h"
#include "screens/framework/FrameworkLook.h"
#include "screens/framework/MessagePopup.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/UIManager.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/CanvasRatePerformance.h"
#include "screens/lobby/CanvasLocaleSelector.h"
#include "screens/lobby/CanvasStart.h"
#include "world/MapManager.h"

namespace game {
namespace {

// The size is written out, so it has to grow with the list. Too small a number does not compile,
// and too large a one adds empty entries that would make an empty name valid.
constexpr std::array<std::string_view, 19> kNames{
    "message",  "question",  "fade",        "curtain", "loading",  "internet", "novideo",
    "settings", "language",  "gameplay",    "start",   "cabin",    "hairsalon", "skinsalon",
    "roulette", "rate",      "end",         "leaderboard", "achievement"};

// A judged show for the leaderboard: the five opponents as the level named them and the player third.
void RankTheCast() {
  // Scores fall by one from 14 in list order. With five opponents the first two get 14 and 13,
  // "You" gets 12, and the others 11, 10 and 9.
  MapManager* map = MapManager::ins();
  if (!map) return;
  map->candidateList.clear();
  int score = 14;
  if (EnemyManager* enemies = EnemyManager::ins())
    for (const auto& e : enemies->enemyList)
      if (Enemy* enemy = e.get()) {
        // Tested before an opponent is added, so the player goes in just ahead of the third one.
        if (map->candidateList.size() == 2) map->candidateList.emplace_back("You", score--);
        map->candidateList.emplace_back(enemy->candidateName, score--);
      }
  // Fewer than three entries means the loop met no third opponent and has not added the player.
  // Two opponents give 14, 13 and "You" with 12; none gives "You" alone with 14.
  if (map->candidateList.size() < 3) map->candidateList.emplace_back("You", score);
}

// Runs the preview as a task started from Start. StartPreview fills both fields after adding the
// component, so they must not be read before Start.
class PreviewRunner : public engine::Component {
 public:
  std::string name;
  double seconds = 0;

 protected:
  void Start() override { StartTask(ie_Run()); }

 private:
  // Stripes right under the cover, over the loading bar and any screen, so how far it has faded shows.
  void Backdrop() {
    namespace ui = engine::ui;
    ui::RectTransform* root = ui::CanvasRect(*ui::CreateCanvas(
        runtime(), "PreviewBackdrop", ui::RenderMode::ScreenSpaceOverlay, framework_look::kCoverOrder - 1));
    // Eight stripes of 240 units cover 1920, from 960 above the middle to 960 below. The first is
    // centred at 960 - 120 = 840 and the last at 960 - 1680 - 120 = -840.
    for (int i = 0; i < 8; ++i)
      ui::CreateImage("Stripe" + std::to_string(i), *root,
                      {.position = {0, 960 - 240.0f * i - 120},
                       .size = {0, 240},
                       .anchorMin = {0, 0.5f},
                       .anchorMax = {1, 0.5f}},
                      i % 2 ? engine::Color{0.20f, 0.55f, 0.85f, 1} : engine::Color{0.98f, 0.95f, 0.70f, 1});
  }

  engine::Task ie_Run() {
    // The screens are reached through the UI manager and the level through the game manager, so
    // nothing is shown until both exist and the latter has started.
    co_await engine::WaitUntil(
        [] { return GameManager::ins() && GameManager::ins()->started() && UIManager::ins(); });
    UIManager& ui = *UIManager::ins();
    engine::Log::Info("Preview: showing " + name);
    if (IsWorldPreviewName(name)) {
      co_await ShowWorldPreview(runtime(), name);
    } else if (name == "message") {
      ui.ShowMsg(StringLocalKey::keyMessageNextUp, " Anna");
    } else if (name == "question") {
      // The callback is empty, so accepting the question does nothing here.
      if (ui.askPopup) ui.askPopup->Ask(StringLocalKey::keyMessageQuit, [] {});
    } else if (name == "fade") {
      Backdrop();
      if (ScreenSwitch* cover = ScreenSwitch::ins()) cover->ShowOn(nullptr);
    } else if (name == "curtain") {
      ui.OpenCanvas(CanvasID::CanvasCurtain);
    } else if (name == "loading") {
      ui.OpenCanvas(CanvasID::CanvasLoading);  // the level loading has opened it already
    } else if (name == "internet") {
      ui.OpenCanvas(CanvasID::CanvasInternet);
    } else if (name == "novideo") {
      ui.OpenCanvas(CanvasID::CanvasNoVideo);
    } else if (name == "settings") {
      ui.OpenCanvas(CanvasID::CanvasSetting);
    } else if (name == "cabin" || name == "hairsalon" || name == "skinsalon") {
      // Both screens can be open at this point of a start, so they are closed before the wanted
      // one opens.
      ui.CloseCanvas(CanvasID::CanvasLocalSelector);
      ui.CloseCanvas(CanvasID::CanvasLoading);
      // Three names share this branch, so the last case stands for "skinsalon" without a test.
      ui.OpenCanvas(name == "cabin"       ? CanvasID::CanvasCabin
                    : name == "hairsalon" ? CanvasID::CanvasHairSalon
                                          : CanvasID::CanvasSkinSalon);
    } else if (name == "start" || name == "roulette") {
      ui.CloseCanvas(CanvasID::CanvasLocalSelector);
      ui.CloseCanvas(CanvasID::CanvasLoading);
      ui.OpenCanvas(CanvasID::CanvasStart);
      // "roulette" is the start screen with its start button pressed; "start" stops before that
      // press.
      if (auto* start = ui.Screen<CanvasStart>(CanvasID::CanvasStart); start && name == "roulette") start->OnClickStart();
    } else if (name == "leaderboard") {
      // Over the show's stage, as the curtain leaves it.
      co_await ShowWorldPreview(runtime(), "stage-city");
      // No show has been judged in a preview, so the ranking is made up before the board opens.
      RankTheCast();
      ui.OpenCanvas(CanvasID::CanvasLeaderBoard);
    } else if (name == "achievement") {
      ui.CloseCanvas(CanvasID::CanvasLocalSelector);
      ui.CloseCanvas(CanvasID::CanvasLoading);
      ui.OpenCanvas(CanvasID::CanvasStart);
      ui.OpenCanvas(CanvasID::CanvasAchievement);
    } else if (name == "gameplay") {
      ui.CloseCanvas(CanvasID::CanvasLocalSelector);
      ui.CloseCanvas(CanvasID::CanvasLoading);
      ui.OpenCanvas(CanvasID::CanvasGameplay);

    } else if (name == "rate") {
      // The real show: shopping stops, the first opponent walks and gets four stars once its vote opens.
      ui.CloseCanvas(CanvasID::CanvasLocalSelector);
      ui.CloseCanvas(CanvasID::CanvasLoading);
      ui.CloseCanvas(CanvasID::CanvasStart);
      if (MapManager* map = MapManager::ins()) map->StopShopping();
      // The wait's condition captures nothing that needs destroying: a temporary in a co_await
      // expression is not safe to give owners to with every compiler we build with.
      const double until = runtime().time.unscaledTime + 30;
      // Ends when the rating screen is missing, its table is active or the limit has passed. The
      // manager is looked up on each check, as it could go away during the wait.
      co_await engine::WaitUntil([this, until] {
        UIManager* manager = UIManager::ins();
        auto* shown = manager ? manager->Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance) : nullptr;
        return !shown || (shown->rateTable && shown->rateTable->activeSelf()) || runtime().time.unscaledTime > until;
      });
      // Looked up again because the wait also ends when the manager or the screen is missing.
      auto* rate = UIManager::ins() ? UIManager::ins()->Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance)
                                    : nullptr;
      if (rate) {
        // The flash and the white panel are cleared first, so they do not cover the vote in the
        // picture.
        rate->StopPhotoFlash();
        rate->HideWhitePanel();
        if (rate->skipBtn) rate->skipBtn->gameObject()->SetActive(true);  // as from the second level on
        // Stars count from 0, so 3 is the fourth one.
        rate->OnBtnClickStar(3);
      }
    } else if (name == "end") {
      ui.CloseCanvas(CanvasID::CanvasLocalSelector);
      ui.CloseCanvas(CanvasID::CanvasLoading);
      // Set before the screen opens and is set up, because no show has earned a reward in this
      // run.
      if (PlayerController* player = PlayerController::ins()) player->reward = 120;
      ui.OpenCanvas(CanvasID::CanvasEnd);
      if (auto* end = ui.Screen<CanvasEnd>(CanvasID::CanvasEnd)) end->SetupUI();
    } else if (IsFigurePreviewName(name)) {
      co_await ShowFigurePreview(runtime(), *this, name);
    } else if (name == "language") {
      // Ticks the language the run shows (--locale), so the picture matches its texts.
      ui.OpenCanvas(CanvasID::CanvasLocalSelector);
      auto& loc = runtime().Extension<engine::Localization>();
      // The index of the selected language is read after the localization has finished loading,
      // since the choice may not be settled earlier.
      co_await engine::WaitUntil([&loc] { return loc.IsDone(); });
      if (auto* screen = ui.Screen<CanvasLocaleSelector>(CanvasID::CanvasLocalSelector))
        screen->OnSellecLocal(loc.SelectedLocaleIndex());
    }
    // Counted from the end of the branch above, so time spent waiting for a stage or a vote is not
    // taken off it. Real time passes even if the game's clock is stopped.
    co_await engine::WaitForSecondsRealtime(static_cast<float>(seconds));
    runtime().application.Quit();
  }
};

}  // namespace

// Must accept the names ie_Run has branches for; a name without one would show nothing special and
// quit after its time.
bool IsPreviewName(std::string_view name) {
  if (IsWorldPreviewName(name)) return true;
  for (std::string_view n : kNames)
    if (n == name) return true;
  return IsFigurePreviewName(name);
}

void StartPreview(engine::Runtime& runtime, const std::string& name, double seconds) {
  // The object outlives scene loads, so a preview started in the loading scene is still running
  // when the game scene arrives.
  engine::SceneObject* object = runtime.CreateObject("Preview");
  runtime.DontDestroyOnLoad(object);
  auto* runner = object->AddComponent<PreviewRunner>();
  runner->name = name;
  runner->seconds = seconds;
}

}  // namespace game

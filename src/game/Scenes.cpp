/*
 * Builds the objects of the loading and game scenes and registers the scene builders with the
 * runtime. The loading scene sets up the services and its own widgets, then names the game scene
 * as the next one. The game scene creates its managers, then the store, the cast and the screens,
 * and each step may use what an earlier one made. Subsystems reach each other through callbacks
 * filled in here, many of them in tables held by the runtime. Those callbacks look up their
 * manager or test a handle when they run, so a screen lookup has to come after the call that
 * builds that screen.
 */
#include "game/Scenes.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/ScriptableData.h"
#include "catalogue/StyleData.h"
#include "catalogue/StyleLoading.h"
#include "catalogue/ThemeData.h"
#include "ads/LongAdController.h"
#include "characters/EffectTemplates.h"
#include "characters/EnemyManager.h"
#include "characters/FeelingManager.h"
#include "characters/VerdictArt.h"

#include "characters/PlayerController.h"
#include "engagement/InternetCheck.h"
#include "save/DataManager.h"
#include "game/DanceStageScene.h"

#include "game/CastScene.h"
#include "game/FirstLoading.h"
#include "game/GameManager.h"
#include "game/RewardManager.h"
#include "game/StoreScene.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/FrameworkScreens.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/ThemeArt.h"
#include "screens/framework/UIManager.h"
#include "screens/lobby/NoticeScreens.h"
#include "screens/lobby/CanvasSetting.h"
#include "screens/lobby/SettingsScreens.h"
#include "screens/lobby/StartScreen.h"
#include "screens/level/CanvasGameplay.h"
#include "screens/level/CanvasEnd.h"
#include "screens/level/CanvasRatePerformance.h"
#include "screens/level/BoardScreens.h"
#include "screens/level/LevelScreens.h"
#include "screens/level/RatingScreens.h"
#include "services/ServiceObjects.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

namespace game {
namespace {

namespace ui = engine::ui;

void BuildFirstLoading(engine::Runtime& rt) {
  Vemko::CreateServiceObjects(rt);
  rt.CreateObject("ScriptableData")->AddComponent<ScriptableData>()->isDontDestroy = true;

  ui::Canvas* canvas = ui::CreateCanvas(rt, "FirstLoadingCanvas");
  ui::RectTransform* root = ui::CanvasRect(*canvas);
  // A zero size with anchors on opposite corners of the parent stretches the picture over the
  // whole canvas.
  ui::CreateImage("Background", *root, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}},
                  engine::Color{0.98f, 0.80f, 0.87f, 1});
  ui::CreateText("Title", *root, "RUNWAY", {.position = {0, 300}, .size = {900, 200}}, 120)->alignment =
      ui::TextAnchor::MiddleCenter;
  ui::CreateImage("BarBack", *root, {.position = {0, -500}, .size = {800, 48}}, engine::Color{1, 1, 1, 0.6f});
  ui::Image* bar = ui::CreateImage("Bar", *root, {.position = {0, -500}, .size = {800, 48}},
                                   engine::Color{0.93f, 0.35f, 0.58f, 1});
  // The bar has the same place and size as BarBack and is created after it, so a fill of 0 leaves
  // just the backing visible and 0.5 covers its left or right half.
  bar->type = ui::Image::Type::Filled;
  bar->fillMethod = ui::Image::FillMethod::Horizontal;
  bar->SetFillAmount(0);

  ui::Image* panel = ui::CreateImage("ErrorPanel", *root, {.size = {900, 500}}, engine::Color{1, 1, 1, 0.95f});
  ui::RectTransform* panelRect = panel->gameObject()->GetComponent<ui::RectTransform>();
  // The message and the button are children of the panel, so switching the panel's object on or
  // off takes both along.
  ui::Text* message = ui::CreateText("Message", *panelRect, "", {.position = {0, 80}, .size = {820, 260}}, 40);
  message->alignment = ui::TextAnchor::MiddleCenter;
  message->color = engine::Color{0.3f, 0.1f, 0.2f, 1};
  ui::Button* retry = ui::CreateButton("RetryButton", *panelRect, "Retry", {.position = {0, -160}, .size = {360, 120}});

  // The component sits on the canvas object and gets plain pointers to widgets below it. A widget
  // that is removed or rebuilt has to be assigned here again.
  auto* loading = canvas->gameObject()->AddComponent<FirstLoading>();
  loading->fillImg = bar;
  loading->errorPanel = panel->gameObject();
  loading->errorText = message;
  loading->retryButton = retry;
  loading->nextScene = kGameScene;
}

// The pieces that call across subsystems through hooks meet here, once, instead of at every caller.
// Each hook looks its target up when it runs: the managers come and go with the scene.
void JoinCalls(engine::Runtime& rt, InternetCheck& internet) {
  // Does nothing while there is no UI manager, so callers need no check of their own.
  auto open = [](CanvasID id) {
    if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(id);
  };
  auto close = [](CanvasID id) {
    if (UIManager* ui = UIManager::ins()) ui->CloseCanvas(id);
  };
  auto mrec = [](bool show) { LongAdController::Instance()->ShowMRECAd(show); };
  // The ad controller and the connection check share one opener, and the MREC switch serves both
  // the connection check and the screens' table.
  LongAdController::Instance()->openCanvas = open;
  internet.openCanvas = open;
  internet.closeCanvas = close;
  internet.showMRECAd = mrec;

  // The reference leads to the runtime's own table. Assigning a hook replaces the one set by an
  // earlier build of the scene.
  auto& calls = rt.Extension<ScreenCalls>();
  calls.playClickSound = [] {
    if (FeelingManager* f = FeelingManager::ins()) f->PlaySoundOneShot(f->clickSound);
  };
  calls.playDrumSound = [] {
    if (FeelingManager* f = FeelingManager::ins()) f->PlaySoundOneShot(f->drumSound);
  };
  calls.showMRECAd = mrec;
  calls.judgeAll = [] {
    if (MapManager* map = MapManager::ins()) map->JudgeAll();
  };
}

// The loading bar and the two notices; the no-connection notice answers to the scene's check.
void BuildNoticeScreens(engine::Runtime& rt, UIManager& ui, DataManager& data, InternetCheck& check) {
  screens::BuildCanvasLoading(rt, ui, &data);
  screens::BuildCanvasInternet(rt, ui, &check);
  screens::BuildCanvasNoVideo(rt, ui);
}

// The settings and language screens, joined to the level cycle and the sounds.
void BuildSettingsScreens(engine::Runtime& rt, UIManager& ui, FeelingManager& feeling, GameManager& gm) {
  screens::BuildSettingsScreens(rt, ui);
  // The lookup has to follow the build above, as the screen does not exist before it.
  CanvasSetting* setting = ui.Screen<CanvasSetting>(CanvasID::CanvasSetting);
  // Captured by value in both closures, the handle is tested at each call, so a settings screen
  // that outlives the game manager reads a play time of 0 and reloads nothing.
  engine::Handle<GameManager> game(&gm);
  setting->playTime = [game] { return game && game->data ? game->data->playerData.playTime : 0; };
  setting->reloadLevel = [game] {
    if (game) game->ReloadLevel();
  };
  engine::Handle<CanvasSetting> switches(setting);
  // Without a settings screen both switches count as on. With isSound false and the screen
  // present, the result is false; once the screen is gone, it is true.
  feeling.isSoundOn = [switches] { return !switches || switches->isSound; };
  gm.isMusicOn = [switches] { return !switches || switches->isMusic; };
}

// The level's screens, and the calls the store and the figures make into them.
void BuildLevelScreens(engine::Runtime& rt, UIManager& ui, DataManager& data, GameConfig& config) {
  screens::BuildLevelScreens(rt, ui, &data, &config);
  screens::BuildBoardScreens(rt, ui, &data);
  screens::BuildCanvasStart(rt, ui, &data);
  // Taken after BuildLevelScreens has made the screen. The store and the figures call through this
  // handle, so with the screen gone the countdown reads 0 and the other two calls do nothing.
  engine::Handle<CanvasGameplay> gameplay(ui.Screen<CanvasGameplay>(CanvasID::CanvasGameplay));
  auto& calls = rt.Extension<LevelCalls>();
  calls.countdown = [gameplay] { return gameplay ? gameplay->currentTime : 0.f; };
  calls.showGold = [gameplay](int gold) {
    if (gameplay) gameplay->ShowGold(gold);
  };
  calls.hideGameplay = [gameplay] {
    if (gameplay) gameplay->OnHide();
  };
}

// The level themes in the order a new player meets them, each with its painted picture.
void LoadThemes(MapManager& map, const std::string& contentRoot) {
  const std::filesystem::path path = std::filesystem::path(contentRoot) / "themes.json";
  std::string error;
  auto text = engine::ReadFile(path, &error);
  if (!text) {
    // A file that cannot be read leaves the map's themes, random picture and current theme as they
    // were.
    engine::Log::Error("MapManager: cannot read the theme list: " + error);
    return;
  }
  std::vector<std::string> errors;
  auto themes = ParseThemeTable(*text, errors);
  // Parse messages are logged even when a table came out. Just a missing table stops the load, so
  // some entries may be reported while the rest are used.
  for (const std::string& e : errors) engine::Log::Error("MapManager: " + path.string() + ": " + e);
  if (!themes) return;
  // Cleared after the table has parsed, so a failed load does not empty the list and a repeated
  // one does not double it.
  map.listTheme.clear();
  for (const ThemeEntry& entry : *themes) map.listTheme.push_back({entry.data.theme, style::ThemePicture(entry.data.theme)});
  map.randomThemeImg = style::RandomThemePicture();
  // The file's order is kept, so a table of A, B, C starts the game on A. An empty table leaves
  // the current theme unchanged.
  if (!map.listTheme.empty()) map.currentTheme = map.listTheme.front();
}

// The player walks by the store's move joystick, and the screens hide and show that same joystick.
void JoinMoveJoystick(engine::Runtime& rt, UIManager& ui, const Cast& cast) {
  auto* rig = rt.FindObjectOfType<CameraController>(true);
  engine::ui::Joystick* stick = rig ? rig->moveJoystick.get() : nullptr;
  // Without a rig or a joystick, neither the screens nor the player gets one assigned here.
  if (!stick) return;
  ui.moveJoystick = stick->gameObject();
  if (PlayerController* player = cast.player.get()) player->joystick = stick;
}

// The order of the steps carries dependencies. BuildStore makes the camera rig whose joystick the
// cast and the UI manager receive, the screen framework goes in before the screens, and the
// screens exist before the closing block looks up the end screen.
void BuildGame(engine::Runtime& rt) {
  engine::SceneObject* gmObject = rt.CreateObject("GameManager");
  auto* config = gmObject->AddComponent<GameConfig>();
  auto* data = gmObject->AddComponent<DataManager>();
  auto* gm = gmObject->AddComponent<GameManager>();
  // The three components share one object, and the game manager is given its config and data
  // before later steps use them.
  gm->config = config;
  gm->data = data;
  PaintVerdictPictures(*config);
  rt.CreateObject("RewardManager")->AddComponent<RewardManager>();
  auto* styles = rt.CreateObject("CustomStyleManager")->AddComponent<CustomStyleManager>();
  // An empty content path falls back to the directory compiled in. The same choice is made for the
  // styles, the store and the themes, so change all three together or they will read from
  // different roots.
  LoadStyleTable(*styles, rt.application.contentPath.empty() ? RUNWAY_CONTENT_DIR : rt.application.contentPath,
                 [&rt](const std::string& key) { return EffectTemplate(rt, key); });
  engine::SceneObject* mapObject = rt.CreateObject("MapManager");
  auto* map = mapObject->AddComponent<MapManager>();
  // Kept until the end of this function, where the end screen takes its podium places and
  // curtains.
  const BuiltStore store =
      BuildStore(rt, *map, rt.application.contentPath.empty() ? RUNWAY_CONTENT_DIR : rt.application.contentPath);
  LoadThemes(*map, rt.application.contentPath.empty() ? RUNWAY_CONTENT_DIR : rt.application.contentPath);
  // Asked for at each call instead of storing the map manager, because the config holds a function
  // and not a pointer that could go stale.
  config->stageMapSlots = []() -> StageMapSlots* { return MapManager::ins(); };
  auto* uiManager = rt.CreateObject("UIManager")->AddComponent<UIManager>();
  screens::BuildScreenFramework(rt, *uiManager);
  auto* feeling = rt.CreateObject("FeelingManager")->AddComponent<FeelingManager>();
  BuildSettingsScreens(rt, *uiManager, *feeling, *gm);
  auto* enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
  // This is the rig BuildStore has just made, so the search has to come after it. Without a rig
  // the cast is built with a null joystick.
  CameraController* rig = rt.FindObjectOfType<CameraController>(true);
  const Cast cast = BuildCast(rt, *enemies, map, rig ? rig->moveJoystick.get() : nullptr);
  JoinMoveJoystick(rt, *uiManager, cast);
  rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
  auto* internet = rt.CreateObject("InternetCheck")->AddComponent<InternetCheck>();
  // Needs the connection check created just above, as its hooks are set on that object.
  JoinCalls(rt, *internet);
  BuildNoticeScreens(rt, *uiManager, *data, *internet);
  BuildLevelScreens(rt, *uiManager, *data, *config);
  BuildRatingScreens(rt, *uiManager, *data, gm);
  // The ceremony stands the three best on the store's podium, between its curtains.
  if (auto* end = uiManager->Screen<CanvasEnd>(CanvasID::CanvasEnd)) {
    // Takes at most three places, in store order: five places give the first three, two give both,
    // and an empty store gives none, so the copy does not run past the end.
    end->standList.assign(store.podiumPlaces.begin(),
                          store.podiumPlaces.begin() + std::min<size_t>(3, store.podiumPlaces.size()));
    end->curtainLeft = store.curtainLeft;
    end->curtainRight = store.curtainRight;
  }
}

}  // namespace

// The walks reach the rating screen through the level calls, the reward screen reloads the level
// through the game manager.
void BuildRatingScreens(engine::Runtime& rt, UIManager& ui, DataManager& data, GameManager* gm) {
  screens::BuildRatingScreens(rt, ui, &data);
  engine::Handle<CanvasRatePerformance> rate(ui.Screen<CanvasRatePerformance>(CanvasID::CanvasRatePerformance));
  // The same table that BuildLevelScreens fills. Each function sets different hooks in it, so
  // neither undoes the other's work.
  auto& calls = rt.Extension<LevelCalls>();
  calls.showRateTable = [rate](bool show) {
    if (rate) rate->ShowRateTable(show);
  };
  calls.rateSetup = [rate] {
    if (rate) rate->Setup();
  };
  calls.startPhotoFlash = [rate](engine::Component& walker) {
    if (rate) rate->StartPhotoFlash(walker);
  };
  calls.stopPhotoFlash = [rate] {
    if (rate) rate->StopPhotoFlash();
  };
  calls.hideWhitePanel = [rate] {
    if (rate) rate->HideWhitePanel();
  };
  // Returns a copy of the chosen name, or an empty string once the rating screen is gone.
  calls.chosenAnim = [rate] { return rate ? rate->chosenAnim : std::string(); };
  calls.lockAnimChoices = [rate] {
    if (rate) rate->LockAnimChoices();
  };
  // Reads as not clickable when there is no rating screen.
  calls.rateSkipClickable = [rate] { return rate && rate->SkipClickable(); };
  // Both the end screen and the game manager are needed. With a null `gm`, as the header allows,
  // the reload hook is not set.
  if (CanvasEnd* end = ui.Screen<CanvasEnd>(CanvasID::CanvasEnd); end && gm) {
    engine::Handle<GameManager> game(gm);
    end->reloadLevel = [game] {
      if (game) game->ReloadLevel();
    };
  }
}

// Hands over the build functions without calling one here. The indices must match those used to
// switch scenes, as BuildFirstLoading does with kGameScene.
void RegisterScenes(engine::Runtime& runtime) {
  runtime.RegisterScene(kFirstLoadingScene, "FirstLoading", BuildFirstLoading);
  runtime.RegisterScene(kGameScene, "Game", BuildGame);
  runtime.RegisterScene(kDanceStageScene, "DanceStage", BuildDanceStage);
}

}  // namespace game

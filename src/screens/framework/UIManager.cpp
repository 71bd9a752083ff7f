/*
 * Routes screen requests by id to the referenced screens, runs language changes one at a time and
 * decides what the back key does. EnumToRef is the one map from id to field, and Register, Find
 * and OnRemap go through it. OpenCanvas and CloseCanvas add a warning for an empty reference
 * through Resolve, while IsOpen asks silently. OnEnable and OnDisable bracket the back-key
 * subscription, and the active flag is shared by ChangeLocale, SetLocale and OnDisable.
 */
#include "screens/framework/UIManager.h"

#include <algorithm>
#include <vector>

#include "core/Yielders.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "screens/framework/LocaleService.h"
#include "screens/framework/MessagePopup.h"
#include "screens/framework/ScreenCalls.h"
#include "screens/framework/ScreenSwitch.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/UICanvas.h"

namespace {

// Back to front, as the screens are drawn: the canvas order, then the order of the table.
int DrawOrder(const UICanvas& screen, const std::vector<engine::ui::Canvas*>& roots) {
  auto* canvas = screen.gameObject()->GetComponentInParent<engine::ui::Canvas>();
  // No canvas, or a root not in the list, gives -1 and so sorts behind every listed root.
  if (!canvas) return -1;
  auto it = std::find(roots.begin(), roots.end(), canvas->rootCanvas());
  return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

bool Usable(const engine::ui::Button* b) { return b && b->isActiveAndEnabled() && b->IsInteractable(); }

}  // namespace

void UIManager::OnEnable() {
  backListener_ = runtime().Extension<engine::ui::EventSystem>().backPressed.AddListener(
      *this, [](UIManager& ui) { ui.OnBackKey(); });
}

void UIManager::OnDisable() {
  runtime().Extension<engine::ui::EventSystem>().backPressed.RemoveListener(backListener_);
  backListener_ = 0;
  // Deactivation stops a language change under way; a later one must not be refused for it.
  active = false;
}

// Goes through ChangeLocale, so a request made while the stored language is being applied is
// dropped.
void UIManager::Start() { ChangeLocale(runtime().Extension<LocaleService>().StoredLocale()); }

void UIManager::OnRemap(const engine::Remap& remap) {
  for (const auto& entry : EnumEntries<CanvasID>())
    if (auto* ref = EnumToRef(entry.value)) remap(*ref);
  // These three have no CanvasID, so the loop does not reach them. A new handle of that kind must
  // be added here.
  remap(msg);
  remap(askPopup);
  remap(moveJoystick);
}

// Returns the field's address, so Register can write through it. An id without a case ends in
// null: Register then ignores it and Find reports no screen.
engine::Handle<UICanvas>* UIManager::EnumToRef(CanvasID id) {
  switch (id) {
    case CanvasID::None: return nullptr;
    case CanvasID::CanvasGameplay: return &canvasGameplay;
    case CanvasID::CanvasCabin: return &canvasCabin;
    case CanvasID::CanvasRatePerformance: return &canvasRatePerformance;
    case CanvasID::CanvasStart: return &canvasStart;
    case CanvasID::CanvasSetting: return &canvasSetting;
    case CanvasID::CanvasHairSalon: return &canvasHairSalon;
    case CanvasID::CanvasCurtain: return &canvasCurtain;
    case CanvasID::CanvasLeaderBoard: return &canvasLeaderBoard;
    case CanvasID::CanvasEnd: return &canvasEnd;
    case CanvasID::CanvasSkinSalon: return &canvasSkinSalon;
    case CanvasID::CanvasTutorial: return &canvasTutorial;
    case CanvasID::CanvasLoading: return &canvasLoading;
    case CanvasID::CanvasInventory: return &canvasInventory;
    case CanvasID::CanvasDailyReward: return &canvasDailyRw;
    case CanvasID::CanvasOnlineReward: return &canvasOnlineRw;
    case CanvasID::CanvasStylish: return &canvasStylish;
    case CanvasID::CanvasCustomize: return &canvasCustomize;
    case CanvasID::CanvasSuggest: return &canvasSuggest;
    case CanvasID::CanvasOfferItem: return &canvasOfferItem;
    case CanvasID::CanvasEvent: return &canvasEvent;
    case CanvasID::CanvasAchievement: return &canvasAchievement;
    case CanvasID::CanvasInternet: return &canvasInternet;
    case CanvasID::CanvasOfferGold: return &canvasOfferGold;
    case CanvasID::CanvasNoVideo: return &canvasNoVideo;
    case CanvasID::CanvasLocalSelector: return &canvasLocalSelector;
  }
  return nullptr;
}

UICanvas* UIManager::Find(CanvasID id) {
  auto* ref = EnumToRef(id);
  return ref ? ref->get() : nullptr;
}

UICanvas* UIManager::Resolve(CanvasID id, const char* operation) {
  if (id == CanvasID::None) return nullptr;
  UICanvas* screen = Find(id);
  // insert reports true only the first time an id goes in, so a missing screen warns once even if
  // both opening and closing are tried. The set is never cleared.
  if (!screen && warnedMissing_.insert(static_cast<int>(id)).second) {
    std::string name(ToString(id));
    if (name.empty()) name = std::to_string(static_cast<int>(id));
    engine::Log::Warning(std::string("UIManager:") + operation + ": there is no screen " + name + " yet");
  }
  return screen;
}

void UIManager::OpenCanvas(CanvasID id) {
  if (UICanvas* screen = Resolve(id, "OpenCanvas")) screen->OnOpen();
}

void UIManager::CloseCanvas(CanvasID id) {
  if (UICanvas* screen = Resolve(id, "CloseCanvas")) screen->OnClose();
}

void UIManager::Register(CanvasID id, UICanvas* screen) {
  if (auto* ref = EnumToRef(id)) *ref = engine::Handle<UICanvas>(screen);
}

bool UIManager::IsOpen(CanvasID id) {
  UICanvas* screen = Find(id);
  return screen && screen->isOpen();
}

void UIManager::ShowMsg(const std::string& key, const std::string& str) {
  if (MessagePopup* popup = msg.get())
    popup->ShowText(key, str);
  else
    engine::Log::Warning("UIManager:ShowMsg: no message popup for " + key);
}

void UIManager::ShowRatePopup() { StartTask(ie_ShowRatePopup()); }

engine::Task UIManager::ie_ShowRatePopup() {
  // Real time: the settings screen may hold the game's time at 0 meanwhile.
  co_await engine::WaitForSecondsRealtime(kRatePopupDelay);
  runtime().Extension<ScreenCalls>().ShowMRECAd(false);
  runtime().Extension<ScreenCalls>().ShowRatePopup();
}

void UIManager::ChangeLocale(int localeID) {
  if (active) {
    engine::Log::Info("UIManager:ChangeLocale: a change is in progress; locale " + std::to_string(localeID) +
                      " dropped");
    return;
  }
  StartTask(SetLocale(localeID));
}

engine::Task UIManager::SetLocale(int localeID) {
  // Stays true across the wait; a request made meanwhile is dropped, not queued, so its caller
  // must ask again later.
  active = true;
  co_await runtime().Extension<LocaleService>().Change(localeID, "UIManager");
  active = false;
}

void UIManager::OnBackKey() {
  // Without a cover object nothing blocks the key.
  if (ScreenSwitch* cover = ScreenSwitch::ins(); cover && cover->doBlock) return;
  if (MessagePopup* question = askPopup.get(); question && question->isAsking()) {
    question->AnswerNo();
    return;
  }
  std::vector<engine::ui::Canvas*> roots = engine::ui::Canvas::RootCanvases(runtime());
  std::vector<std::pair<int, UICanvas*>> open;
  int order = 0;
  for (const auto& entry : EnumEntries<CanvasID>()) {
    UICanvas* screen = Find(entry.value);
    // Counted before the skip, so the number is the place in the table whatever else is open.
    ++order;
    // The open flag outlives a deactivation made elsewhere, so the object itself is checked as
    // well.
    if (!screen || !screen->isOpen() || !screen->gameObject()->activeInHierarchy()) continue;
    // The canvas outweighs the table place: fifth in the table on root 2 gives 2005 and beats
    // twentieth on root 1 with 1020. This holds while the table has fewer than 1000 entries.
    open.emplace_back(DrawOrder(*screen, roots) * 1000 + order, screen);
  }
  std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [key, screen] : open) {
    engine::ui::Button* button = screen->backButton.get();
    if (!button) continue;
    // A close button that is hidden or disabled for now could not be tapped either.
    if (!Usable(button)) return;
    engine::Log::Info("UIManager: back key presses " + button->gameObject()->name + " of " +
                      screen->gameObject()->name);
    // Returning right after keeps one key press to one screen, even if the press closes it and
    // uncovers another.
    button->Press();
    return;
  }
  // Reached only when no visible open screen has a back button.
  if (IsOpen(CanvasID::CanvasGameplay)) {
    engine::Log::Info("UIManager: back key during a level opens the settings");
    OpenCanvas(CanvasID::CanvasSetting);
    return;
  }
  if (IsOpen(CanvasID::CanvasStart)) {
    MessagePopup* question = askPopup.get();
    if (!question) return;
    engine::Log::Info("UIManager: back key on the start screen asks before quitting");
    // The answer comes later, when this manager may be gone; the handle then tests false, where a
    // captured this would dangle.
    engine::Handle<UIManager> self(this);
    question->Ask(StringLocalKey::keyMessageQuit, [self] {
      if (!self) return;
      engine::Log::Info("UIManager: the player quits from the start screen");
      self->runtime().application.Quit();
    });
  }
}

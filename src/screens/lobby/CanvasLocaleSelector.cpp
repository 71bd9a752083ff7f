/*
 * Turns a tap on a language into a ticked box and a remembered index, and applies that index when
 * Continue is tapped. Opening wires the buttons, pauses the game and ticks the stored language;
 * closing undoes the pause and hides the ad. The change itself runs as a task, and it is the end
 * of that task that closes the screen.
 */
#include "screens/lobby/CanvasLocaleSelector.h"

#include "ads/AdPlacement.h"
#include "ads/LongAdController.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "screens/framework/LocaleService.h"
#include "screens/framework/ScreenCalls.h"

void CanvasLocaleSelector::WireButtons() {
  // Opened() runs at each opening, so without this guard a second opening would add the listeners
  // again and one tap would act twice.
  if (wired_) return;
  wired_ = true;
  // The position in this array is the locale index passed to OnSellecLocal(), so the order must
  // match that of checkImages and the locale list.
  engine::Handle<engine::ui::Button>* buttons[kLocaleCount] = {&btnEnglish, &btnPhilippines, &btnIndonesian,
                                                               &btnBrazil, &btnVietNam};
  for (int id = 0; id < kLocaleCount; ++id)
    if (engine::ui::Button* b = buttons[id]->get())
      b->onClick.AddListener(*this, [id](CanvasLocaleSelector& s) { s.OnSellecLocal(id); });
  if (btnContinue)
    btnContinue->onClick.AddListener(*this, [](CanvasLocaleSelector& s) { s.OnClickContinue(); });
}

void CanvasLocaleSelector::Opened() {
  WireButtons();
  runtime().Extension<ScreenCalls>().ShowMRECAd(true);
  runtime().time.timeScale = 0;
  localeID = runtime().Extension<LocaleService>().StoredLocale();
  // A damaged stored index ticks English, as the change would pick it.
  if (localeID < 0 || localeID >= kLocaleCount) localeID = 0;
  SetCheckImageTick(localeID);
}

void CanvasLocaleSelector::Closed() {
  runtime().Extension<ScreenCalls>().ShowMRECAd(false);
  runtime().time.timeScale = 1;
}

void CanvasLocaleSelector::SetCheckImageTick(int id) {
  for (size_t i = 0; i < checkImages.size(); ++i)
    if (engine::ui::Image* box = checkImages[i].get())
      box->sprite = static_cast<int>(i) == id ? onCheck : unCheck;
}

void CanvasLocaleSelector::OnSellecLocal(int id) {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  localeID = id;
  SetCheckImageTick(id);
}

void CanvasLocaleSelector::OnClickContinue() {
  ChangeLocale(localeID);
  if (LongAdController* ads = LongAdController::Instance())
    ads->ShowAdmobInterAd(AdPlacement::kSelectLocalization);
}

void CanvasLocaleSelector::ChangeLocale(int id) {
  // SetLocale() holds active for the whole wait, so repeated taps on Continue cannot start a
  // second change.
  if (active) return;
  StartTask(SetLocale(id));
}

engine::Task CanvasLocaleSelector::SetLocale(int id) {
  active = true;
  co_await runtime().Extension<LocaleService>().Change(id, "CanvasLocaleSelector", kInitBoundSeconds);
  active = false;
  OnClose();
}

void CanvasLocaleSelector::OnRemap(const engine::Remap& remap) {
  UICanvas::OnRemap(remap);
  for (auto& box : checkImages) remap(box);
  remap(btnContinue);
  remap(btnEnglish);
  remap(btnPhilippines);
  remap(btnIndonesian);
  remap(btnBrazil);
  remap(btnVietNam);
}

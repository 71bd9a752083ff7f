// The language screen. It opens at every start during loading with the stored language ticked;
// Continue switches to the ticked one, stores it and closes. While open the game is paused (time
// scale 0) and the medium-rectangle ad shows.
//
// Indexes are those of the localisation's available locales (content/locales/locales.json):
//   0 English, 1 Filipino, 2 Indonesian, 3 Brazilian Portuguese, 4 Vietnamese.
// The change goes through the one LocaleService with a 5 s real-time bound: should the tables still
// not be in by then, English shows (logged) and the screen closes anyway, so the game never stays
// paused behind it.
#pragma once

#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine {
struct Sprite;
}
namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

class CanvasLocaleSelector : public UICanvas {
 public:
  static constexpr int kLocaleCount = 5;
  static constexpr float kInitBoundSeconds = 5.0f;

  bool active = false;  // a language change is in progress
  int localeID = 0;     // the ticked language
  std::shared_ptr<engine::Sprite> onCheck, unCheck;
  std::vector<engine::Handle<engine::ui::Image>> checkImages;  // by locale index
  engine::Handle<engine::ui::Button> btnContinue;
  engine::Handle<engine::ui::Button> btnEnglish, btnPhilippines, btnIndonesian, btnBrazil, btnVietNam;

  // Ticks `id` (a language button).
  void OnSellecLocal(int id);
  // Continue: the change, then the AdMob interstitial.
  void OnClickContinue();
  // Ignored while a change is in progress.
  void ChangeLocale(int localeID);

  std::string TypeName() const override { return "CanvasLocaleSelector"; }

 protected:
  void Opened() override;
  void Closed() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Task SetLocale(int localeID);
  void SetCheckImageTick(int id);
  void WireButtons();
  bool wired_ = false;
};

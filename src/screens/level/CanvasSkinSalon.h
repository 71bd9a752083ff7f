// The skin salon: the player, inside a capsule, taps a skin tone. The game pauses while it is open;
// the tone lasts for the level.
#pragma once

#include <functional>

#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class CanvasSkinSalon : public UICanvas {
 public:
  engine::Handle<engine::ui::Text> titleTxt, timerText;
  engine::Handle<engine::ui::Image> iconTheme;
  // Makes the tone buttons: the tones are the configuration's, known once it has woken, so the first
  // opening makes them.
  std::function<void(CanvasSkinSalon&)> buildSwatches;

  void OnClickSkinColor(int colorIndex);
  void OnClickClose();
  std::string TypeName() const override { return "CanvasSkinSalon"; }

 protected:
  void Opened() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;
};

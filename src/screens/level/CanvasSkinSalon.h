// The skin salon: the player, inside a capsule, taps a skin tone. The game pauses while it is open;
// the tone lasts for the level.
#pragma once

#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class CanvasSkinSalon : public UICanvas {
 public:
  engine::Handle<engine::ui::Text> titleTxt, timerText;
  engine::Handle<engine::ui::Image> iconTheme;

  void OnClickSkinColor(int colorIndex);
  void OnClickClose();
  std::string TypeName() const override { return "CanvasSkinSalon"; }

 protected:
  void Opened() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;
};

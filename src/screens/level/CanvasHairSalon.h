// The hair salon: the player, seated at a desk, taps a colour for the worn hair. The game pauses
// while it is open; the colour lasts until another hair is worn.
#pragma once

#include <string>

#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class CanvasHairSalon : public UICanvas {
 public:
  engine::Handle<engine::ui::Text> titleTxt, timerText;
  engine::Handle<engine::ui::Image> iconTheme;

  void OnClickHairColor(const std::string& colorStr);
  void OnClickClose();
  std::string TypeName() const override { return "CanvasHairSalon"; }

 protected:
  void Opened() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;
};

// The changing cabin: how each worn category fits the level's theme (PERFECT, GOOD or empty), with the
// countdown held while it is open. A full dress stands for the shirt and the skirt.
#pragma once

#include <array>

#include "core/Enums.h"
#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class DataManager;

class CanvasCabin : public UICanvas {
 public:
  static constexpr float kBoardDelay = 0.5f;
  // The board's categories in the order they are shown.
  static constexpr std::array<ItemType, 11> kCategories{
      ItemType::Hat,  ItemType::Shirt, ItemType::FullDress, ItemType::Skirt, ItemType::Shoe,   ItemType::Hair,
      ItemType::Wing, ItemType::Glass, ItemType::Neck,      ItemType::Bag,   ItemType::Emotion};

  struct Verdicts {
    engine::Handle<engine::SceneObject> group, perfect, notBad, empty;
  };

  engine::Handle<engine::ui::Text> goldTxt, titleTxt, timerText;
  engine::Handle<engine::ui::Image> iconTheme;
  std::array<Verdicts, 11> board;  // by kCategories
  engine::Handle<DataManager> data;

  Verdicts& Of(ItemType category);
  void OnExitClick();
  void OnClickSetting();
  std::string TypeName() const override { return "CanvasCabin"; }

 protected:
  void Opened() override;
  void Closed() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void FillBoard();
  engine::TaskHandle boardRou_;
};

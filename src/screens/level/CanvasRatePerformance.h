// The overlay of the runway show. While an opponent walks the player gives it one to five stars
// (added to its score); before the player's own walk the player picks the pose to hold at the
// performance point; from the second level on a skip button cuts the opponents' walks short; white
// flashes light the screen while a contestant poses.
//
// The walks drive it through LevelCalls (the game scene joins them): each opponent's walk resets the
// vote (Setup), shows the star panel and runs the flash task on the walker itself, so the task ends
// with the walker when skipping deactivates it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui
class DataManager;
class CanvasRatePerformance;

// One pose choice; its button calls OnClickAnim with the name of its animation state.
class AnimItem : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> bg;  // the highlight of the chosen entry
  bool isClickable = true;
  engine::Handle<CanvasRatePerformance> screen;

  void OnClickAnim(const std::string& name);

  std::string TypeName() const override { return "AnimItem"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;
};

class CanvasRatePerformance : public UICanvas {
 public:
  static constexpr float kPhotoStep = 0.05f;
  static constexpr int kStars = 5;

  engine::Handle<engine::SceneObject> selectedImg;  // not used by logic
  engine::Handle<engine::SceneObject> animTable;
  engine::Handle<engine::SceneObject> rateTable;
  engine::Handle<engine::ui::Button> animTabBtn;    // not used by logic
  std::vector<engine::Handle<AnimItem>> listAnim;
  engine::Handle<engine::ui::Text> goldTxt, themeTxt;
  engine::Handle<engine::ui::Image> iconTheme;
  engine::Handle<engine::ui::Button> skipBtn;
  engine::Handle<engine::SceneObject> whitePanel;
  engine::Handle<engine::SceneObject> spawnEmoPos;
  engine::TaskHandle photoCou;
  std::string chosenAnim;
  std::array<engine::Handle<engine::SceneObject>, kStars> starOns;
  bool isRated = false;
  int photoInterval = 3;
  engine::Handle<DataManager> data;

  void Setup();
  // `temp` 0-4: the fifth star is 4.
  void OnBtnClickStar(int temp);
  void OnClickAnimTab();
  void OnClickCancel();
  void OnClickSetting();
  void OnClickSkip();
  engine::Task ie_TakePhoto();

  // What the walks ask of the screen.
  void ShowRateTable(bool show);
  // Stops the running flash task and starts a new one on `walker`.
  void StartPhotoFlash(engine::Component& walker);
  void StopPhotoFlash();
  void HideWhitePanel();
  void LockAnimChoices();
  bool SkipClickable() const;

  std::string TypeName() const override { return "CanvasRatePerformance"; }

 protected:
  void Opened() override;
  void OnRemap(const engine::Remap& remap) override;
};

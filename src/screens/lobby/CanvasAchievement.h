// The achievements: one per theme. Three first places in a theme make its outfit claimable; once
// claimed (the win count stored as 4) it can be tried on again at any time. A tab per theme shows the
// wins so far on a bar and the outfit on a display figure, which a camera of its own draws into the
// screen's picture while the screen is open.
//
// The tabs are TapButtonTheme components grouped by a GroupButtonTheme; each names its theme
// (idButton, the ThemePool name) and the outfit style its achievement grants (idStyle).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine {
struct Sprite;
class LocalizedText;
}  // namespace engine
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui
struct StyleData;
struct WinTrack;
class AchieModel;
class CustomStyleManager;
class DataManager;
class CanvasAchievement;
class GroupButtonTheme;

class TapButtonTheme : public engine::Component {
 public:
  engine::Handle<CanvasAchievement> canvasAchievement;
  engine::Handle<GroupButtonTheme> tapGrup;
  engine::Handle<engine::LocalizedText> textTheme;
  engine::Handle<engine::ui::Image> img;
  std::string idButton;  // the tab's theme as its ThemePool name
  int idStyle = 0;       // the style the theme's achievement grants

  void HandleClick();
  void OnTapExit() {}

  std::string TypeName() const override { return "TapButtonTheme"; }

 protected:
  void Start() override;
  void OnRemap(const engine::Remap& remap) override;
};

class GroupButtonTheme : public engine::Component {
 public:
  std::shared_ptr<engine::Sprite> btnSelected, btnUnselected;
  std::vector<engine::Handle<TapButtonTheme>> tapButtons;  // the tabs in order
  engine::Handle<TapButtonTheme> sellectTap;

  void OnTapSelect(TapButtonTheme& button);
  void OnTapExit() {}
  void ResetTap();
  TapButtonTheme* First() const { return tapButtons.empty() ? nullptr : tapButtons.front().get(); }

  std::string TypeName() const override { return "GroupButtonTheme"; }

 protected:
  void Start() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void Paint(TapButtonTheme& tab, bool selected);
};

class CanvasAchievement : public UICanvas {
 public:
  static constexpr int kWinsNeeded = 3;
  static constexpr int kClaimed = 4;

  engine::Handle<engine::ui::Button> btnTryIt, btnReward;
  engine::Handle<GroupButtonTheme> grupButtonTheme;
  ThemePool chosenTheme = ThemePool::Modern;
  engine::Handle<CustomStyleManager> cus;
  engine::Handle<engine::LocalizedText> themeTxt;
  engine::Handle<engine::ui::Text> trackTxt;
  engine::Handle<engine::ui::Image> fillTrackImg;
  engine::Handle<AchieModel> achiMo;
  engine::Handle<engine::SceneObject> achiCam;
  engine::Handle<engine::LocalizedText> styleNameTxt;  // the outfit's name under the figure
  engine::Handle<DataManager> data;
  // The customize screen's part of wearing an outfit (its tiles' checks off, the outfit as its
  // current one); joined by the game scene once that screen exists.
  std::function<void(const StyleData&)> outfitChosen;

  void OnClickTryItButton();
  void OnClickRewardButton();
  void OnClickClose();
  // What a tab shows for its theme: the wins, the bar, the buttons and the outfit on the figure.
  void ShowTab(TapButtonTheme& tab);
  TapButtonTheme* chosenTab() const;

  std::string TypeName() const override { return "CanvasAchievement"; }

 protected:
  void Start() override;
  void Opened() override;
  void Closed() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  WinTrack* TrackOf(ThemePool theme);
  const StyleData* StyleOf(int id) const;
  void DressPreview(const StyleData* style);
  // The player wears an outfit pack from here on, as the customize screen would choose it.
  void WearOnPlayer(const StyleData& style);
  void ShowFigure(bool show);
};

// The screen manager: one reference per screen, opened and closed by CanvasID; the message popup; the
// store-rating popup; the stored language applied at start; and the back key.
//
// A screen that is not in the game yet has an empty reference: opening or closing its id logs one
// warning for that id and does nothing. Later screens are added to the scene and set here (Register
// or the field itself).
//
// The back key (Escape, a phone's back button), in this order:
//   - nothing while the fade cover runs (it blocks every touch too);
//   - a question showing (quit?) is answered No;
//   - the topmost open screen with a back button gets it pressed, so closing runs exactly as a tap
//     on its close button would (sounds, ads, saving); while that button is hidden or disabled the
//     key does nothing, as a tap could not;
//   - while a level runs (the gameplay overlay is open) the settings open;
//   - on the start screen the player is asked before the game quits.
#pragma once

#include <set>
#include <string>

#include "core/Enums.h"
#include "core/SingletonComponent.h"
#include "engine/Task.h"

class UICanvas;
class MessagePopup;

class UIManager : public SingletonComponent<UIManager> {
 public:
  static constexpr float kRatePopupDelay = 1.5f;

  engine::Handle<UICanvas> canvasGameplay;
  engine::Handle<UICanvas> canvasCabin;
  engine::Handle<UICanvas> canvasRatePerformance;
  engine::Handle<UICanvas> canvasStart;
  engine::Handle<UICanvas> canvasSetting;
  engine::Handle<UICanvas> canvasHairSalon;
  engine::Handle<UICanvas> canvasCurtain;
  engine::Handle<UICanvas> canvasLeaderBoard;
  engine::Handle<UICanvas> canvasEnd;
  engine::Handle<UICanvas> canvasSkinSalon;
  engine::Handle<UICanvas> canvasTutorial;
  engine::Handle<UICanvas> canvasLoading;
  engine::Handle<UICanvas> canvasInventory;
  engine::Handle<UICanvas> canvasDailyRw;
  engine::Handle<UICanvas> canvasOnlineRw;
  engine::Handle<UICanvas> canvasStylish;
  engine::Handle<UICanvas> canvasCustomize;
  engine::Handle<UICanvas> canvasSuggest;
  engine::Handle<UICanvas> canvasOfferItem;
  engine::Handle<UICanvas> canvasEvent;
  engine::Handle<UICanvas> canvasAchievement;
  engine::Handle<UICanvas> canvasInternet;
  engine::Handle<UICanvas> canvasOfferGold;
  engine::Handle<UICanvas> canvasNoVideo;
  engine::Handle<UICanvas> canvasLocalSelector;
  engine::Handle<MessagePopup> msg;
  engine::Handle<MessagePopup> askPopup;  // the back key's question
  engine::Handle<engine::SceneObject> moveJoystick;
  std::string linotteBoldSDF;     // font of plain localised texts
  std::string linotteBoldSDFPro;  // font of rich localised texts
  bool active = false;            // a language change is in progress

  void OpenCanvas(CanvasID id);
  void CloseCanvas(CanvasID id);
  // Sets the reference of `id` (None: nothing).
  void Register(CanvasID id, UICanvas* screen);
  // The screen of `id`, cast to its class; null when there is none or it is of another class.
  template <class T>
  T* Screen(CanvasID id) {
    return dynamic_cast<T*>(Find(id));
  }
  bool IsOpen(CanvasID id);

  void ShowMsg(const std::string& key, const std::string& str);
  void ShowRatePopup();
  void ChangeLocale(int localeID);
  // What the back key does (see above); public for bots and tests.
  void OnBackKey();

  std::string TypeName() const override { return "UIManager"; }

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Handle<UICanvas>* EnumToRef(CanvasID id);
  UICanvas* Find(CanvasID id);
  UICanvas* Resolve(CanvasID id, const char* operation);
  engine::Task SetLocale(int localeID);
  engine::Task ie_ShowRatePopup();
  std::set<int> warnedMissing_;
  int backListener_ = 0;
};

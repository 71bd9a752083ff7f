// The first-loading scene: a bar that fills in fixed steps while the eleven catalogues load, then the
// game scene. The bar never goes past 0.7 here, and the scene changes as soon as the last catalogue
// has arrived but never before the 3.1 s of the first three steps.
// When a catalogue has failed, or one is still loading 15 s of real time into the wait, the scene shows
// what is missing with a retry button; loads still running go on and the scene changes as soon as
// they are all in. Retry asks again only for what failed.
#pragma once

#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class ScriptableData;

class FirstLoading : public engine::Component {
 public:
  static constexpr double kRequestBound = 15.0;  // seconds of real time before the panel shows

  engine::Handle<engine::ui::Image> fillImg;
  engine::Handle<engine::SceneObject> errorPanel;
  engine::Handle<engine::ui::Text> errorText;
  engine::Handle<engine::ui::Button> retryButton;
  int nextScene = 1;

  void OnOpen();
  void SetPercent(float to, float time);
  // Asks again for what failed and hides the panel (the retry button).
  void Retry();

 protected:
  void Start() override { OnOpen(); }
  void OnRemap(const engine::Remap& remap) override {
    remap(fillImg);
    remap(errorPanel);
    remap(errorText);
    remap(retryButton);
  }

 private:
  engine::Task ie_FakeLoading();
  engine::Task ie_WaitForCatalogues();
  void ShowProblem(const ScriptableData& loader);
  bool retryPressed_ = false;
};

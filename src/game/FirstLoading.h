// The first-loading scene: a bar that fills in fixed steps while the eleven catalogues load, then the
// game scene. The bar never goes past 0.7 here, and the scene changes as soon as the last catalogue
// has arrived but never before the 3.1 s of the first three steps.
// A catalogue that has not arrived after 15 s of real time is asked for again; if it fails again the
// scene shows what is missing with a retry button, and logs which catalogue failed.
#pragma once

#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class FirstLoading : public engine::Component {
 public:
  static constexpr double kRequestBound = 15.0;  // seconds of real time per request

  engine::Handle<engine::ui::Image> fillImg;
  engine::Handle<engine::SceneObject> errorPanel;
  engine::Handle<engine::ui::Text> errorText;
  engine::Handle<engine::ui::Button> retryButton;
  int nextScene = 1;

  void OnOpen();
  void SetPercent(float to, float time);
  // Asks again for what is missing and hides the error (the retry button).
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
  bool retryPressed_ = false;
};

// The curtain between the runway walk and the leaderboard. Opening it closes the drapes
// ("animation2") with a drum roll and judges every contestant at once; the leaderboard opens under
// it at 1.5 s, the drapes open again ("animation3") at 3 s and the curtain closes itself at 5 s. A
// waiting label and the medium-rectangle ad show from 1 s to 3 s.
#pragma once

#include "engine/Task.h"
#include "screens/framework/UICanvas.h"

namespace engine::ui {
class UiAnimationPlayer;
}

class CanvasCurtain : public UICanvas {
 public:
  engine::Handle<engine::ui::UiAnimationPlayer> sklAnim;  // the drapes, on track 0
  engine::Handle<engine::SceneObject> waitTxt;

  std::string TypeName() const override { return "CanvasCurtain"; }

 protected:
  void Opened() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  engine::Task ie_Hide();
};

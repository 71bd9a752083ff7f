// The notice that no rewarded video is ready, opened by the ad placement controller when one was
// asked for. Its one button clicks and closes it.
#pragma once

#include "screens/framework/UICanvas.h"

class CanvasNoVideo : public UICanvas {
 public:
  void OnClickClose();

  std::string TypeName() const override { return "CanvasNoVideo"; }
};

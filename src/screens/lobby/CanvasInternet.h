// The no-connection notice. The connectivity check opens and closes it; the player cannot close it
// while the device is still offline: its one button then leads to the Wi-Fi settings instead and the
// notice stays. With the network back the button closes it and tells the check it is down.
#pragma once

#include "engine/Handle.h"
#include "screens/framework/UICanvas.h"

class InternetCheck;

class CanvasInternet : public UICanvas {
 public:
  engine::Handle<InternetCheck> interCheck;  // the scene's connectivity check

  void OnClickClose();

  std::string TypeName() const override { return "CanvasInternet"; }

 protected:
  void OnRemap(const engine::Remap& remap) override;
};

// The size of the screen in pixels, per runtime (runtime.Extension<Screen>()). The back end writes it
// when the window opens or is resized; headless runs keep the default portrait window.
#pragma once

namespace engine {

class Runtime;

struct Screen {
  explicit Screen(Runtime&) {}
  int width = 540;
  int height = 960;
};

}  // namespace engine

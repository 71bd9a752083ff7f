// What a back end gives the runtime: platform events, drawing, and handing a web address to the
// system. `sdl/` implements it with a window; `headless/` with none.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Runtime;

struct PlatformEvent {
  enum class Type { Pause, Resume, Quit, PointerDown, PointerMove, PointerUp, KeyDown };
  Type type = Type::Quit;
  float x = 0, y = 0;  // pointer position in window pixels, origin top left
  int pointerId = 0;
  int key = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual bool IsHeadless() const = 0;
  virtual void PollEvents(std::vector<PlatformEvent>& out) = 0;
  virtual void Render(Runtime& runtime) = 0;
  virtual void OpenURL(const std::string& url) = 0;
};

}  // namespace engine

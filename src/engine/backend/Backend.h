// What a back end gives the runtime: platform events, drawing, and handing a web address to the
// system. `sdl/` implements it with a window; `headless/` with none.
#pragma once

#include <functional>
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

namespace engine {

// Connects a back end to a runtime: its events are polled in the event phase (pause and resume
// become application notices, quit asks the application to quit), it draws in the render phase, and
// Application::OpenURL goes to it. Other event kinds go to `onEvent` (the UI's event system).
// The back end must outlive the runtime's frames.
void AttachBackend(Runtime& runtime, Backend& backend, std::function<void(const PlatformEvent&)> onEvent = {});

}  // namespace engine

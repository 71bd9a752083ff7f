// What a back end gives the runtime: platform events, drawing, and handing a web address to the
// system. `sdl/` implements it with a window; `headless/` with none.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

struct PlatformEvent {
  enum class Type { Pause, Resume, Quit, PointerDown, PointerMove, PointerUp, KeyDown, TextInput, KeyUp };
  Type type = Type::Quit;
  float x = 0, y = 0;  // pointer position in window pixels, origin top left
  int pointerId = 0;   // the mouse is 0, fingers 1, 2, ... in the order they touch
  int key = 0;         // KeyDown, KeyUp: see keycodes
  std::string text{};  // TextInput: what was typed, UTF-8
};

// Key codes of PlatformEvent::key. The editing keys are their ASCII control codes, as the UI reads
// them (ui::keys); the rest are the back end's.
namespace keycodes {
// The system's back action: Escape on a desktop, the back button on a phone. It is the ASCII escape,
// so a selected input field takes it as Escape.
constexpr int Back = 27;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Delete = 127;
// Steering keys: the arrows, and W, A, S, D as their lower-case letters wherever they sit on the
// keyboard's layout (the back end reports the physical keys).
constexpr int Left = 0x101;
constexpr int Right = 0x102;
constexpr int Up = 0x103;
constexpr int Down = 0x104;
constexpr int W = 'w';
constexpr int A = 'a';
constexpr int S = 's';
constexpr int D = 'd';
// The dance stage preview's turning keys (physical, as WASD) and its start key.
constexpr int Q = 'q';
constexpr int E = 'e';
constexpr int Space = ' ';
}  // namespace keycodes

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

// Connects a back end to a runtime: its events are polled in the Input slot (pause and resume
// become application notices, quit asks the application to quit, and so does SIGINT or SIGTERM once
// InstallQuitSignalHandlers (QuitSignals.h) has run), it draws in the Draw slot, and
// Application::OpenURL goes to it. KeyDown and KeyUp keep the runtime's Keyboard (a pause lets every
// key go). Other event kinds, and the key events too, go to `onEvent` (the UI's event system).
// The back end must outlive the runtime's frames.
void AttachBackend(Runtime& runtime, Backend& backend, std::function<void(const PlatformEvent&)> onEvent = {});

}  // namespace engine

/*
 * Wires a back end into the runtime's frame: an Input hook polls and dispatches events, a Draw
 * hook renders, and web addresses are passed on. The hooks keep references to the runtime and the
 * back end, but their own copy of onEvent.
 */
#include "engine/backend/Backend.h"

#include <signal.h>

#include <memory>

#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/QuitSignals.h"

namespace engine {

void AttachBackend(Runtime& runtime, Backend& backend, std::function<void(const PlatformEvent&)> onEvent) {
  // Shared with the hook so one buffer is reused from frame to frame.
  auto events = std::make_shared<std::vector<PlatformEvent>>();
  runtime.AddHook(HookSlot::Input, [&runtime, &backend, events, onEvent] {
    if (int sig = TakeQuitSignal()) {
      Log::Info(std::string(sig == SIGINT ? "SIGINT" : "SIGTERM") + " received: quitting");
      runtime.application.Quit();
    }
    events->clear();
    backend.PollEvents(*events);
    for (const PlatformEvent& e : *events) {
      switch (e.type) {
        case PlatformEvent::Type::Pause:
          // Keys are let go before the pause notice, so none stays held if its release never
          // arrives.
          runtime.Extension<Keyboard>().ReleaseAll();
          runtime.SendApplicationPause(true);
          break;
        case PlatformEvent::Type::Resume: runtime.SendApplicationPause(false); break;
        case PlatformEvent::Type::Quit: runtime.application.Quit(); break;
        case PlatformEvent::Type::KeyDown:
        case PlatformEvent::Type::KeyUp:
          // The Keyboard is updated first, so onEvent already sees the key's new state.
          if (e.type == PlatformEvent::Type::KeyDown)
            runtime.Extension<Keyboard>().Press(e.key);
          else
            runtime.Extension<Keyboard>().Release(e.key);
          if (onEvent) onEvent(e);
          break;
        default:
          if (onEvent) onEvent(e);
          break;
      }
    }
  });
  runtime.AddHook(HookSlot::Draw, [&runtime, &backend] { backend.Render(runtime); });
  runtime.application.SetUrlOpener([&backend](const std::string& url) { backend.OpenURL(url); });
}

}  // namespace engine

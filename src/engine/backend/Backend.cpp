#include "engine/backend/Backend.h"

#include <memory>

#include "engine/Runtime.h"

namespace engine {

void AttachBackend(Runtime& runtime, Backend& backend, std::function<void(const PlatformEvent&)> onEvent) {
  auto events = std::make_shared<std::vector<PlatformEvent>>();
  runtime.AddHook(HookSlot::Input, [&runtime, &backend, events, onEvent] {
    events->clear();
    backend.PollEvents(*events);
    for (const PlatformEvent& e : *events) {
      switch (e.type) {
        case PlatformEvent::Type::Pause: runtime.SendApplicationPause(true); break;
        case PlatformEvent::Type::Resume: runtime.SendApplicationPause(false); break;
        case PlatformEvent::Type::Quit: runtime.application.Quit(); break;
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

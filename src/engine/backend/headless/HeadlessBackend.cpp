#include "engine/backend/headless/HeadlessBackend.h"

namespace engine {

void HeadlessBackend::PollEvents(std::vector<PlatformEvent>& out) {
  while (!pending_.empty()) {
    out.push_back(pending_.front());
    pending_.pop_front();
  }
}

}  // namespace engine

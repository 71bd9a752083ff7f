// The back end without window, GPU or sound. Tests inject platform events; opened addresses are
// recorded instead of handed to a browser.
#pragma once

#include <deque>

#include "engine/backend/Backend.h"

namespace engine {

class HeadlessBackend final : public Backend {
 public:
  const char* Name() const override { return "headless"; }
  bool IsHeadless() const override { return true; }
  void PollEvents(std::vector<PlatformEvent>& out) override;
  void Render(Runtime& runtime) override { ++framesRendered_; }
  void OpenURL(const std::string& url) override { openedUrls_.push_back(url); }

  void Inject(const PlatformEvent& e) { pending_.push_back(e); }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  int framesRendered() const { return framesRendered_; }

 private:
  std::deque<PlatformEvent> pending_;
  std::vector<std::string> openedUrls_;
  int framesRendered_ = 0;
};

}  // namespace engine

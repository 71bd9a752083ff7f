// The back end without window, GPU or sound. Tests inject platform events; opened addresses are
// recorded instead of handed to a browser.
//
// UI counters. With CountUi(true) each frame batches the overlay canvases (and camera canvases with
// no camera) as the window's renderer would, through the same ui::UiBatcher and atlas, with glyph
// boxes estimated since there are no fonts, and keeps what it took in uiStats(): draw calls, glyph
// quads, atlas pages. Off by default, so other runs pay nothing for it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "engine/backend/Backend.h"

namespace engine {

struct HeadlessUiStats {
  int drawCalls = 0;  // the UI's, one per batch run
  int graphics = 0;
  int glyphs = 0;
  int atlasPages = 0;
  size_t atlasPendingBytes = 0;  // pixels the atlas keeps for an upload that never comes
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  const char* Name() const override { return "headless"; }
  bool IsHeadless() const override { return true; }
  void PollEvents(std::vector<PlatformEvent>& out) override;
  void Render(Runtime& runtime) override;
  void OpenURL(const std::string& url) override { openedUrls_.push_back(url); }

  void Inject(const PlatformEvent& e) { pending_.push_back(e); }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  int framesRendered() const { return framesRendered_; }

  void CountUi(bool on) { countUi_ = on; }
  const HeadlessUiStats& uiStats() const { return uiStats_; }

 private:
  struct UiCounter;
  std::deque<PlatformEvent> pending_;
  std::vector<std::string> openedUrls_;
  int framesRendered_ = 0;
  bool countUi_ = false;
  std::unique_ptr<UiCounter> counter_;
  HeadlessUiStats uiStats_;
};

}  // namespace engine

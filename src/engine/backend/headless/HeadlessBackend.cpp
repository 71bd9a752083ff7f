/*
 * Feeds a run that has no window: PollEvents hands over the injected events in the order they came
 * and empties the queue, and Render counts frames. With UI counting on, Render also rebuilds the
 * UI's batches from scratch and overwrites uiStats_, which so describes the last counted frame
 * alone.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Runtime.h"
#include "engine/render/UiAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiBatcher.h"
#include "engine/ui/UiCommon.h"

namespace engine {

struct HeadlessBackend::UiCounter {
  // The order matters: glyphs is built from atlas, and batcher from both, so they must be declared
  // in this order.
  UiAtlas atlas{{.keepUploads = false}};  // nothing shows the pages
  GlyphCache glyphs{atlas, GlyphSource::Estimate()};
  ui::UiBatcher batcher{atlas, glyphs};
  uint64_t frame = 0;
};

// Defined here, where UiCounter is a complete type, as destroying the unique_ptr needs.
HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::PollEvents(std::vector<PlatformEvent>& out) {
  while (!pending_.empty()) {
    out.push_back(pending_.front());
    pending_.pop_front();
  }
}

void HeadlessBackend::Render(Runtime& runtime) {
  ++framesRendered_;
  if (!countUi_) return;
  if (!counter_) counter_ = std::make_unique<UiCounter>();
  UiCounter& c = *counter_;
  const ui::ScreenSize& screen = runtime.Extension<ui::ScreenSize>();
  // At least one pixel each way, or glm::ortho would divide by zero.
  const int w = std::max(1, screen.width), h = std::max(1, screen.height);
  c.atlas.BeginFrame(++c.frame);
  c.batcher.Begin({0, 0, w, h});
  Matrix4 pixels = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -10000.0f, 10000.0f);
  for (const ui::UiDrawItem& item : ui::CollectDrawList(runtime)) {
    const ui::Canvas& canvas = *item.canvas;
    bool onTop = canvas.renderMode == ui::RenderMode::ScreenSpaceOverlay ||
                 (canvas.renderMode == ui::RenderMode::ScreenSpaceCamera && !canvas.worldCamera.get());
    if (onTop) c.batcher.Add(item, pixels);
  }
  uiStats_ = {};
  for (const ui::UiBatchRun& run : c.batcher.runs())
    if (run.indexCount > 0) ++uiStats_.drawCalls;
  uiStats_.graphics = c.batcher.counts().graphics;
  uiStats_.glyphs = c.batcher.counts().glyphs;
  uiStats_.atlasPages = static_cast<int>(c.atlas.pages().size());
  uiStats_.atlasPendingBytes = c.atlas.pendingBytes();
}

}  // namespace engine

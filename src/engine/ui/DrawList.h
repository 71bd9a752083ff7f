// What the back end draws of the UI, in order: every active, enabled graphic of every active root
// canvas, canvases back to front (see Canvas.h) and, inside a canvas, parents before children and
// earlier siblings before later ones, which is the reverse of the order pointers are tested in.
// Graphics whose canvas groups fade them out completely are left out.
//
// Build it after the layout pass (the Draw slot comes after Layout in the render phase). Each item carries
// what the back end needs beyond the graphic itself (whose PopulateMesh gives the triangles in its
// rect's space, and whose Text layout gives the glyph runs): the matrix from that space to the world
// (screen pixels for overlay canvases) and the clip rect of the RectMask2D elements above it.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class Canvas;
class Graphic;

struct UiDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the root canvas
  Matrix4 localToWorld{1.0f};
  bool clipped = false;
  Rect clip;  // in the root canvas's local space, where `clipped`; empty when nothing is visible
};

std::vector<UiDrawItem> CollectDrawList(Runtime& runtime);

}  // namespace engine::ui

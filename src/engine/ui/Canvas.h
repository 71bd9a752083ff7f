// Canvases, canvas groups and rect masks.
//
// A Canvas on an object with a RectTransform makes that object the root of a UI tree. The outermost
// canvas of a tree decides how it is shown; a canvas inside another one is an ordinary element.
//   ScreenSpaceOverlay  drawn over everything; its rect is the screen in canvas units and it sits in
//                       world units equal to screen pixels (origin at the bottom left).
//   ScreenSpaceCamera   the same rect, placed planeDistance in front of worldCamera (as overlay when
//                       there is no camera).
//   WorldSpace          an element in the world; its rect transform is set by hand and worldCamera is
//                       the camera pointer events are cast from (no camera: it gets no events).
// Screen-space canvases scale a reference resolution of 1080 x 1920 to the runtime's ScreenSize
// (matchWidthOrHeight 0 follows the width, 1 the height, between blends them); scaleFactor() is the
// pixels per canvas unit.
//
// Canvases are drawn in order of sortingOrder, overlay canvases over the others, and by hierarchy
// order where the order is equal; the topmost canvas gets pointer events first.
//
// The layout pass (UpdateCanvases) runs once a frame, in the Layout slot of the render phase, before
// the back end draws. It places every root canvas (screen size, camera) and lays out the trees that
// changed since the last pass: it syncs their rect transforms and rebuilds their dirty layouts,
// parents before children. A tree changes when a rect transform in it changes size, anchors or
// pivot, when an element comes, goes, changes parent or is reordered, when a layout input comes or
// goes or a field of one changes (see Layout.h), or on SetLayoutDirty; moving an element changes no
// layout. Hit tests and drawing read the result as it stands: a pointer event sees what the last
// frame drew, and a change made by a handler shows from the next pass. A disabled or inactive canvas
// is neither drawn nor hit; a root canvas places itself, and is laid out in full, when it is enabled.
//
// CanvasGroup: alpha multiplies the alpha of every graphic below it; interactable = false makes its
// controls refuse interaction; blocksRaycasts = false lets pointers through its whole subtree. Nested
// groups multiply alpha and AND the flags, up to a group with ignoreParentGroups. A disabled group
// has no effect. RectMask2D: its subtree is drawn and hit only inside its rect.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class RectTransform;

namespace detail {
void MarkCanvasDirty(const Transform& t);
}

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas final : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  Handle<Component> worldCamera;  // a render Camera, or a component implementing ScreenCamera
  float planeDistance = 100;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  float constantScaleFactor = 1;  // pixels per unit with ConstantPixelSize

  // Pixels per canvas unit; 1 for world-space canvases.
  float scaleFactor() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The camera pointer positions are seen through: none for overlay canvases (and for camera
  // canvases without a camera).
  const Component* eventCamera() const;

  // Places a root canvas on the screen (or before its camera). Does nothing for other canvases.
  void UpdateRoot();

  // Active root canvases of the runtime, back to front (the last one is drawn on top).
  static std::vector<Canvas*> RootCanvases(Runtime& runtime);
  // The layout pass: places every active root canvas and lays out those that changed. The frame
  // loop runs it; a test or a tool between frames may too.
  static void UpdateCanvases(Runtime& runtime);

  // Lays out this canvas's tree in the next pass.
  void SetLayoutDirty();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void detail::MarkCanvasDirty(const Transform& t);
  bool layoutDirty_ = true;
};

class CanvasGroup final : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// The combined effect of every canvas group on an object and above it.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState ResolveGroups(const SceneObject& object);

class RectMask2D final : public Component {};

// Walks up from `rect` marking each layout group and size fitter on the way for a rebuild in the next
// layout pass: call it when something changes the preferred size of an element.
void MarkLayoutForRebuild(RectTransform& rect);

// Lays out one tree now: syncs the rect transforms and rebuilds dirty layouts, parents first.
void LayoutTree(RectTransform& root);

}  // namespace engine::ui

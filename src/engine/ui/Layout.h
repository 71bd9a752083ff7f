// Automatic layout: groups that place their children, sizes elements report, and a fitter that sizes
// an element to its content (scroll content, mostly).
//
// Layout groups place their active children that have a rect transform and no LayoutElement with
// ignoreLayout. A child is anchored at the group's top-left corner and placed from there; the group
// sets its size too on the axes it controls (the grid always does). A group is rebuilt in the layout
// pass of its canvas (see Canvas.h) when it is marked dirty (SetLayoutDirty, MarkLayoutForRebuild) or
// when its settings, its size, its set of children or their sizes have changed since the last
// rebuild. Between passes the children keep the places of the last one.
//
// Every layout input (groups, layout elements, fitters, texts, images) tells its canvas when it comes
// or goes, and the pass compares a digest of its plain fields every frame, so writing a field
// (padding, preferredWidth, fontSize, a sprite) needs no extra call.
//
// Sizes an element reports (min, preferred, flexible per axis) come from its layout sources: a
// LayoutElement (priority 1) overrides what a Text, an Image or a nested layout group (priority 0)
// says; a negative value means "not given". Without any source all three are 0.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class RectTransform;

namespace detail {
struct LayoutWatch;
}

// Something whose plain fields the layout depends on. A copy starts unwatched.
class LayoutInput {
 public:
  LayoutInput() = default;
  LayoutInput(const LayoutInput&) {}
  LayoutInput& operator=(const LayoutInput&) { return *this; }
  virtual ~LayoutInput() = default;
  // A digest of those fields; when it changes the canvas is laid out again.
  virtual uint64_t LayoutDigest() const { return 0; }

 private:
  friend struct detail::LayoutWatch;
  uint64_t digest_ = 0;
  bool watched_ = false;
};

struct LayoutSizes {
  float min = 0;
  float preferred = 0;
  float flexible = 0;
};

// Implemented by components that know how big they would like to be.
class LayoutSource : public LayoutInput {
 public:
  // Negative members are "not given".
  virtual LayoutSizes GetLayoutSizes(Axis axis) = 0;
  virtual int layoutPriority() const { return 0; }
};

class LayoutElement final : public Component, public LayoutSource {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int priority = 1;

  LayoutSizes GetLayoutSizes(Axis axis) override;
  int layoutPriority() const override { return priority; }
  uint64_t LayoutDigest() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The combined sizes of an element (its preferred is never below its min).
LayoutSizes GetLayoutSizes(RectTransform& rect, Axis axis);

class LayoutGroup : public Component, public LayoutSource {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void SetLayoutDirty();
  bool NeedsRebuild();
  // Places the children now.
  void Rebuild();
  uint64_t LayoutDigest() const override { return SettingsHash(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  std::vector<RectTransform*> LayoutChildren() const;
  // Offset from the start edge that aligns `required` units inside the padded space on `axis`.
  float StartOffset(const RectTransform& self, Axis axis, float required) const;
  void SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) const;
  void KeepChildAlongAxis(RectTransform& child, Axis axis, float pos) const;
  virtual void Arrange(RectTransform& self, const std::vector<RectTransform*>& children) = 0;
  virtual uint64_t SettingsHash() const;
  // Whether the group sets its children's size on `axis` (their preferred sizes then matter).
  virtual bool ControlsSize(Axis axis) const = 0;

 private:
  uint64_t Signature();
  bool dirty_ = true;
  uint64_t signature_ = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  LayoutSizes GetLayoutSizes(Axis axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(Axis mainAxis) : mainAxis_(mainAxis) {}
  void Arrange(RectTransform& self, const std::vector<RectTransform*>& children) override;
  uint64_t SettingsHash() const override;
  bool ControlsSize(Axis axis) const override;

 private:
  struct ChildSizes {
    float min, preferred, flexible;
  };
  ChildSizes SizesOf(RectTransform& child, Axis axis) const;
  bool Controls(Axis axis) const { return axis == Axis::Horizontal ? childControlWidth : childControlHeight; }
  bool Expands(Axis axis) const {
    return axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
  }
  void ArrangeAxis(RectTransform& self, const std::vector<RectTransform*>& children, Axis axis);
  Axis mainAxis_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(Axis::Horizontal) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(Axis::Vertical) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  LayoutSizes GetLayoutSizes(Axis axis) override;

 protected:
  void Arrange(RectTransform& self, const std::vector<RectTransform*>& children) override;
  uint64_t SettingsHash() const override;
  bool ControlsSize(Axis) const override {
    return false;
  }  // cells are fixed, so children's wishes never matter
};

// Sizes its own element to the preferred (or min) size of its content on each axis it fits, in every
// layout pass.
class ContentSizeFitter final : public Component, public LayoutInput {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void Apply();
  uint64_t LayoutDigest() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::ui

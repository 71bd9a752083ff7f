/*
 * Measures elements and places the children of layout groups. The free GetLayoutSizes merges what
 * the components of one element report; groups call it on children whose size they control and
 * report sizes themselves, so nested groups are measured recursively. Rebuild passes the current
 * children to Arrange and then stores a signature, which NeedsRebuild compares with a fresh one.
 * ContentSizeFitter applies the same measurement to its own element. Horizontal work comes before
 * vertical throughout, because a height can depend on the width just set.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {

int Index(Axis a) { return static_cast<int>(a); }

using detail::Mix;
using detail::MixF;

// A disabled LayoutElement has no say; one enabled element with ignoreLayout is enough to leave
// the object out.
bool Ignored(const SceneObject& o) {
  bool ignored = false;
  detail::ForEach<LayoutElement>(
      o, [&](LayoutElement* e) { ignored = ignored || (e->enabled() && e->ignoreLayout); });
  return ignored;
}

}  // namespace

uint64_t LayoutElement::LayoutDigest() const {
  // A new field that affects layout has to be mixed in here as well, or a change to it will not
  // show in the digest.
  uint64_t h = 1469598103934665603ull;
  for (float v : {minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight})
    MixF(h, v);
  Mix(h, static_cast<uint64_t>(priority));
  Mix(h, ignoreLayout ? 1 : 0);
  return h;
}

void LayoutElement::OnEnable() { detail::LayoutWatch::Join(*this, *this); }
void LayoutElement::OnDisable() { detail::LayoutWatch::Leave(*this); }

LayoutSizes LayoutElement::GetLayoutSizes(Axis axis) {
  if (axis == Axis::Horizontal) return {minWidth, preferredWidth, flexibleWidth};
  return {minHeight, preferredHeight, flexibleHeight};
}

LayoutSizes GetLayoutSizes(RectTransform& rect, Axis axis) {
  // Per value: the highest priority source that gives one wins; equal priorities take the largest.
  struct Pick {
    float value = 0;
    int priority = INT_MIN;
    // Min, preferred and flexible are settled separately, so different sources can win each. If
    // priority 0 offers 80 and priority 1 offers 50, the result is 50 in either order; if priority
    // 1 offers -1, the 80 stays.
    void Offer(float v, int p) {
      if (v < 0) return;
      if (p > priority) {
        value = v;
        priority = p;
      } else if (p == priority) {
        value = std::max(value, v);
      }
    }
  } min, preferred, flexible;
  for (const auto& c : rect.gameObject()->components()) {
    auto* source = detail::As<LayoutSource>(c.get());
    if (!source || !c->enabled()) continue;
    // This also matters when the element is measured directly, as a fitter does: an ignored
    // element's own size fields then count for nothing.
    if (auto* e = detail::As<LayoutElement>(c.get()); e && e->ignoreLayout) continue;
    LayoutSizes s = source->GetLayoutSizes(axis);
    int p = source->layoutPriority();
    min.Offer(s.min, p);
    preferred.Offer(s.preferred, p);
    flexible.Offer(s.flexible, p);
  }
  LayoutSizes out{min.value, preferred.value, flexible.value};
  // Min and preferred can come from different sources. A min of 120 from one and a preferred of 80
  // from another end as 120 and 120, an order that later clamps rely on.
  out.preferred = std::max(out.preferred, out.min);
  return out;
}

// ---- LayoutGroup -----------------------------------------------------------------------------------

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  // The result keeps the order of the transform's children, which is also the order of placement.
  // The pointers are borrowed for immediate use; the group does not store them.
  std::vector<RectTransform*> out;
  for (Transform* child : transform().children()) {
    SceneObject* o = child->gameObject();
    if (!o->activeSelf() || o->IsDestroyPending() || Ignored(*o)) continue;
    if (RectTransform* rt = detail::Find<RectTransform>(*o)) out.push_back(rt);
  }
  return out;
}

uint64_t LayoutGroup::SettingsHash() const {
  uint64_t h = 1469598103934665603ull;
  Mix(h, static_cast<uint64_t>(padding.left));
  Mix(h, static_cast<uint64_t>(padding.right));
  Mix(h, static_cast<uint64_t>(padding.top));
  Mix(h, static_cast<uint64_t>(padding.bottom));
  Mix(h, static_cast<uint64_t>(childAlignment));
  return h;
}

// Covers what Arrange reads: settings, own size, and each child's identity, size and pivot. Child
// positions are left out, so moving a child by hand does not by itself cause a rebuild.
uint64_t LayoutGroup::Signature() {
  uint64_t h = SettingsHash();
  RectTransform* self = detail::Find<RectTransform>(*gameObject());
  if (self) {
    Vector2 s = self->size();
    MixF(h, s.x);
    MixF(h, s.y);
  }
  for (RectTransform* child : LayoutChildren()) {
    Mix(h, reinterpret_cast<uintptr_t>(child));
    Vector2 s = child->size();
    MixF(h, s.x);
    MixF(h, s.y);
    Vector2 p = child->pivot();
    MixF(h, p.x);
    MixF(h, p.y);
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
      if (!ControlsSize(axis)) continue;
      // The ui:: prefix is needed because the member GetLayoutSizes(Axis) hides the free function.
      LayoutSizes ls = ui::GetLayoutSizes(*child, axis);
      MixF(h, ls.min);
      MixF(h, ls.preferred);
      MixF(h, ls.flexible);
    }
  }
  return h;
}

void LayoutGroup::SetLayoutDirty() {
  dirty_ = true;
  detail::MarkCanvasDirty(transform());
}

void LayoutGroup::OnEnable() {
  // Forces a rebuild after enabling even if the signature still matches, since children may have
  // been moved in the meantime.
  dirty_ = true;
  detail::LayoutWatch::Join(*this, *this);
}
void LayoutGroup::OnDisable() { detail::LayoutWatch::Leave(*this); }

bool LayoutGroup::NeedsRebuild() { return dirty_ || Signature() != signature_; }

void LayoutGroup::Rebuild() {
  RectTransform* self = detail::Find<RectTransform>(*gameObject());
  // Cleared before Arrange, so a request made while arranging stays set for the next check.
  dirty_ = false;
  if (!self) return;
  Arrange(*self, LayoutChildren());
  // Taken after Arrange because placing can change child sizes, which are part of the signature. A
  // value from before would differ at the next check and cause a needless rebuild.
  signature_ = Signature();
}

// Example: width 300, padding 10 on both sides, 100 required and a fraction of 0.5 give 10 + (280
// - 100) * 0.5 = 100. If more is required than available, the rest is negative and the content
// moves out past the start edge in proportion to the fraction.
float LayoutGroup::StartOffset(const RectTransform& self, Axis axis, float required) const {
  int i = Index(axis);
  float available = self.size()[i] - (axis == Axis::Horizontal ? padding.horizontal() : padding.vertical());
  float fraction =
      axis == Axis::Horizontal ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
  float start = axis == Axis::Horizontal ? static_cast<float>(padding.left) : static_cast<float>(padding.top);
  return start + (available - required) * fraction;
}

// `pos` runs from the group's left edge rightwards, or from its top edge downwards.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) const {
  int i = Index(axis);
  // With both anchors on one point the parent's size drops out, so the sizeDelta written below is
  // the child's size itself.
  if (child.anchorMin() != Vector2(0, 1) || child.anchorMax() != Vector2(0, 1))
    child.SetAnchors({0, 1}, {0, 1});
  Vector2 sd = child.sizeDelta();
  sd[i] = size;
  child.SetSizeDelta(sd);
  KeepChildAlongAxis(child, axis, pos);
}

void LayoutGroup::KeepChildAlongAxis(RectTransform& child, Axis axis, float pos) const {
  int i = Index(axis);
  if (child.anchorMin() != Vector2(0, 1) || child.anchorMax() != Vector2(0, 1))
    child.SetAnchors({0, 1}, {0, 1});
  // Read after the anchors are set, because changing them can change the size.
  float size = child.size()[i];
  Vector2 ap = child.anchoredPosition();
  // The position belongs to the pivot, not the edge. With pos 10, size 100 and a centred pivot, x
  // is 60 and y is -60: y points up, and the pivot's height is measured from the bottom, hence 1 -
  // pivot.y.
  ap[i] = axis == Axis::Horizontal ? pos + size * child.pivot().x : -pos - size * (1 - child.pivot().y);
  child.SetAnchoredPosition(ap);
}

// ---- horizontal / vertical -------------------------------------------------------------------------

uint64_t HorizontalOrVerticalLayoutGroup::SettingsHash() const {
  uint64_t h = LayoutGroup::SettingsHash();
  MixF(h, spacing);
  Mix(h, (childControlWidth ? 1u : 0u) | (childControlHeight ? 2u : 0u) | (childForceExpandWidth ? 4u : 0u) |
             (childForceExpandHeight ? 8u : 0u));
  return h;
}

bool HorizontalOrVerticalLayoutGroup::ControlsSize(Axis axis) const { return Controls(axis); }

// A child whose size is not controlled reports its current size as both min and preferred, so it
// cannot be squeezed. Forced expansion gives at least one flexible share; for such a child that
// widens its slot, not the child.
HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::SizesOf(RectTransform& child,
                                                                                     Axis axis) const {
  ChildSizes s{};
  if (Controls(axis)) {
    LayoutSizes ls = ui::GetLayoutSizes(child, axis);
    s = {ls.min, ls.preferred, ls.flexible};
  } else {
    float size = child.size()[Index(axis)];
    s = {size, size, 0};
  }
  if (Expands(axis)) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::GetLayoutSizes(Axis axis) {
  std::vector<RectTransform*> children = LayoutChildren();
  float pad = axis == Axis::Horizontal ? padding.horizontal() : padding.vertical();
  // Along the main axis children add up; across it the largest one counts. Three children of 50
  // with spacing 10 and total padding 20 need 20 + 150 + 20 = 190 along, but 70 across.
  LayoutSizes out{pad, pad, 0};
  bool along = axis == mainAxis_;
  for (RectTransform* child : children) {
    ChildSizes s = SizesOf(*child, axis);
    if (along) {
      out.min += s.min;
      out.preferred += s.preferred;
      out.flexible += s.flexible;
    } else {
      out.min = std::max(out.min, s.min + pad);
      out.preferred = std::max(out.preferred, s.preferred + pad);
      out.flexible = std::max(out.flexible, s.flexible);
    }
  }
  if (along && children.size() > 1) {
    float gaps = spacing * static_cast<float>(children.size() - 1);
    out.min += gaps;
    out.preferred += gaps;
  }
  out.preferred = std::max(out.preferred, out.min);
  return out;
}

void HorizontalOrVerticalLayoutGroup::ArrangeAxis(RectTransform& self,
                                                  const std::vector<RectTransform*>& children, Axis axis) {
  int i = Index(axis);
  float pad = axis == Axis::Horizontal ? padding.horizontal() : padding.vertical();
  float available = self.size()[i] - pad;
  bool control = Controls(axis);
  float alignment =
      axis == Axis::Horizontal ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);

  if (axis != mainAxis_) {
    for (RectTransform* child : children) {
      ChildSizes s = SizesOf(*child, axis);
      if (control) {
        // With 200 available, min 50 and preferred 80, a flexible child gets 200 and a rigid one
        // 80. With only 30 available both get 50 and overflow. The upper bound is at least s.min
        // in both cases, as std::clamp requires.
        float size = std::clamp(available, s.min, s.flexible > 0 ? std::max(available, s.min) : s.preferred);
        SetChildAlongAxis(*child, axis, StartOffset(self, axis, size), size);
      } else {
        KeepChildAlongAxis(*child, axis, StartOffset(self, axis, child->size()[i]));
      }
    }
    return;
  }

  LayoutSizes total = GetLayoutSizes(axis);
  // The padding is taken off again because `available` leaves it out too; the spacing stays in.
  float totalMin = total.min - pad, totalPreferred = total.preferred - pad, totalFlexible = total.flexible;
  float pos = axis == Axis::Horizontal ? static_cast<float>(padding.left) : static_cast<float>(padding.top);
  float lerp = 0, perFlexible = 0;
  // Too little room for the preferred sizes: each child gets the same part of the way from min to
  // preferred. Totals of 100 and 200 with 150 available give 0.5. Below the total min the factor
  // stays 0 and the children overflow.
  if (available < totalPreferred) {
    if (totalPreferred > totalMin)
      lerp = std::clamp((available - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
  } else {
    lerp = 1;
    // Spare room is shared by flexible weight: 100 spare units over a total weight of 2 give 50
    // per unit.
    if (totalFlexible > 0) perFlexible = (available - totalPreferred) / totalFlexible;
  }
  // Only without flexible children is there spare room left over, so only then does the alignment
  // move the whole row or column.
  if (totalFlexible == 0 && available >= totalPreferred) pos = StartOffset(self, axis, totalPreferred);
  for (RectTransform* child : children) {
    ChildSizes s = SizesOf(*child, axis);
    float slot = s.min + (s.preferred - s.min) * lerp + s.flexible * perFlexible;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, slot);
    } else {
      float own = child->size()[i];
      // The child keeps its size and is aligned within its slot: a 60 wide child in a slot of 100
      // moves by 20 at a fraction of 0.5.
      KeepChildAlongAxis(*child, axis, pos + (slot - own) * alignment);
    }
    pos += slot + spacing;
  }
}

void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self,
                                              const std::vector<RectTransform*>& children) {
  // Widths go first because a child's height may follow from its width, as with a nested flexible
  // grid.
  ArrangeAxis(self, children, Axis::Horizontal);
  ArrangeAxis(self, children, Axis::Vertical);
}

// ---- grid ------------------------------------------------------------------------------------------

uint64_t GridLayoutGroup::SettingsHash() const {
  uint64_t h = LayoutGroup::SettingsHash();
  MixF(h, cellSize.x);
  MixF(h, cellSize.y);
  MixF(h, spacing.x);
  MixF(h, spacing.y);
  Mix(h, static_cast<uint64_t>(startCorner));
  Mix(h, static_cast<uint64_t>(startAxis) + 16);
  Mix(h, static_cast<uint64_t>(constraint) + 32);
  Mix(h, static_cast<uint64_t>(constraintCount));
  return h;
}

namespace {
// Division rounded up: 7 items at 3 per line need 3 lines.
int CeilCount(int n, int per) { return per <= 0 ? 0 : (n + per - 1) / per; }
// How many cells of `cell` with `gap` between them fit into `space`.
int CellsThatFit(float space, float cell, float gap) {
  if (cell + gap <= 0) return INT_MAX;
  // The last cell has no gap after it, so one gap is added to the space: 320 units with cells of
  // 100 and gaps of 10 give 330 / 110 = 3. The small extra keeps rounding from losing a cell that
  // fits exactly, and at least one cell is reported even if none fits.
  return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
}
}  // namespace

LayoutSizes GridLayoutGroup::GetLayoutSizes(Axis axis) {
  int n = static_cast<int>(LayoutChildren().size());
  int count = std::max(1, constraintCount);
  if (axis == Axis::Horizontal) {
    int minCols = 1, prefCols = 1;
    if (constraint == Constraint::FixedColumnCount) {
      minCols = prefCols = count;
    } else if (constraint == Constraint::FixedRowCount) {
      minCols = prefCols = std::max(1, CeilCount(n, count));
    } else {
      // Aims at a roughly square grid: 10 children prefer 4 columns, while the min stays at one.
      prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    }
    auto width = [&](int cols) { return padding.horizontal() + cellSize.x * cols + spacing.x * (cols - 1); };
    // The -1 leaves the flexible size to other sources on the element.
    return {width(minCols), width(prefCols), -1};
  }
  int rows = 1;
  if (constraint == Constraint::FixedColumnCount) {
    rows = std::max(1, CeilCount(n, count));
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
  } else {
    RectTransform* self = detail::Find<RectTransform>(*gameObject());
    // The row count follows from the current width, so the width has to be settled before the
    // height is asked for.
    float width = self ? self->size().x : 0;
    int cols = CellsThatFit(width - padding.horizontal(), cellSize.x, spacing.x);
    // When the width sets no limit, all children count as one row.
    rows = std::max(1, CeilCount(n, cols == INT_MAX ? std::max(1, n) : cols));
  }
  float h = padding.vertical() + cellSize.y * rows + spacing.y * (rows - 1);
  return {h, h, -1};
}

void GridLayoutGroup::Arrange(RectTransform& self, const std::vector<RectTransform*>& children) {
  int n = static_cast<int>(children.size());
  // Besides saving work, this keeps n at 1 or more for the clamps below, whose lower bound is 1.
  if (n == 0) return;
  Vector2 size = self.size();
  int count = std::max(1, constraintCount);
  int cellsX, cellsY;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = count;
    cellsY = CeilCount(n, cellsX);
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = count;
    cellsX = CeilCount(n, cellsY);
  } else {
    cellsX = CellsThatFit(size.x - padding.horizontal(), cellSize.x, spacing.x);
    cellsY = CellsThatFit(size.y - padding.vertical(), cellSize.y, spacing.y);
  }
  // The enum order encodes the corner: the remainder is 1 for the right side, the quotient 1 for
  // the lower side. LowerRight is 3, so both are 1.
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int perMain, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMain = cellsX;
    // Counts the columns really filled, so the alignment works on the occupied block: 2 children
    // in a grid with room for 5 columns are aligned as 2 columns.
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, CeilCount(n, perMain));
  } else {
    perMain = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, CeilCount(n, perMain));
  }
  Vector2 required(actualX * cellSize.x + (actualX - 1) * spacing.x,
                   actualY * cellSize.y + (actualY - 1) * spacing.y);
  Vector2 start(StartOffset(self, Axis::Horizontal, required.x),
                StartOffset(self, Axis::Vertical, required.y));
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      // With 3 cells per row, child 4 lands in column 1 of row 1.
      x = i % perMain;
      y = i / perMain;
    } else {
      x = i / perMain;
      y = i % perMain;
    }
    // Positions are still measured from the top left, so another start corner mirrors the index:
    // with 3 columns, column 0 becomes 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*children[i], Axis::Horizontal, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(*children[i], Axis::Vertical, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

// ---- fitter ----------------------------------------------------------------------------------------

uint64_t ContentSizeFitter::LayoutDigest() const {
  // Each mode is 0 to 2, so the factor 3 gives every pair its own value: MinSize with
  // PreferredSize is 1 * 3 + 2 = 5.
  return static_cast<uint64_t>(horizontalFit) * 3 + static_cast<uint64_t>(verticalFit);
}

void ContentSizeFitter::OnEnable() { detail::LayoutWatch::Join(*this, *this); }
void ContentSizeFitter::OnDisable() { detail::LayoutWatch::Leave(*this); }

void ContentSizeFitter::Apply() {
  RectTransform* self = detail::Find<RectTransform>(*gameObject());
  if (!self) return;
  for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    // Measured anew for each axis, so the vertical pass sees the width set by the horizontal one.
    LayoutSizes s = ui::GetLayoutSizes(*self, axis);
    float want = mode == FitMode::MinSize ? s.min : s.preferred;
    // The tolerance stops rounding differences from resizing the element in every pass, as each
    // real resize marks the canvas dirty again.
    if (std::abs(self->size()[Index(axis)] - want) > 1e-4f) self->SetSizeWithCurrentAnchors(axis, want);
  }
}

}  // namespace engine::ui

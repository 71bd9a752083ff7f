// Internal to the UI: the change marks and the watch behind the layout pass, and component look-ups
// for the walks over whole canvases (layout, hit tests, drawing), which visit every element. Unlike
// SceneObject::GetComponent the look-ups allocate nothing: a final type is matched by its type
// identity, and for the others the answer of a cast is remembered per dynamic type (the UI runs on
// the main thread; the table is per thread anyway), so a walk costs a few pointer compares per
// component. A component whose destroy is pending still counts here until the end of its frame.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/ui/Layout.h"

namespace engine::ui::detail {

// Type identities are compared by address: the program links statically, so each type has one.
template <class T>
T* As(Component* c) {
  if constexpr (std::is_final_v<T>) return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
  // (dynamic type, offset from the Component to its T, or none)
  thread_local std::vector<std::pair<const std::type_info*, std::ptrdiff_t>> seen;
  constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
  const std::type_info* type = &typeid(*c);
  for (const auto& [t, offset] : seen)
    if (t == type)
      return offset == kNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  T* cast = dynamic_cast<T*>(c);
  seen.emplace_back(type, cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c) : kNone);
  return cast;
}

template <class T>
T* Find(const SceneObject& o) {
  for (const auto& c : o.components())
    if (T* t = As<T>(c.get())) return t;
  return nullptr;
}

template <class T, class F>
void ForEach(const SceneObject& o, F&& f) {
  for (const auto& c : o.components())
    if (T* t = As<T>(c.get())) f(t);
}

// Digest mixing for layout inputs and layout signatures.
inline void Mix(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
inline void MixF(uint64_t& h, float f) { Mix(h, std::bit_cast<uint32_t>(f)); }

// Marks the outermost canvas above `t` (or on it) for a layout pass; nothing outside every canvas.
void MarkCanvasDirty(const Transform& t);

// The layout inputs of a runtime: each joins when enabled, and every layout pass compares its digest
// with the one it had, marking its canvas when the two differ.
struct LayoutWatch {
  static void Join(Component& c, LayoutInput& input);  // also marks its canvas
  static void Leave(Component& c);                     // marks its canvas; the next check drops the entry
  static void Check(Runtime& runtime);
};

}  // namespace engine::ui::detail

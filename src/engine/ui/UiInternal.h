// Component look-ups for the UI's walks over whole canvases (layout, hit tests, drawing), which visit
// every element every frame. Unlike SceneObject::GetComponent they allocate nothing: a final type is
// matched by its type identity, and for the others the answer of a cast is remembered per dynamic
// type (the UI runs on the main thread; the table is per thread anyway), so a walk costs a few
// pointer compares per component. A component whose destroy is
// pending still counts here until the end of its frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/SceneObject.h"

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

}  // namespace engine::ui::detail

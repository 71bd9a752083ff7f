// Weak handles to runtime objects. Every Object owns an anchor that points back at it; the anchor is
// cleared when the object is really destroyed (end of frame), so a handle to a destroyed object reads
// as empty instead of dangling. Handles are main-thread only.
#pragma once

#include <memory>

namespace engine {

class Object;

namespace detail {
struct Anchor {
  Object* target = nullptr;
};
}  // namespace detail

class Object {
 public:
  virtual ~Object() { anchor_->target = nullptr; }
  Object(const Object&) : anchor_(std::make_shared<detail::Anchor>(detail::Anchor{this})) {}
  Object& operator=(const Object&) { return *this; }  // identity is never copied
  const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }

 protected:
  Object() : anchor_(std::make_shared<detail::Anchor>(detail::Anchor{this})) {}

 private:
  std::shared_ptr<detail::Anchor> anchor_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : anchor_(target ? static_cast<const Object*>(target)->anchor() : nullptr) {}
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  T* get() const { return anchor_ && anchor_->target ? static_cast<T*>(anchor_->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void Reset() { anchor_.reset(); }
  const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }
  // Two handles are equal when they name the same live object, or both are empty.
  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Handle;
  std::shared_ptr<detail::Anchor> anchor_;
};

}  // namespace engine

// Components: behaviour attached to a scene object.
//
// Hooks, in order of life:
//   Awake        once, when its object is first active in the hierarchy (for objects built by a
//                scene builder: after the whole scene is built, so managers can find each other)
//   OnEnable     each time it becomes enabled on an active object
//   Start        once, before its first FixedUpdate or Update
//   FixedUpdate  every fixed step (0.02 s of scaled time; none while the time scale is 0)
//   Update, LateUpdate  every frame
//   OnTriggerEnter/Stay/Exit  from the collision world, in the fixed step
//   OnApplicationPause(bool), OnApplicationQuit
//   OnTransformParentChanged    its object was moved under another parent (SetParent)
//   OnTransformChildrenChanged  its object's children changed: one added, moved away or in, reordered
//                               (SetSiblingIndex) or destroyed
//   OnDisable    when disabled, deactivated or about to be destroyed (if it was enabled)
//   OnDestroy    once, when destroyed at the end of the frame (only if Awake ran)
// An inactive object gets no hooks. Setting enabled = false stops the updates but its frame tasks
// keep running. Deactivating the object (or any parent) stops every frame task and scheduled call of
// its components and of its children's components; they do not come back on reactivation.
// Destroy takes effect at the end of the frame.
//
// The base FixedUpdate, Update and LateUpdate are empty and mark the component as not using that
// hook: after the first such call the runtime leaves it out of that pass for good. So an override
// never calls Component::FixedUpdate/Update/LateUpdate (there is nothing in them to call), or its
// component would stop getting the hook.
//
// Copies (Instantiate) are made with the component's copy constructor, which AddComponent records
// for every copyable type; a component holding handles into its own tree overrides OnRemap so the
// copy points into the copied tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {

class SceneObject;
class Transform;
class Runtime;
class Collider;
struct Time;
class Remap;

namespace detail {
struct TaskRecord;
}

class Component : public Object {
 public:
  Component() = default;
  // A copy has the same type, so it skips the same passes.
  Component(const Component& other)
      : Object(other), enabled_(other.enabled_), unusedPasses_(other.unusedPasses_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject* gameObject() const { return object_; }
  Transform& transform() const;
  Runtime& runtime() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Runs the task at once up to its first suspension. On an inactive object nothing runs: an error is
  // logged and the handle is empty.
  TaskHandle StartTask(Task task);
  void StopTask(const TaskHandle& handle);
  void StopAllTasks();
  int RunningTaskCount() const { return static_cast<int>(tasks_.size()); }

  // The name of the component's class, for log lines.
  virtual std::string TypeName() const;

 protected:
  friend class SceneObject;
  friend class Runtime;
  friend class TaskScheduler;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { unusedPasses_ |= 1u << kFixedPass; }
  virtual void Update() { unusedPasses_ |= 1u << kUpdatePass; }
  virtual void LateUpdate() { unusedPasses_ |= 1u << kLatePass; }
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Called on a copy made by Instantiate, after the whole tree is copied.
  virtual void OnRemap(const Remap& remap) {}

 public:
  // The runtime calls these; they are public so that subsystems (collision world, UI) can deliver
  // hooks, but game code never does.
  void SendTriggerEnter(Collider& other) { OnTriggerEnter(other); }
  void SendTriggerStay(Collider& other) { OnTriggerStay(other); }
  void SendTriggerExit(Collider& other) { OnTriggerExit(other); }

 private:
  using Cloner = std::unique_ptr<Component> (*)(const Component&);
  // The per-frame passes, each with its own list in the runtime.
  enum Pass : unsigned char { kFixedPass, kUpdatePass, kLatePass, kPassCount };

  SceneObject* object_ = nullptr;
  Cloner cloner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableSent_ = false;  // OnEnable sent without a matching OnDisable
  bool started_ = false;
  bool destroyPending_ = false;
  bool startQueued_ = false;
  unsigned char unusedPasses_ = 0;  // bit per Pass: its base hook ran, so the pass skips this one
  int slot_ = -1;  // index in the runtime's update list
  int passSlots_[kPassCount] = {-1, -1, -1};  // index in each pass list, -1 once left out
  std::vector<detail::TaskRecord*> tasks_;
};

// Maps handles of an original tree to their copies. Handles outside the tree are left as they are.
class Remap {
 public:
  virtual ~Remap() = default;
  template <class T>
  void operator()(Handle<T>& h) const {
    if (Object* o = Find(h.get())) h = Handle<T>(static_cast<T*>(o));
  }

 protected:
  virtual Object* Find(Object* original) const = 0;
};

}  // namespace engine

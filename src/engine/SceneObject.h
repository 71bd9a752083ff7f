// Scene objects and their transforms. Objects are owned by the runtime (in a scene, or in the
// template store when they are templates); components by their object. Hold references to either
// through Handle<T>, which reads as empty once the target is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Scene;

class Transform {
 public:
  SceneObject* gameObject() const { return object_; }
  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values. Reparenting into a
  // different place (template store vs. scene) is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  // A direct child by name, or a path "a/b/c".
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  Transform* root();

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
  }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
  }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
  }
  Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& world);
  void SetRotation(const Quaternion& world);
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  // Cached; every change of a local value or of the parent chain marks the subtree for recomputing.
  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  // Changes whenever the world pose may have changed (own or a parent's move), so a reader that
  // keeps a copy of the pose can skip the work for what stood still.
  uint32_t worldVersion() const {
    localToWorldMatrix();
    return worldVersion_;
  }

  Vector3 forward() const { return rotation() * math::Forward; }
  Vector3 right() const { return rotation() * math::Right; }
  Vector3 up() const { return rotation() * math::Up; }
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = math::Up);
  void Translate(const Vector3& delta) { SetPosition(position() + delta); }
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* object_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4 world_{1.0f};
  mutable bool worldDirty_ = true;
  mutable uint32_t worldVersion_ = 0;
  void MarkDirty();
};

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0-31

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Runtime& runtime() const { return *runtime_; }
  Scene* scene() const { return scene_; }
  bool IsTemplate() const { return isTemplate_; }
  // Rises with each object the runtime makes: RootObjects lists roots in this order.
  uint64_t creationOrder() const { return creationOrder_; }
  bool CompareTag(const std::string& t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroyPending() const { return destroyPending_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Component::Cloner cloner = nullptr;
    if constexpr (std::is_copy_constructible_v<T>)
      cloner = [](const Component& src) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(src));
      };
    Attach(std::move(c), cloner);
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    VisitTree(includeInactive, [&](SceneObject& o) {
      if (!found) found = o.GetComponent<T>();
      return !found;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](SceneObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Runtime;
  friend class Transform;
  friend class Component;
  SceneObject(Runtime* runtime, std::string name);

  void Attach(std::unique_ptr<Component> c, Component::Cloner cloner);
  template <class F>
  void VisitTree(bool includeInactive, F&& f) {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    if (!f(*this)) return;
    for (Transform* child : transform_.children_) {
      SceneObject* o = child->object_;
      if (includeInactive || o->activeSelf_) o->VisitTree(includeInactive, f);
    }
  }

  Runtime* runtime_;
  Scene* scene_ = nullptr;
  uint64_t creationOrder_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;  // OnDestroy sent; freed by the end-of-frame sweep
};

}  // namespace engine

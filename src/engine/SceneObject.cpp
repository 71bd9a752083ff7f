/*
 * Implements scene objects and the transform tree that links them. Local position, rotation and
 * scale are the stored truth; the world matrix is a cache, marked stale down the tree when
 * something moves and rebuilt up the parent chain when read. Activation, component attachment and
 * changes of parent or child order end in calls to the runtime, made after the object's own fields
 * are updated. The links between transforms are raw pointers that own nothing, so SetParent edits
 * both sides of a link together.
 */
#include "engine/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

SceneObject::SceneObject(Runtime* runtime, std::string n) : name(std::move(n)), runtime_(runtime) {
  // Transform methods reach the name, the scene and the runtime through this back pointer.
  transform_.object_ = this;
}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_.parent_;
  // A root counts as having an active parent, so its own flag alone decides.
  runtime_->RefreshActive(this, p ? p->object_->activeInHierarchy_ : true);
}

void SceneObject::Attach(std::unique_ptr<Component> c, Component::Cloner cloner) {
  Component* raw = c.get();
  // Owner and cloner are set before the runtime hears of the component. The cloner is null for
  // types that cannot be copied.
  raw->object_ = this;
  raw->cloner_ = cloner;
  components_.push_back(std::move(c));
  runtime_->OnComponentAttached(raw);
}

// ---- Transform -------------------------------------------------------------------------------------

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    auto roots = object_->runtime().RootObjects();
    auto it = std::find(roots.begin(), roots.end(), object_);
    // A root that the runtime does not list reports 0, the same as the first root.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order is creation order
  auto& s = parent_->children_;
  auto at = std::find(s.begin(), s.end(), this);
  int from = static_cast<int>(at - s.begin());
  s.erase(at);
  // The index counts positions after this child was taken out: moving A to 1 in A B C gives B A C.
  // A negative or too large index means last, which SetAsLastSibling relies on with -1.
  if (index < 0 || index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
  s.insert(s.begin() + index, this);
  if (index != from) object_->runtime_->SendChildrenChanged(parent_->object_);
}

// Takes one path part per pass and descends into the first matching child, without backtracking:
// if two siblings are named "a" and only the second holds "b", "a/b" finds nothing.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->object_->name == part && !c->object_->IsDestroyPending()) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::MarkDirty() {
  // Stopping here is sound because localToWorldMatrix cleans the parents before the child, so a
  // clean transform never sits below a dirty one.
  if (worldDirty_) return;  // its subtree is dirty already
  worldDirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
  if (worldDirty_) {
    // Applied to a point from right to left: scale, then rotate, then translate.
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    worldDirty_ = false;
    // Counts rebuilds, not changes: three moves between two reads raise it by one.
    ++worldVersion_;
  }
  return world_;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  return parent_ ? Vector3(parent_->localToWorldMatrix() * Vector4(localPosition_, 1.0f)) : localPosition_;
}

Quaternion Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies scales axis by axis and ignores rotation, so it is inexact below a rotated child of
// an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vector3& world) {
  SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(world, 1.0f)) : world);
}

void Transform::SetRotation(const Quaternion& world) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 dir = worldPoint - position();
  // Too short a direction gives no facing, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf is also true for the transform itself, so this refuses self-parenting too. A cycle
  // would make the walks up the parent chain endless.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("Transform:SetParent: '" + object_->name + "' cannot become a child of its own child");
    return;
  }
  if (parent && parent->object_->isTemplate_ != object_->isTemplate_) {
    Log::Error("Transform:SetParent: '" + object_->name + "' cannot move between a template and a scene");
    return;
  }
  // The world pose is derived from the parent chain, so it must be read before parent_ changes.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  Handle<SceneObject> oldParent(parent_ ? parent_->object_ : nullptr);
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
  }
  parent_ = parent;
  worldDirty_ = false;  // so MarkDirty reaches the whole subtree
  MarkDirty();
  if (parent_) {
    parent_->children_.push_back(this);
    // The subtree follows its new parent's scene.
    Scene* scene = parent_->object_->scene_;
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->object_->scene_ = scene;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    // World scale 6 under a parent scale of 2 becomes local 3. A parent axis of zero gives 0
    // instead of a division by zero.
    SetLocalScale(Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                          ps.z != 0 ? worldScale.z / ps.z : 0));
  }
  Runtime& rt = *object_->runtime_;
  rt.RefreshActive(object_, parent_ ? parent_->object_->activeInHierarchy_ : true);
  Handle<SceneObject> self(object_), newParent(parent_ ? parent_->object_ : nullptr);
  // Each handle is read just before its message, so an object destroyed by an earlier one is
  // skipped.
  if (SceneObject* o = oldParent.get()) rt.SendChildrenChanged(o);
  if (SceneObject* o = newParent.get()) rt.SendChildrenChanged(o);
  if (SceneObject* o = self.get()) rt.SendParentChanged(o);
}

}  // namespace engine

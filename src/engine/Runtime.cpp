/*
 * Creates, activates, updates and frees the objects of a run. NewObject and OnComponentAttached
 * put objects and components into the lists, and RefreshActive turns activity changes into Awake,
 * OnEnable and OnDisable and queues Start. Frame then drives starts, fixed steps, updates, hooks,
 * tasks and tweens in a fixed order. Removal has two steps: Destroy marks and queues, and
 * ProcessDestroys later sends the closing hooks and frees the memory. The component lists hold raw
 * pointers whose positions the components remember, so leaving a list writes a null and compaction
 * renumbers the rest afterwards.
 */
#include "engine/Runtime.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Tween.h"

namespace engine {
namespace {

// Runs one hook and turns a throw into a log line, so a failing component stops neither the loop
// that called it nor the hooks of the others.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + c->TypeName() + " on '" + c->gameObject()->name +
               "' threw: " + e.what());
  } catch (...) {
    // Reached by throws outside std::exception, such as an int, which carry no text to log.
    Log::Error(std::string(hook) + " of " + c->TypeName() + " threw");
  }
}

// Holds activation back while a tree is assembled (scene builders, Instantiate) so that Awake sees
// the whole tree.
struct ActivationHold {
  // A counter rather than a flag, so holds nest: Instantiate inside a scene builder goes from 1 to
  // 2 and back to 1, and activation stays held until the builder's own hold ends. The destructor
  // also releases it when a builder throws.
  int& depth;
  explicit ActivationHold(int& d) : depth(d) { ++depth; }
  ~ActivationHold() { --depth; }
};

class MapRemap final : public Remap {
 public:
  // Keeps a reference, so the map must outlive the remap; both Instantiate overloads hold the two
  // in one function.
  explicit MapRemap(const std::map<Object*, Object*>& m) : map_(m) {}

 protected:
  Object* Find(Object* original) const override {
    auto it = map_.find(original);
    // Null means that the original was not part of the copied tree.
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  const std::map<Object*, Object*>& map_;
};

}  // namespace

Runtime::Runtime(uint64_t seed)
    : random(seed),
      tasks_(*this),
      tweens_(std::make_unique<TweenManager>(*this)),
      prefs_(std::make_unique<PreferenceStore>()),
      activeScene_(std::make_unique<Scene>()),
      persistentScene_(std::make_unique<Scene>()) {
  activeScene_->name_ = "Untitled";
  persistentScene_->name_ = "DontDestroyOnLoad";
}

Runtime::~Runtime() {
  // Coroutine frames and tweens may refer to objects, so they go first.
  for (auto& o : objects_)
    for (auto& c : o->components_) c->StopAllTasks();
  // Reset by hand because members would otherwise go in reverse order of declaration, which frees
  // the objects before the tweens. Nothing here sends OnDisable or OnDestroy; the objects are
  // simply freed.
  tweens_.reset();
  content_.reset();  // pending completions would reach objects
  objects_.clear();
  templates_.clear();
  extensions_.clear();
}

ContentLoader& Runtime::content() {
  if (!content_) {
    // contentPath is read once, on the first call; changing it later does not rebuild the loader.
    // The pump hook is added in the same branch and so exists once.
    content_ = std::make_unique<ContentLoader>(application.contentPath);
    AddHook(HookSlot::Content, [this] { content_->Pump(); });
  }
  return *content_;
}

// ---- scenes ----------------------------------------------------------------------------------------

void Runtime::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  // Registering an index again replaces its name and builder.
  builders_[buildIndex] = {std::move(name), std::move(builder)};
}

void Runtime::LoadScene(int buildIndex) {
  // Checked with count, since operator[] would insert an empty entry for an unknown index and
  // raise sceneCount.
  if (!builders_.count(buildIndex)) {
    Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // During a frame only the index is kept, so the last request wins: asking for 2 and then 5 loads
  // just 5.
  if (inFrame_)
    pendingScene_ = buildIndex;
  else
    DoLoadScene(buildIndex);
}

void Runtime::DoLoadScene(int buildIndex) {
  for (SceneObject* root : RootObjects())
    if (root->scene_ != persistentScene_.get()) Destroy(root);
  // Run before activeScene_ is replaced, because objects point to their Scene without owning it,
  // and before firstNew is taken, because the sweep shifts positions in objects_.
  ProcessDestroys();
  auto scene = std::make_unique<Scene>();
  scene->name_ = builders_[buildIndex].first;
  scene->buildIndex_ = buildIndex;
  activeScene_ = std::move(scene);
  size_t firstNew = objects_.size();
  {
    ActivationHold hold(activationHold_);
    // If the builder throws, whatever it had made stays and is activated below.
    try {
      builders_[buildIndex].second(*this);
    } catch (const std::exception& e) {
      Log::Error("LoadScene: building scene " + activeScene_->name_ + " threw: " + e.what());
    }
  }
  // The roots are collected before any is activated, since Awake may create more objects. Handles
  // are used because hooks run between one root and the next, and a root that was given a parent
  // meanwhile is left to that parent's activation.
  std::vector<Handle<SceneObject>> built;
  for (size_t i = firstNew; i < objects_.size(); ++i)
    if (!objects_[i]->transform_.parent_) built.emplace_back(objects_[i].get());
  for (auto& h : built)
    if (SceneObject* root = h.get(); root && !root->transform_.parent_) RefreshActive(root, true);
}

// ---- objects ---------------------------------------------------------------------------------------

SceneObject* Runtime::NewObject(std::string name, bool isTemplate, Transform* parent) {
  std::unique_ptr<SceneObject> o(new SceneObject(this, std::move(name)));
  SceneObject* raw = o.get();
  raw->isTemplate_ = isTemplate;
  // Counts from 1 and is shared by templates and scene objects.
  raw->creationOrder_ = ++objectsMade_;
  // A child takes its parent's scene, so something created under a surviving object survives too.
  raw->scene_ = isTemplate ? nullptr : (parent ? parent->object_->scene_ : activeScene_.get());
  (isTemplate ? templates_ : objects_).push_back(std::move(o));
  // Linked before RefreshActive and the notice below, so hooks already find the object in its
  // place.
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
  }
  if (!isTemplate) RefreshActive(raw, parent ? parent->object_->activeInHierarchy_ : true);
  // Sent at once, even while activation is held; during Instantiate an active parent hears of the
  // copy before the copy has its components.
  if (parent) SendChildrenChanged(parent->object_);
  return raw;
}

SceneObject* Runtime::CreateObject(std::string name, Transform* parent) {
  bool isTemplate = parent && parent->object_->isTemplate_;
  return NewObject(std::move(name), isTemplate, parent);
}

SceneObject* Runtime::CreateTemplate(std::string name) { return NewObject(std::move(name), true, nullptr); }

void Runtime::OnComponentAttached(Component* c) {
  SceneObject* o = c->object_;
  if (o->isTemplate_) return;  // templates are never updated
  if (o->destroyed_) {         // added by a later OnDestroy of the same pass: it goes with its object
    c->destroyPending_ = true;
    return;
  }
  // Appending keeps update order equal to attach order, and slot_ lets removal null the entry
  // without a search.
  c->slot_ = static_cast<int>(components_.size());
  components_.push_back(c);
  // Passes that this exact type has been seen not to use are skipped from the start. With
  // unusedPasses_ at 5 (binary 101), the component joins pass 1 only.
  if (auto known = unusedPassesByType_.find(typeid(*c)); known != unusedPassesByType_.end())
    c->unusedPasses_ |= known->second;
  for (int pass = 0; pass < Component::kPassCount; ++pass)
    if (!(c->unusedPasses_ & (1u << pass))) {
      c->passSlots_[pass] = static_cast<int>(passes_[pass].size());
      passes_[pass].push_back(c);
    }
  // On an inactive object Awake waits until RefreshActive first finds the object active.
  if (!o->activeInHierarchy_) return;
  c->awoken_ = true;
  Guarded(c, "Awake", [&] { c->Awake(); });
  // Every condition is tested after Awake, which may have disabled or destroyed the component,
  // deactivated the object or already caused OnEnable.
  if (c->enabled_ && !c->enableSent_ && o->activeInHierarchy_ && !c->destroyPending_) SendEnable(c);
}

void Runtime::SendParentChanged(SceneObject* o) {
  // Indexed rather than iterated, because a hook may add components and reallocate the list. The
  // loop ends as soon as a hook deactivates the object.
  for (size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i)
    if (Component* c = o->components_[i].get(); c->awoken_ && !c->destroyPending_)
      Guarded(c, "OnTransformParentChanged", [&] { c->OnTransformParentChanged(); });
}

void Runtime::SendChildrenChanged(SceneObject* o) {
  for (size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i)
    if (Component* c = o->components_[i].get(); c->awoken_ && !c->destroyPending_)
      Guarded(c, "OnTransformChildrenChanged", [&] { c->OnTransformChildrenChanged(); });
}

void Runtime::SendEnable(Component* c) {
  // Set before the hook runs, so a change of activation inside OnEnable sees it as sent and does
  // not send it twice.
  c->enableSent_ = true;
  Guarded(c, "OnEnable", [&] { c->OnEnable(); });
  if (!c->started_) QueueStart(c);
}

void Runtime::SendDisable(Component* c) {
  c->enableSent_ = false;
  Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void Runtime::QueueStart(Component* c) {
  if (c->startQueued_) return;
  c->startQueued_ = true;
  startQueue_.emplace_back(c);
}

// Each round takes the whole queue. After 64 rounds, whatever is still queued waits for the next
// call, so Starts that keep adding components cannot hang the frame.
void Runtime::RunStarts() {
  // A Start may add components; they start in this pass too, before any update sees them.
  for (int guard = 0; !startQueue_.empty() && guard < 64; ++guard) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& h : queue) {
      Component* c = h.get();
      if (!c) continue;
      // Cleared before the test below, so a component that is inactive now can be queued again by
      // its next OnEnable.
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      // Set before the call: a Start that throws is not repeated.
      c->started_ = true;
      Guarded(c, "Start", [&] { c->Start(); });
    }
  }
}

void Runtime::RefreshActive(SceneObject* o, bool parentActive) {
  // A held tree counts as inactive, so objects made under a hold get no Awake until RefreshActive
  // runs again after the hold ends.
  bool now = parentActive && o->activeSelf_ && !o->isTemplate_ && activationHold_ == 0;
  // With no change here, the children's states cannot change through this object either, so the
  // subtree is not walked.
  if (now == o->activeInHierarchy_) return;
  o->activeInHierarchy_ = now;
  // Hooks may add components or change activation again; re-check on every step.
  for (size_t i = 0; i < o->components_.size() && o->activeInHierarchy_ == now; ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyPending_) continue;
    if (now) {
      if (!c->awoken_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [&] { c->Awake(); });
      }
      if (o->activeInHierarchy_ && c->enabled_ && !c->enableSent_) SendEnable(c);
    } else {
      // OnDisable goes only to components that got OnEnable, while tasks are stopped on disabled
      // ones as well.
      if (c->enableSent_) SendDisable(c);
      c->StopAllTasks();
    }
  }
  // Copied because hooks run in the recursion may add or move children.
  auto children = o->transform_.children_;
  // Passes the current state rather than now: if an Awake above switched this object off again,
  // the children must not be activated.
  for (Transform* child : children) RefreshActive(child->object_, o->activeInHierarchy_);
}

// Copies an object, its components and then its children, recording each original with its copy in
// map. The caller must hold activation, or NewObject would activate each part before its
// components and fields are in place.
SceneObject* Runtime::CopyTree(const SceneObject& src, Transform* parent, std::map<Object*, Object*>& map) {
  SceneObject* copy = NewObject(src.name, false, parent);
  copy->tag = src.tag;
  copy->layer = src.layer;
  copy->activeSelf_ = src.activeSelf_;
  copy->transform_.localPosition_ = src.transform_.localPosition_;
  copy->transform_.localRotation_ = src.transform_.localRotation_;
  copy->transform_.localScale_ = src.transform_.localScale_;
  // The local pose was written straight into the fields, so the transform has to be told that it
  // changed.
  copy->transform_.MarkDirty();
  map[const_cast<SceneObject*>(&src)] = copy;
  for (auto& c : src.components_) {
    if (c->destroyPending_) continue;
    if (!c->cloner_) {
      Log::Error("Instantiate: " + c->TypeName() + " on '" + src.name + "' cannot be copied and is left out");
      continue;
    }
    std::unique_ptr<Component> clone = c->cloner_(*c);
    Component* raw = clone.get();
    map[c.get()] = raw;
    // The cloner is passed on so that a copy can itself be instantiated.
    copy->Attach(std::move(clone), c->cloner_);
  }
  for (Transform* child : src.transform_.children_)
    if (!child->object_->destroyPending_) CopyTree(*child->object_, &copy->transform_, map);
  return copy;
}

SceneObject* Runtime::Instantiate(const SceneObject& source, Transform* parent) {
  if (parent && parent->object_->isTemplate_) {
    Log::Error("Instantiate: a copy cannot be placed inside a template");
    parent = nullptr;
  }
  std::map<Object*, Object*> map;
  SceneObject* copy;
  {
    ActivationHold hold(activationHold_);
    copy = CopyTree(source, parent, map);
    // Only the root is renamed: "Door" becomes "Door(Clone)" and its children keep their names.
    copy->name = source.name + "(Clone)";
    MapRemap remap(map);
    // Done after the whole tree is copied, so a handle to a part copied later also finds its copy.
    // The map is ordered by address, so OnRemap must not rely on tree order.
    for (auto& [original, clone] : map)
      if (auto* c = dynamic_cast<Component*>(clone)) Guarded(c, "OnRemap", [&] { c->OnRemap(remap); });
  }
  // The hold has ended, so this sends Awake and OnEnable to the finished tree. Inside a scene
  // builder the outer hold still applies, and DoLoadScene activates the tree later.
  RefreshActive(copy, parent ? parent->object_->activeInHierarchy_ : true);
  return copy;
}

SceneObject* Runtime::Instantiate(const SceneObject& source, const Vector3& position,
                                  const Quaternion& rotation, Transform* parent) {
  // Placed before activation so that Awake and OnEnable see the final pose.
  if (parent && parent->object_->isTemplate_) parent = nullptr;
  std::map<Object*, Object*> map;
  SceneObject* copy;
  {
    ActivationHold hold(activationHold_);
    copy = CopyTree(source, parent, map);
    copy->name = source.name + "(Clone)";
    // Replaces only the root's position and rotation; its scale and the descendants' local poses
    // stay as copied.
    copy->transform_.SetPosition(position);
    copy->transform_.SetRotation(rotation);
    MapRemap remap(map);
    for (auto& [original, clone] : map)
      if (auto* c = dynamic_cast<Component*>(clone)) Guarded(c, "OnRemap", [&] { c->OnRemap(remap); });
  }
  RefreshActive(copy, parent ? parent->object_->activeInHierarchy_ : true);
  return copy;
}

void Runtime::Destroy(SceneObject* object) {
  if (!object || object->destroyPending_) return;
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Marks objects only. Their components get the flag in DestroyNow, so they keep receiving
    // updates until the queue is processed, while Find and RootObjects skip the object at once.
    o->destroyPending_ = true;
    for (Transform* c : o->transform_.children_) stack.push_back(c->object_);
  }
  destroyQueue_.emplace_back(object);
}

void Runtime::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  // Unlike destroying an object, this takes the component out of the update passes immediately,
  // since RunPass tests this flag.
  component->destroyPending_ = true;
  componentDestroyQueue_.emplace_back(component);
}

void Runtime::DontDestroyOnLoad(SceneObject* object) {
  if (!object || object->isTemplate_) return;
  // Starts from the root because DoLoadScene looks only at the scene of roots.
  SceneObject* root = object->transform_.root()->object_;
  std::vector<Transform*> stack{&root->transform_};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->object_->scene_ = persistentScene_.get();
    for (Transform* c : t->children_) stack.push_back(c);
  }
}

std::vector<SceneObject*> Runtime::RootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->destroyPending_) out.push_back(o.get());
  return out;
}

SceneObject* Runtime::Find(const std::string& name) const {
  // The first match in creation order wins when names repeat.
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyPending_ && o->name == name) return o.get();
  return nullptr;
}

void Runtime::DestroyNow(SceneObject* root) {
  // Parts destroyed earlier in this pass are still linked until the sweep; they are not visited again.
  std::vector<SceneObject*> tree;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->destroyPending_ = o->destroyed_ = true;
    tree.push_back(o);
    dying_.push_back(o);
    for (Transform* c : o->transform_.children_)
      if (!c->object_->destroyed_) stack.push_back(c->object_);
  }
  // Disabling is a full walk of its own, so every OnDisable of the tree is sent before its first
  // OnDestroy.
  for (SceneObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->destroyPending_ = true;
      if (c->enableSent_) SendDisable(c);
      c->StopAllTasks();
    }
  for (SceneObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
      c->StopAllTasks();  // OnDestroy may have started one
      // Nulled rather than erased, so the positions held by other components stay right until
      // ProcessDestroys renumbers them.
      if (c->slot_ >= 0) components_[c->slot_] = nullptr;
      c->slot_ = -1;
      LeavePasses(c);
    }
  componentsDirty_ = true;
}

// Frees every object destroyed in this pass at once: unlinking each from its parent and erasing each
// from the object list one by one would make destroying many objects quadratic.
void Runtime::SweepDestroyed() {
  if (dying_.empty()) return;
  std::vector<Transform*> parents;
  std::vector<SceneObject*> orphans;
  bool anyTemplate = false, anyObject = false;
  for (SceneObject* o : dying_) {
    (o->isTemplate_ ? anyTemplate : anyObject) = true;
    if (Transform* p = o->transform_.parent_; p && !p->object_->destroyed_) parents.push_back(p);
    // Put under it by a later OnDestroy of this pass: it is destroyed in the next pass, as a root.
    for (Transform* c : o->transform_.children_)
      if (!c->object_->destroyed_) {
        c->parent_ = nullptr;
        orphans.push_back(c->object_);
      }
  }
  // A parent appears once per lost child. Ten children gone from one parent become one entry, so
  // its list is filtered once and it gets one notice.
  std::sort(parents.begin(), parents.end());
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  for (Transform* p : parents)
    std::erase_if(p->children_, [](Transform* c) { return c->object_->destroyed_; });
  dying_.clear();
  auto gone = [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; };
  if (anyObject) std::erase_if(objects_, gone);
  if (anyTemplate) std::erase_if(templates_, gone);
  // Handles are made for all parents before the first notice, as a hook may do anything to the
  // parents still waiting.
  std::vector<Handle<SceneObject>> told(parents.size());
  for (size_t i = 0; i < parents.size(); ++i) told[i] = parents[i]->object_;
  for (const Handle<SceneObject>& h : told)
    if (SceneObject* p = h.get(); p && !p->destroyPending_) SendChildrenChanged(p);
  for (SceneObject* o : orphans) {
    o->destroyPending_ = false;  // so Destroy queues it
    Destroy(o);
  }
}

void Runtime::ProcessDestroys() {
  // Destroying can make more destroys (OnDestroy), so loop until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Moved out because the hooks below may queue more; those entries are taken by the next turn
    // of the outer loop.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (const Handle<Component>& h : comps) {
      Component* c = h.get();
      if (!c) continue;  // went with an object destroyed earlier in this loop
      SceneObject* o = c->object_;
      if (o->destroyPending_) continue;  // goes with its object
      if (c->enableSent_) SendDisable(c);
      c->StopAllTasks();
      if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
      c->StopAllTasks();
      if (c->slot_ >= 0) components_[c->slot_] = nullptr;
      LeavePasses(c);
      componentsDirty_ = true;
      auto& list = o->components_;
      // Looked up only now, since OnDisable and OnDestroy may have changed the list. Erasing it
      // frees the component.
      list.erase(std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }));
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    // A child queued before or after its parent may already have gone with it; it is still
    // allocated until the sweep, so the handle alone would not tell.
    for (const Handle<SceneObject>& h : objs)
      if (SceneObject* o = h.get(); o && !o->destroyed_) DestroyNow(o);
    SweepDestroyed();
  }
  // Renumbering waits until all rounds are done, so many removals cost one walk.
  if (componentsDirty_) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = static_cast<int>(i);
    componentsDirty_ = false;
  }
  for (int pass = 0; pass < Component::kPassCount; ++pass) CompactPass(pass);
}

// ---- frame loop ------------------------------------------------------------------------------------

template <class F>
void Runtime::ForEachLiveComponent(F&& f) {
  size_t n = components_.size();  // components added during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->enabled_ && !c->destroyPending_ && c->object_->activeInHierarchy_) f(c);
  }
}

// Same rules as ForEachLiveComponent, over the pass's own list. A component whose base hook ran
// leaves the list: it has no override, so later frames do not visit it at all.
void Runtime::RunPass(int pass, const char* hook, void (Component::*call)()) {
  std::vector<Component*>& list = passes_[pass];
  const unsigned bit = 1u << pass;
  size_t n = list.size();  // components added during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];  // indexed each time: a hook may add components and grow the list
    if (!c || !c->started_ || !c->enabled_ || c->destroyPending_ || !c->object_->activeInHierarchy_) continue;
    // The component is still alive after the hook, because destroys and scene loads asked for
    // during a frame are deferred.
    Guarded(c, hook, [&] { (c->*call)(); });
    if (c->unusedPasses_ & bit) {
      list[i] = nullptr;
      c->passSlots_[pass] = -1;
      passDirty_[pass] = true;
      // Also nulls later entries of the same type in this list, which the null test above then
      // steps over.
      LearnUnusedPass(*c, pass);
    }
  }
  // Only after the loop, since compacting during it would move components past the index.
  CompactPass(pass);
}

// What one component of a type showed holds for its whole type: the others leave the pass too, those
// on objects that were never active among them (they would otherwise be stepped over every frame).
void Runtime::LearnUnusedPass(const Component& c, int pass) {
  const unsigned bit = 1u << pass;
  // Keyed by the exact dynamic type: a derived class may override the hook, so it is judged on its
  // own.
  unsigned& known = unusedPassesByType_[typeid(c)];
  if (known & bit) return;
  known |= bit;
  for (Component*& other : passes_[pass])
    if (other && typeid(*other) == typeid(c)) {
      other->unusedPasses_ |= bit;
      other->passSlots_[pass] = -1;
      other = nullptr;
    }
}

void Runtime::LeavePasses(Component* c) {
  for (int pass = 0; pass < Component::kPassCount; ++pass)
    if (int& slot = c->passSlots_[pass]; slot >= 0) {
      passes_[pass][slot] = nullptr;
      slot = -1;
      passDirty_[pass] = true;
    }
}

void Runtime::CompactPass(int pass) {
  if (!passDirty_[pass]) return;
  std::vector<Component*>& list = passes_[pass];
  // Keeps the order: [A, null, B] becomes [A, B], and B's slot goes from 2 to 1.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  for (size_t i = 0; i < list.size(); ++i) list[i]->passSlots_[pass] = static_cast<int>(i);
  passDirty_[pass] = false;
}

FramePhase PhaseOf(HookSlot slot) {
  // A new slot needs its own case; without one its hooks would run in the Events phase.
  switch (slot) {
    case HookSlot::Input:
    case HookSlot::Clocks:
    case HookSlot::Content:
    case HookSlot::Localization: return FramePhase::Events;
    case HookSlot::Physics: return FramePhase::AfterFixedStep;
    case HookSlot::Navigation:
    case HookSlot::Animation: return FramePhase::AfterUpdate;
    case HookSlot::Layout:
    case HookSlot::Audio:
    case HookSlot::Draw: return FramePhase::Render;
  }
  return FramePhase::Events;
}

int Runtime::AddHook(HookSlot slot, std::function<void()> hook) {
  int id = nextHookId_++;
  // The map sorts by slot and then by id, and ids only grow. A Layout hook added after a Draw hook
  // still runs first, while two Draw hooks keep the order in which they were added.
  hooks_[{slot, id}] = std::move(hook);
  hookSlots_[id] = slot;
  return id;
}

void Runtime::RemoveHook(int id) {
  auto it = hookSlots_.find(id);
  if (it == hookSlots_.end()) return;
  hooks_.erase({it->second, id});
  hookSlots_.erase(it);
}

void Runtime::RunHooks(FramePhase phase) {
  // The keys are copied first, so hooks may add or remove hooks without disturbing this loop; an
  // added one waits for the next run of the phase.
  std::vector<std::pair<HookSlot, int>> keys;
  for (auto& [key, hook] : hooks_)
    if (PhaseOf(key.first) == phase) keys.push_back(key);
  for (const auto& key : keys) {
    auto it = hooks_.find(key);
    if (it == hooks_.end()) continue;  // removed by an earlier hook
    try {
      it->second();
    } catch (const std::exception& e) {
      Log::Error(std::string("Frame hook threw: ") + e.what());
    }
  }
}

void Runtime::Frame(float unscaledDeltaTime) {
  inFrame_ = true;
  ++time.frameCount;
  float dt = std::max(0.0f, unscaledDeltaTime);
  time.unscaledDeltaTime = dt;
  time.unscaledTime += dt;
  // The cap applies before the scale: with dt 0.5, a maximum of 0.1 and a scale of 2, deltaTime is
  // 0.2 while unscaledDeltaTime stays 0.5. A negative scale counts as 0.
  float scaled = std::min(dt, time.maximumDeltaTime) * std::max(0.0f, time.timeScale);
  time.deltaTime = scaled;
  time.time += scaled;

  RunHooks(FramePhase::Events);

  // The remainder carries over: 0.05 scaled seconds at a step of 0.02 give two steps and leave
  // 0.01 for the next frame.
  fixedAccumulator_ += scaled;
  RunStarts();
  // The small tolerance keeps rounding from delaying a step that is due. A fixedDeltaTime of zero
  // or less runs no steps instead of looping forever.
  while (time.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-7 >= time.fixedDeltaTime) {
    fixedAccumulator_ -= time.fixedDeltaTime;
    time.fixedTime += time.fixedDeltaTime;
    time.inFixedStep = true;
    // Code in a fixed step reads the step length as deltaTime; the frame's own value is put back
    // afterwards.
    time.deltaTime = time.fixedDeltaTime;
    RunPass(Component::kFixedPass, "FixedUpdate", &Component::FixedUpdate);
    RunHooks(FramePhase::AfterFixedStep);
    time.inFixedStep = false;
    time.deltaTime = scaled;
  }

  // Run again so that components made by hooks or fixed steps get Start before their first Update.
  RunStarts();
  RunPass(Component::kUpdatePass, "Update", &Component::Update);
  RunHooks(FramePhase::AfterUpdate);
  tasks_.RunFramePhase();
  tweens_->Update();
  RunPass(Component::kLatePass, "LateUpdate", &Component::LateUpdate);
  RunHooks(FramePhase::Render);
  tasks_.RunEndOfFramePhase();
  ProcessDestroys();
  inFrame_ = false;
  if (pendingScene_ >= 0) {
    // Cleared before loading, so the request is served once. inFrame_ is already false here, so a
    // LoadScene called while the scene is built runs at once.
    int index = std::exchange(pendingScene_, -1);
    DoLoadScene(index);
  }
}

void Runtime::SendApplicationPause(bool paused) {
  // Components that have not had their Start yet are passed over.
  ForEachLiveComponent(
      [&](Component* c) { Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); }); });
}

void Runtime::SendApplicationQuit() {
  if (quitSent_) return;
  quitSent_ = true;
  ForEachLiveComponent(
      [](Component* c) { Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
}

void DestroyChildren(Transform& parent) {
  auto children = parent.children();
  // The parent stays; each child takes its own descendants along, since Destroy marks the whole
  // subtree.
  for (Transform* c : children) parent.gameObject()->runtime().Destroy(c->gameObject());
}

}  // namespace engine

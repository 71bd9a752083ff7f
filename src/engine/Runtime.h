// The runtime of one game: scenes and objects, the frame loop and its time, frame tasks, tweens,
// the random generator and the application facts. Everything here runs on the main thread.
//
// One frame (Frame(dt)), in order:
//   event hooks: back-end events, run-driven clocks, content completions, the localisation timeout
//   fixed steps of fixedDeltaTime scaled seconds: FixedUpdate, then the fixed-step hooks (triggers)
//   Update, then the after-update hooks (navigation, then animation)
//   frame tasks waiting for the next frame, for time, for a condition or for another task
//   tweens
//   LateUpdate
//   render hooks: the UI layout pass, audio, then the back end draws
//   frame tasks waiting for the end of the frame
//   deferred destroys, then a requested scene load
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Application.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/TaskScheduler.h"
#include "engine/Time.h"

namespace engine {

class TweenManager;
class PreferenceStore;
class ContentLoader;

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

 private:
  friend class Runtime;
  std::string name_;
  int buildIndex_ = -1;
};

enum class FramePhase { Events, AfterFixedStep, AfterUpdate, Render };

// The place of each subsystem's frame hook: the phase it runs in and its turn inside that phase, the
// same whichever subsystem starts first and whichever back end runs. Hooks of one slot run in the
// order they were added.
enum class HookSlot {
  // Events: what happened since the last frame comes in before anything reacts to it.
  Input,         // back-end events: pointer and keys, pause and resume, quit
  Clocks,        // clocks that follow the run's time (outside services in a headless run)
  Content,       // content-loader completions
  Localization,  // the start-up timeout, after this frame's completions had their chance
  // After each fixed step.
  Physics,  // trigger enter, stay and exit
  // After Update.
  Navigation,  // agents move
  Animation,   // controllers evaluate, seeing where the agents went
  // Render: the UI is laid out before anything reads it; drawing comes last.
  Layout,  // the UI layout pass over changed canvases
  Audio,   // sources follow their objects, finished voices end
  Draw,    // the back end draws the scene and the UI
};
FramePhase PhaseOf(HookSlot slot);

class Runtime {
 public:
  using SceneBuilder = std::function<void(Runtime&)>;

  explicit Runtime(uint64_t seed = 0);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Time time;
  Random random;
  Application application;
  TaskScheduler& tasks() { return tasks_; }
  TweenManager& tweens() { return *tweens_; }
  // The preference store of the run; the program loads it from the data folder at start.
  PreferenceStore& prefs() { return *prefs_; }
  // The packaged-content loader, made on first use over application.contentPath (the repository's
  // content folder when that is empty); its completions are delivered in the event phase.
  ContentLoader& content();

  // Scenes.
  void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  // Takes effect at the end of the current frame (immediately when no frame is running): every
  // object of the current scene is destroyed except those marked to survive, then the builder runs.
  // An unknown index logs an error and changes nothing.
  void LoadScene(int buildIndex);
  Scene* activeScene() { return activeScene_.get(); }
  int sceneCount() const { return static_cast<int>(builders_.size()); }

  // Objects. A new object goes into the active scene, or under `parent` (into the parent's place:
  // a child of a template is part of the template).
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  // A template is an object tree that lives in no scene: never active, never updated.
  SceneObject* CreateTemplate(std::string name);
  // Deep copy of `source` (a template or a scene object) into the active scene; handles inside the
  // copied tree are remapped to the copies.
  SceneObject* Instantiate(const SceneObject& source, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& source, const Vector3& position, const Quaternion& rotation,
                           Transform* parent = nullptr);
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Survival is per tree: marking a child marks its root, so a scene load never splits a tree.
  void DontDestroyOnLoad(SceneObject* object);

  // Root objects of scenes (surviving ones included), in creation order.
  std::vector<SceneObject*> RootObjects() const;
  SceneObject* Find(const std::string& name) const;  // active objects only: what is in play
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (SceneObject* root : RootObjects())
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  int ObjectCount() const { return static_cast<int>(objects_.size()); }
  // How many components the FixedUpdate, Update and LateUpdate passes step through each frame.
  struct PassLengths {
    int fixedUpdate = 0, update = 0, lateUpdate = 0;
  };
  PassLengths passLengths() const {
    return {static_cast<int>(passes_[0].size()), static_cast<int>(passes_[1].size()),
            static_cast<int>(passes_[2].size())};
  }

  // The frame loop.
  void Frame(float unscaledDeltaTime);
  bool inFrame() const { return inFrame_; }
  // Returns an id for RemoveHook. A hook added or removed while its phase runs takes effect from the
  // next time the phase runs.
  int AddHook(HookSlot slot, std::function<void()> hook);
  void RemoveHook(int id);

  // Subsystems that keep state per runtime (pools, collision world, ...) live here: one instance of
  // each type, made on first use with a Runtime& constructor, destroyed after every object.
  template <class T>
  T& Extension() {
    auto& slot = extensions_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

  // Application notices, sent to every active and enabled component.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  SceneObject* NewObject(std::string name, bool isTemplate, Transform* parent);
  void OnComponentAttached(Component* c);
  void Activate(SceneObject* root);    // hierarchy became active
  void Deactivate(SceneObject* root);  // hierarchy became inactive
  void RefreshActive(SceneObject* o, bool parentActive);
  void SendParentChanged(SceneObject* o);
  void SendChildrenChanged(SceneObject* o);
  void SendEnable(Component* c);
  void SendDisable(Component* c);
  void QueueStart(Component* c);
  void RunStarts();
  template <class F>
  void ForEachLiveComponent(F&& f);
  void RunPass(int pass, const char* hook, void (Component::*call)());
  void LearnUnusedPass(const Component& c, int pass);
  void LeavePasses(Component* c);
  void CompactPass(int pass);
  void ProcessDestroys();
  void DestroyNow(SceneObject* o);
  void SweepDestroyed();
  void DoLoadScene(int buildIndex);
  void RunHooks(FramePhase phase);
  SceneObject* CopyTree(const SceneObject& src, Transform* parent, std::map<Object*, Object*>& map);

  std::map<std::type_index, std::shared_ptr<void>> extensions_;  // destroyed after the objects
  TaskScheduler tasks_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<ContentLoader> content_;
  std::map<int, std::pair<std::string, SceneBuilder>> builders_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;  // objects that survive scene loads
  std::vector<std::unique_ptr<SceneObject>> objects_;    // every scene object, creation order
  std::vector<std::unique_ptr<SceneObject>> templates_;
  std::vector<Component*> components_;                   // update order; null slots are compacted
  // Per pass (FixedUpdate, Update, LateUpdate): the components of components_, in its order, whose
  // hook is not yet known to be the base one. Null slots are compacted after the pass.
  std::vector<Component*> passes_[Component::kPassCount];
  bool passDirty_[Component::kPassCount] = {};
  // Per component type, the passes whose base hook it was seen to run: new ones start without them.
  std::map<std::type_index, unsigned> unusedPassesByType_;
  std::vector<Handle<Component>> startQueue_;
  // Handles: an OnDestroy may destroy what another queued entry is part of.
  std::vector<Handle<SceneObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  std::vector<SceneObject*> dying_;  // OnDestroy sent in this pass; SweepDestroyed frees them together
  std::map<std::pair<HookSlot, int>, std::function<void()>> hooks_;  // by slot, then by id
  std::map<int, HookSlot> hookSlots_;
  int nextHookId_ = 1;
  uint64_t objectsMade_ = 0;
  int pendingScene_ = -1;
  bool inFrame_ = false;
  int activationHold_ = 0;
  bool quitSent_ = false;
  double fixedAccumulator_ = 0;
  bool componentsDirty_ = false;
};

// Destroys every child of `parent` at the end of the frame.
void DestroyChildren(Transform& parent);

}  // namespace engine

// A scene component that is the one instance of its class, reached through Instance().
//
// Creation (Awake): the first component of the type registers itself; a later one destroys its whole
// scene object. With keepAcrossScenes the object survives scene loads. Destruction clears the
// registration. Instance() on the main thread finds a registered, then any loaded (inactive too)
// component, and otherwise creates a scene object named after the type; from another thread it only
// returns what is registered (possibly null) and never creates scene objects.
// Derived classes that override Awake or OnDestroy call these first.
#pragma once

#include <atomic>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "services/ServiceRuntime.h"

namespace Vemko::Utilities {

template <class T>
class SingletonComponent : public engine::Component {
 public:
  bool keepAcrossScenes = false;

  static T* Instance() {
    if (T* t = Registered()) return t;
    if (!ServiceRuntime::OnMainThread()) return static_cast<T*>(raw_.load());
    engine::Runtime* rt = ServiceRuntime::Get();
    if (T* found = rt->FindObjectOfType<T>(true)) {
      Register(found);
      return found;
    }
    engine::SceneObject* o = rt->CreateObject(ShortTypeName(typeid(T)));
    T* made = o->AddComponent<T>();
    Register(made);  // Awake has run already unless activation is held (scene building)
    return made;
  }
  static bool Exists() { return Registered() != nullptr; }

  // A runtime torn down without hooks still runs destructors; the cross-thread copy must not dangle.
  ~SingletonComponent() override {
    SingletonComponent* self = this;
    raw_.compare_exchange_strong(self, nullptr);
  }

 protected:
  void Awake() override {
    T* self = static_cast<T*>(this);
    T* current = Registered();
    if (!current) {
      Register(self);
    } else if (current != self) {
      runtime().Destroy(gameObject());
      return;
    }
    if (keepAcrossScenes) runtime().DontDestroyOnLoad(gameObject());
  }
  void OnDestroy() override {
    if (Registered() == static_cast<T*>(this)) {
      instance_.Reset();
      raw_ = nullptr;
    }
  }
  // Whether Awake decided this component is the registered one (false for a duplicate).
  bool IsTheInstance() const { return Registered() == static_cast<const T*>(this); }

 private:
  static T* Registered() {
    if (!ServiceRuntime::OnMainThread()) return static_cast<T*>(raw_.load());
    T* t = instance_.get();
    if (!t) raw_ = nullptr;
    return t;
  }
  static void Register(T* t) {
    instance_ = engine::Handle<T>(t);
    raw_ = t;
  }
  static inline engine::Handle<T> instance_;
  static inline std::atomic<SingletonComponent*> raw_{nullptr};
};

}  // namespace Vemko::Utilities

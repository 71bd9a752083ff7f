// The game's managers: one component per class, reached through ins(). The first one created
// registers itself (and, with isDontDestroy, survives scene loads); a later one destroys its own
// scene object. Unlike the service layer's singleton, ins() never creates anything: it is null until
// the manager's object has woken up, and null again once it is destroyed.
// Derived classes that override Awake or OnDestroy call these first.
#pragma once

#include "engine/Runtime.h"

template <class T>
class SingletonComponent : public engine::Component {
 public:
  bool isDontDestroy = false;

  static T* ins() { return instance_.get(); }
  static bool Exists() { return static_cast<bool>(instance_); }

 protected:
  void Awake() override {
    T* self = static_cast<T*>(this);
    if (T* current = instance_.get(); current && current != self) {
      runtime().Destroy(gameObject());
      return;
    }
    instance_ = self;
    if (isDontDestroy) runtime().DontDestroyOnLoad(gameObject());
  }
  void OnDestroy() override {
    if (instance_.get() == static_cast<T*>(this)) instance_.Reset();
  }

 private:
  static inline engine::Handle<T> instance_;
};

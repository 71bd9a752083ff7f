// Marks its scene object to survive scene loads as soon as it is created.
#pragma once

#include "engine/Runtime.h"

class DontDestroy : public engine::Component {
 protected:
  void Awake() override { runtime().DontDestroyOnLoad(gameObject()); }
};

// Marks the template of a cosmetic effect and says where the player wears it: the top effect holder
// (isTop) or the back one.
#pragma once

#include "engine/Component.h"

class PlayerEffect : public engine::Component {
 public:
  bool isTop = false;
  std::string TypeName() const override { return "PlayerEffect"; }
};

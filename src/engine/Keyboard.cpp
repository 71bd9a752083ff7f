/*
 * Keeps held key codes in a duplicate-free list, so one Release undoes any number of Presses.
 */
#include "engine/Keyboard.h"

#include <algorithm>

namespace engine {

void Keyboard::Press(int key) {
  if (!IsHeld(key)) held_.push_back(key);
}

void Keyboard::Release(int key) { std::erase(held_, key); }

bool Keyboard::IsHeld(int key) const { return std::find(held_.begin(), held_.end(), key) != held_.end(); }

}  // namespace engine

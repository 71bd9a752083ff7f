// Which keys are held down, per runtime (runtime.Extension<Keyboard>()). The back end's KeyDown and
// KeyUp events keep it (AttachBackend); losing the window's focus (Pause) lets every key go, since
// the release of a key held meanwhile never reaches the game.
//
//   const auto& keys = runtime.Extension<engine::Keyboard>();
//   float x = keys.Axis(keycodes::Left, keycodes::Right);
//
// Only keys the back end reports are seen (see keycodes in backend/Backend.h). Main thread only.
#pragma once

#include <vector>

namespace engine {

class Runtime;

class Keyboard {
 public:
  explicit Keyboard(Runtime&) {}

  void Press(int key);
  void Release(int key);
  void ReleaseAll() { held_.clear(); }
  bool IsHeld(int key) const;
  bool AnyHeld() const { return !held_.empty(); }
  // -1 while only `negative` is held, 1 while only `positive` is, else 0.
  float Axis(int negative, int positive) const {
    return static_cast<float>(IsHeld(positive)) - static_cast<float>(IsHeld(negative));
  }

 private:
  std::vector<int> held_;  // a handful at most
};

}  // namespace engine

// The keys held down, as the back end's events leave them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/Keyboard.h"
#include "engine/Runtime.h"
#include "engine/backend/Backend.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;
using T = PlatformEvent::Type;

namespace {
// Sets only the type and the key; the remaining fields of the event keep their defaults.
PlatformEvent Key(T type, int key) { return {.type = type, .key = key}; }
}  // namespace

// Every case gets its own Runtime and HeadlessBackend, so a key left held by one case cannot leak
// into the next. The events enter through the back end, and the result is read from the Keyboard
// extension that belongs to the same Runtime.
TEST(Keyboard, KeyEventsOfTheBackEndKeepWhichKeysAreHeld) {
  struct Case {
    const char* name;
    std::vector<PlatformEvent> events;
    // Must name every key still down at the end, since AnyHeld is compared with whether this list
    // is empty; the list of free keys may be partial.
    std::vector<int> held;
    std::vector<int> free;
  };
  const Case cases[] = {
      {"a press holds the key", {Key(T::KeyDown, keycodes::Left)}, {keycodes::Left}, {keycodes::Right}},
      {"letting go frees it", {Key(T::KeyDown, keycodes::Left), Key(T::KeyUp, keycodes::Left)}, {}, {keycodes::Left}},
      {"a second press of a held key needs one release",
       {Key(T::KeyDown, keycodes::W), Key(T::KeyDown, keycodes::W), Key(T::KeyUp, keycodes::W)},
       {},
       {keycodes::W}},
      {"keys are held independently",
       {Key(T::KeyDown, keycodes::W), Key(T::KeyDown, keycodes::D), Key(T::KeyUp, keycodes::W)},
       {keycodes::D},
       {keycodes::W}},
      {"letting go of a key never pressed changes nothing",
       {Key(T::KeyDown, keycodes::Up), Key(T::KeyUp, keycodes::Down)},
       {keycodes::Up},
       {keycodes::Down}},
      // The window lost focus: the releases of the keys held then go to another window.
      {"a pause lets every key go",
       {Key(T::KeyDown, keycodes::Up), Key(T::KeyDown, keycodes::A), {.type = T::Pause}},
       {},
       {keycodes::Up, keycodes::A}},
      {"pressed again after the pause", {Key(T::KeyDown, keycodes::A), {.type = T::Pause}, {.type = T::Resume},
                                         Key(T::KeyDown, keycodes::S)},
       {keycodes::S},
       {keycodes::A}},
  };
  for (const Case& c : cases) {
    Runtime rt;
    HeadlessBackend backend;
    std::vector<int> forwarded;
    AttachBackend(rt, backend, [&](const PlatformEvent& e) {
      if (e.type == T::KeyDown || e.type == T::KeyUp) forwarded.push_back(e.key);
    });
    int keyEvents = 0;
    for (const PlatformEvent& e : c.events) {
      backend.Inject(e);
      // The sum adds 1 for a key event and 0 for a Pause or Resume, because += binds more loosely
      // than the || to its right.
      keyEvents += e.type == T::KeyDown || e.type == T::KeyUp;
    }
    // All events of a case go in before this single frame, so a press and its release have to be
    // applied in order even with no frame between them.
    rt.Frame(1.0f / 60);
    const Keyboard& keys = rt.Extension<Keyboard>();
    for (int k : c.held) EXPECT_TRUE(keys.IsHeld(k)) << c.name << ": " << k;
    for (int k : c.free) EXPECT_FALSE(keys.IsHeld(k)) << c.name << ": " << k;
    // Catches a held key that neither list names.
    EXPECT_EQ(keys.AnyHeld(), !c.held.empty()) << c.name;
    // The UI still hears every key event (a selected input field reads KeyDown).
    EXPECT_EQ(static_cast<int>(forwarded.size()), keyEvents) << c.name;
  }
}

// Calls Press and Release directly, with no back end and no frame, so the results depend on the
// Keyboard alone.
TEST(Keyboard, AnAxisReadsOneWhileOnlyItsPositiveKeyIsHeld) {
  Runtime rt;
  Keyboard& keys = rt.Extension<Keyboard>();
  EXPECT_EQ(keys.Axis(keycodes::Left, keycodes::Right), 0);
  keys.Press(keycodes::Right);
  EXPECT_EQ(keys.Axis(keycodes::Left, keycodes::Right), 1);
  keys.Press(keycodes::Left);
  EXPECT_EQ(keys.Axis(keycodes::Left, keycodes::Right), 0);  // both held cancel out
  // Left is still down from before, so the axis goes from 0 to -1 rather than staying cancelled.
  keys.Release(keycodes::Right);
  EXPECT_EQ(keys.Axis(keycodes::Left, keycodes::Right), -1);
}

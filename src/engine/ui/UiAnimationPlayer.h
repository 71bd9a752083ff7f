// A small player of named 2D UI animations on tracks, so several can run at once on one tree.
//
// An animation is a set of curves, each keyframing one property of one child element, named by its
// path below the player's object ("" is the object itself, "left/arm" a grandchild):
//   anchoredPosition (x, y), scale (x, y), rotation (degrees about z; replaces the local rotation),
//   alpha, color (r, g, b, a)
// Keys are linear between their times (or stepped); before the first key the first value holds,
// after the last the last. Alpha goes to the element's CanvasGroup when it has one, else to its
// Graphic's colour. An animation lasts until its last key.
//
// UiAnimationSet::FromJson reads animations from a description:
//   {"animations": {"animation2": {"curves": [
//      {"path": "left", "property": "anchoredPosition", "interpolation": "linear",
//       "keys": [{"time": 0, "value": [0, 0]}, {"time": 1.2, "value": [-600, 0]}]}]}}}
// and refuses bad input with a message that names the animation and curve.
//
// UiAnimationPlayer plays them on tracks (applied in track order, a later track wins on the same
// property). SetAnimation(track, name, loop) replaces what the track plays and starts at time 0;
// AddAnimation queues one to start `delay` seconds after the current entry completes (at once on an
// empty track). A looping entry completes at the end of every loop and goes on; a one-shot entry
// completes once and holds its last frame until replaced or cleared. Completion runs the entry's
// onComplete, then the player's `complete` listeners. Time advances in Update by deltaTime x
// timeScale (unscaled time with unscaledTime). Unknown names log a warning and change nothing.
// Deactivation keeps the tracks where they are; the element targets are found again by path when
// they go missing. With playOnEnable set, every enable (activation included) starts that animation on
// track 0 from its first frame, not looping: an appear animation replays each time its popup shows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/UiCommon.h"

namespace engine::ui {

class RectTransform;

enum class UiProperty { AnchoredPosition, Scale, Rotation, Alpha, Color };

struct UiKey {
  float time = 0;
  Vector4 value{0, 0, 0, 0};  // the property's components in order; the rest unused
};

struct UiCurve {
  std::string path;
  UiProperty property = UiProperty::AnchoredPosition;
  bool stepped = false;
  std::vector<UiKey> keys;  // by time
  Vector4 Evaluate(float time) const;
};

struct UiAnimation {
  std::string name;
  std::vector<UiCurve> curves;
  float duration() const;
};

class UiAnimationSet {
 public:
  void Add(UiAnimation animation);
  const UiAnimation* Find(std::string_view name) const;
  std::vector<std::string> names() const;
  // Empty (with the reason in `error`) when the text is not a valid description.
  static std::shared_ptr<UiAnimationSet> FromJson(std::string_view json, std::string* error = nullptr);

 private:
  std::map<std::string, UiAnimation, std::less<>> animations_;
};

struct TrackEntry {
  std::string animation;
  bool loop = false;
  float trackTime = 0;  // seconds since the entry started (counts on past the end)
  float delay = 0;      // queued entries: seconds left before they start
  float timeScale = 1;
  std::function<void()> onComplete;
  float duration() const { return duration_; }
  bool isComplete() const { return completions_ > 0; }

 private:
  friend class UiAnimationPlayer;
  float duration_ = 0;
  int completions_ = 0;
  const UiAnimation* data_ = nullptr;
  std::shared_ptr<const UiAnimationSet> set_;  // keeps data_ alive when the player's set is replaced
};

class UiAnimationPlayer : public Component {
 public:
  std::shared_ptr<const UiAnimationSet> animations;
  float timeScale = 1;
  bool unscaledTime = false;
  std::string playOnEnable;
  Event<int, const std::string&> complete;  // track, animation

  // Null for an unknown name.
  std::shared_ptr<TrackEntry> SetAnimation(int track, const std::string& name, bool loop);
  std::shared_ptr<TrackEntry> AddAnimation(int track, const std::string& name, bool loop, float delay = 0);
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();
  // Advances every track by `seconds` (the player's timeScale applies) and poses the elements.
  void Advance(float seconds);

 protected:
  void OnEnable() override;
  void Update() override;
  // A copy plays on from where the original was, with entries of its own (without their callbacks).
  void OnRemap(const Remap& remap) override;

 private:
  struct Track {
    std::shared_ptr<TrackEntry> current;
    std::vector<std::shared_ptr<TrackEntry>> queue;
  };
  std::shared_ptr<TrackEntry> NewEntry(const std::string& name, bool loop);
  void Apply(const TrackEntry& entry);
  RectTransform* Target(const std::string& path);
  std::map<int, Track> tracks_;
  std::map<std::string, Handle<RectTransform>> targets_;
};

}  // namespace engine::ui

/*
 * Loads named sets of keyframe curves from JSON and plays them on the player's object and objects
 * found by path from it. FromJson checks the data and Add sorts the keys of each curve, which
 * Evaluate and duration rely on. A track has one current entry and a queue: SetAnimation replaces
 * both, AddAnimation lines up behind, and Advance moves the clocks, reports completions and starts
 * what is queued. Apply does the writing to the scene, sampling the curves at the entry's time.
 * Clearing a track leaves its targets as they last were.
 */
#include "engine/ui/UiAnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Expects keys sorted by time. Outside them the nearest end value holds; between two the value is
// blended, so 0 at time 0 and 10 at time 2 give 2.5 at 0.5.
Vector4 UiCurve::Evaluate(float time) const {
  if (keys.empty()) return {0, 0, 0, 0};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key strictly later than time; after the two returns above it is neither the
  // first key nor the end. Of inner keys sharing a time the last becomes a, which allows a sudden
  // jump.
  auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const UiKey& k) { return t < k.time; });
  const UiKey& b = *next;
  const UiKey& a = *(next - 1);
  if (stepped || b.time <= a.time) return a.value;
  float f = (time - a.time) / (b.time - a.time);
  return a.value + (b.value - a.value) * f;
}

float UiAnimation::duration() const {
  float d = 0;
  for (const UiCurve& c : curves)
    if (!c.keys.empty()) d = std::max(d, c.keys.back().time);
  return d;
}

// The sort is stable, so keys with equal times keep their given order and with it the direction of
// a jump. An animation already held under the name is replaced.
void UiAnimationSet::Add(UiAnimation animation) {
  for (UiCurve& c : animation.curves)
    std::stable_sort(c.keys.begin(), c.keys.end(),
                     [](const UiKey& a, const UiKey& b) { return a.time < b.time; });
  std::string name = animation.name;
  animations_[name] = std::move(animation);
}

const UiAnimation* UiAnimationSet::Find(std::string_view name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : &it->second;
}

std::vector<std::string> UiAnimationSet::names() const {
  std::vector<std::string> out;
  for (const auto& [name, a] : animations_) out.push_back(name);
  return out;
}

namespace {

struct PropertyInfo {
  const char* name;
  UiProperty property;
  int components;
};
// components is how many numbers a key must give. A new property needs a row here and a case in
// Apply.
constexpr PropertyInfo kProperties[] = {{"anchoredPosition", UiProperty::AnchoredPosition, 2},
                                        {"scale", UiProperty::Scale, 2},
                                        {"rotation", UiProperty::Rotation, 1},
                                        {"alpha", UiProperty::Alpha, 1},
                                        {"color", UiProperty::Color, 4}};

}  // namespace

// All or nothing: the first fault ends the load with nullptr and a message, if error is set.
// Messages count curves from 0.
std::shared_ptr<UiAnimationSet> UiAnimationSet::FromJson(std::string_view json, std::string* error) {
  auto fail = [error](const std::string& why) -> std::shared_ptr<UiAnimationSet> {
    if (error) *error = "UiAnimationSet: " + why;
    return nullptr;
  };
  std::string parseError;
  std::optional<nlohmann::json> doc = ParseJson(json, &parseError);
  if (!doc) return fail("not JSON: " + parseError);
  if (!doc->is_object() || !doc->contains("animations") || !(*doc)["animations"].is_object())
    return fail("expected an object with an \"animations\" object");
  auto set = std::make_shared<UiAnimationSet>();
  for (const auto& [name, body] : (*doc)["animations"].items()) {
    std::string where = "animation '" + name + "'";
    if (!body.is_object() || !body.contains("curves") || !body["curves"].is_array())
      return fail(where + ": expected an object with a \"curves\" list");
    UiAnimation anim;
    anim.name = name;
    int index = 0;
    for (const auto& c : body["curves"]) {
      std::string at = where + " curve " + std::to_string(index++);
      if (!c.is_object()) return fail(at + ": expected an object");
      UiCurve curve;
      if (c.contains("path")) {
        if (!c["path"].is_string()) return fail(at + ": \"path\" must be text");
        curve.path = c["path"].get<std::string>();
      }
      if (!c.contains("property") || !c["property"].is_string()) return fail(at + ": missing \"property\"");
      std::string prop = c["property"].get<std::string>();
      const PropertyInfo* info = nullptr;
      for (const PropertyInfo& p : kProperties)
        if (prop == p.name) info = &p;
      if (!info) return fail(at + ": unknown property '" + prop + "'");
      curve.property = info->property;
      if (c.contains("interpolation")) {
        std::string mode = c["interpolation"].is_string() ? c["interpolation"].get<std::string>() : "";
        if (mode != "linear" && mode != "stepped")
          return fail(at + ": interpolation must be \"linear\" or \"stepped\"");
        curve.stepped = mode == "stepped";
      }
      if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
        return fail(at + ": expected a non-empty \"keys\" list");
      for (const auto& k : c["keys"]) {
        if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("value"))
          return fail(at + ": every key needs a numeric \"time\" and a \"value\"");
        UiKey key;
        key.time = k["time"].get<float>();
        if (!std::isfinite(key.time) || key.time < 0) return fail(at + ": key times must be 0 or more");
        std::vector<float> values;
        if (k["value"].is_number()) {
          values.push_back(k["value"].get<float>());
        } else if (k["value"].is_array()) {
          for (const auto& v : k["value"]) {
            if (!v.is_number()) return fail(at + ": key values must be numbers");
            values.push_back(v.get<float>());
          }
        } else {
          return fail(at + ": key values must be a number or a list of numbers");
        }
        size_t want = static_cast<size_t>(info->components);
        // A colour may leave out alpha, which then becomes 1. This check also keeps the index
        // below within the four parts of key.value.
        bool ok = values.size() == want || (info->property == UiProperty::Color && values.size() == 3);
        if (!ok) return fail(at + ": '" + prop + "' takes " + std::to_string(want) + " values per key");
        if (info->property == UiProperty::Color && values.size() == 3) values.push_back(1);
        for (size_t i = 0; i < values.size(); ++i) {
          if (!std::isfinite(values[i])) return fail(at + ": key values must be finite");
          key.value[static_cast<int>(i)] = values[i];
        }
        curve.keys.push_back(key);
      }
      anim.curves.push_back(std::move(curve));
    }
    set->Add(std::move(anim));
  }
  return set;
}

// ---- player ----------------------------------------------------------------------------------------

std::shared_ptr<TrackEntry> UiAnimationPlayer::NewEntry(const std::string& name, bool loop) {
  const UiAnimation* anim = animations ? animations->Find(name) : nullptr;
  if (!anim) {
    Log::Warning("UiAnimationPlayer: no animation named '" + name + "' on '" + gameObject()->name + "'");
    return nullptr;
  }
  auto e = std::make_shared<TrackEntry>();
  e->animation = name;
  e->loop = loop;
  e->data_ = anim;
  e->set_ = animations;
  e->duration_ = anim->duration();
  return e;
}

// An unknown name returns before the track is touched. Otherwise the queue is dropped and the
// first frame is applied at once, not at the next Update. The replaced entry's onComplete is not
// run.
std::shared_ptr<TrackEntry> UiAnimationPlayer::SetAnimation(int track, const std::string& name, bool loop) {
  auto e = NewEntry(name, loop);
  if (!e) return nullptr;
  Track& t = tracks_[track];
  t.current = e;
  t.queue.clear();
  Apply(*e);
  return e;
}

std::shared_ptr<TrackEntry> UiAnimationPlayer::AddAnimation(int track, const std::string& name, bool loop,
                                                            float delay) {
  auto e = NewEntry(name, loop);
  if (!e) return nullptr;
  e->delay = std::max(0.0f, delay);
  Track& t = tracks_[track];
  // On an idle track the entry becomes current right away, but with a delay it writes nothing
  // until Advance has run the delay down.
  if (!t.current) {
    t.current = e;
    if (e->delay <= 0) Apply(*e);
  } else {
    t.queue.push_back(e);
  }
  return e;
}

std::shared_ptr<TrackEntry> UiAnimationPlayer::GetCurrent(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? nullptr : it->second.current;
}

void UiAnimationPlayer::ClearTrack(int track) { tracks_.erase(track); }
void UiAnimationPlayer::ClearTracks() { tracks_.clear(); }

void UiAnimationPlayer::OnEnable() {
  if (!playOnEnable.empty()) SetAnimation(0, playOnEnable, false);
}

void UiAnimationPlayer::Update() { Advance(unscaledTime ? time().unscaledDeltaTime : time().deltaTime); }

void UiAnimationPlayer::Advance(float seconds) {
  float d = seconds * timeScale;
  if (!(d > 0)) d = 0;
  // The ids are copied and looked up again because a listener may add or clear tracks during the
  // loop. Holding e by shared_ptr keeps it alive if its track is replaced meanwhile.
  std::vector<int> order;
  for (const auto& [id, t] : tracks_) order.push_back(id);
  for (int id : order) {
    auto found = tracks_.find(id);
    if (found == tracks_.end()) continue;
    std::shared_ptr<TrackEntry> e = found->second.current;
    if (!e) continue;
    float step = d * std::max(0.0f, e->timeScale);
    if (e->delay > 0) {
      e->delay -= step;
      if (e->delay > 0) continue;
      // Time the delay did not use goes into playback: a delay of 0.3 and a step of 0.5 start the
      // entry 0.2 in.
      step = -e->delay;
      e->delay = 0;
    }
    float before = e->trackTime;
    e->trackTime += step;
    float dur = e->duration_;
    bool completed = false;
    // A loop completes when it crosses a multiple of its length, as from 1.9 to 2.1 with length 1;
    // crossing several in one step reports once. With length 0 it completes on every step above 0.
    // A one-shot completes a single time.
    if (e->loop)
      completed = dur > 0 ? std::floor(e->trackTime / dur) > std::floor(before / dur) : step > 0;
    else
      completed = e->completions_ == 0 && e->trackTime >= dur;
    Apply(*e);
    if (completed) {
      ++e->completions_;
      // Runs a copy, so the callback may replace onComplete while it is running.
      if (auto cb = e->onComplete) cb();
      complete.Invoke(id, e->animation);
    }
    // A listener may have replaced or cleared the track.
    found = tracks_.find(id);
    if (found == tracks_.end() || found->second.current != e) continue;
    Track& t = found->second;
    if (t.queue.empty() || e->completions_ == 0) continue;
    std::shared_ptr<TrackEntry> next = t.queue.front();
    t.queue.erase(t.queue.begin());
    // Time past the end is handed on, so queued entries follow without a gap. After a one-shot of
    // length 1 at trackTime 1.25, a delay of 0.1 starts the next entry 0.15 in, while a delay of
    // 0.5 leaves 0.25 to wait.
    float since = e->loop && dur > 0 ? std::fmod(e->trackTime, dur) : e->trackTime - dur;
    if (since >= next->delay) {
      next->trackTime = since - next->delay;
      next->delay = 0;
    } else {
      next->delay -= since;
    }
    t.current = next;
    if (next->delay <= 0) Apply(*next);
  }
}

// A copied player still shares its entries with the one it was copied from, and both would advance
// the same clocks, so each entry is cloned. onComplete is dropped, which keeps the copy from
// calling the first player's listeners, and targets are looked up afresh under the copy.
void UiAnimationPlayer::OnRemap(const Remap&) {
  targets_.clear();
  auto own = [](std::shared_ptr<TrackEntry>& e) {
    if (!e) return;
    e = std::make_shared<TrackEntry>(*e);
    e->onComplete = nullptr;
  };
  for (auto& [id, t] : tracks_) {
    own(t.current);
    for (auto& e : t.queue) own(e);
  }
}

// An empty path means the player's own object. Only hits are cached, so a child that appears later
// is still found, and a handle that has gone empty is looked up again.
RectTransform* UiAnimationPlayer::Target(const std::string& path) {
  auto it = targets_.find(path);
  if (it != targets_.end() && it->second) return it->second.get();
  Transform* t = path.empty() ? &transform() : transform().Find(path);
  RectTransform* rt = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (rt) targets_[path] = rt;
  return rt;
}

// A finished one-shot stays at its last frame, and Advance keeps applying it while it is current,
// so its end values overwrite other changes to the same properties.
void UiAnimationPlayer::Apply(const TrackEntry& entry) {
  if (!entry.data_) return;
  float dur = entry.duration_;
  // A loop of length 2 shows time 1 at trackTime 5, and time 2 at trackTime 4.
  float t = entry.loop && dur > 0 ? std::fmod(entry.trackTime, dur) : std::min(entry.trackTime, dur);
  // A loop that just wrapped shows its last frame rather than its first.
  if (entry.loop && dur > 0 && t == 0 && entry.trackTime > 0) t = dur;
  for (const UiCurve& curve : entry.data_->curves) {
    RectTransform* target = Target(curve.path);
    if (!target) continue;
    Vector4 v = curve.Evaluate(t);
    Transform& tr = target->transform();
    switch (curve.property) {
      case UiProperty::AnchoredPosition: target->SetAnchoredPosition({v.x, v.y}); break;
      case UiProperty::Scale: tr.SetLocalScale({v.x, v.y, tr.localScale().z}); break;
      case UiProperty::Rotation: tr.SetLocalRotation(math::Euler(0, 0, v.x)); break;
      case UiProperty::Alpha:
        // A canvas group takes the alpha before a graphic on the same object does; with neither,
        // the curve has no effect.
        if (auto* group = target->gameObject()->GetComponent<CanvasGroup>())
          group->alpha = v.x;
        else if (auto* g = target->gameObject()->GetComponent<Graphic>())
          g->color.a = v.x;
        break;
      case UiProperty::Color:
        if (auto* g = target->gameObject()->GetComponent<Graphic>()) g->color = {v.x, v.y, v.z, v.w};
        break;
    }
  }
}

}  // namespace engine::ui

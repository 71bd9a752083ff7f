/*
 * Runs the try-out stage from polled keys, a scrollbar and a song list. Space or a new song starts
 * the PlayDancing coroutine, which waits out the song delay and then drives the preview figure
 * through PlayAnim and the other dancers through their own animators. The preview figure keeps one
 * slot per kind of worn garment beside the lists of candidates, so changing clothes means hiding a
 * whole list, updating the slots and only then showing the chosen item. The scrollbar is the
 * single source of the speed: code that wants another speed moves the bar, and Update passes the
 * value on.
 */
#include "characters/DanceStage.h"

#include <charconv>

#include "catalogue/Item.h"
#include "core/Yielders.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Timeline.h"
#include "engine/Tween.h"
#include "engine/backend/Backend.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"

namespace {

// True on the frame a key goes down; `held` remembers the last frame.
bool Pressed(const engine::Keyboard& keys, int key, bool& held) {
  // Held over three frames, a key gives true, false, false. Each key needs its own flag, updated
  // on every poll.
  bool now = keys.IsHeld(key);
  bool pressed = now && !held;
  held = now;
  return pressed;
}

// An object that was hidden comes out shown, so callers that want it to stay hidden must test it
// first.
void Restart(engine::SceneObject* object) {
  if (!object) return;
  object->SetActive(false);
  object->SetActive(true);
}

engine::SceneObject* ObjectOf(const engine::Handle<Item>& item) {
  return item ? item->gameObject() : nullptr;
}

void SetShown(const engine::Handle<Item>& item, bool shown) {
  if (engine::SceneObject* o = ObjectOf(item)) o->SetActive(shown);
}

void HideAll(const std::vector<engine::Handle<Item>>& items) {
  for (const auto& item : items) SetShown(item, false);
}
}  // namespace

// ---- the preview figure -----------------------------------------------------------------------

void SetAnimInToPlayer::Update() {
  float v = scroll ? scroll->value() : 0;
  // Shown garments take the raw scrollbar value at once, while the body's Speed parameter eases
  // towards it through kSpeedDamp.
  for (auto* garment :
       {&itemAdvancedShirt, &itemDress, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    if (*garment && (*garment)->gameObject()->activeInHierarchy()) (*garment)->speed = v;
  if (_anim) _anim->SetFloat("Speed", v, kSpeedDamp, time().deltaTime);
  if (Pressed(runtime().Extension<engine::Keyboard>(), engine::keycodes::Return, enterHeld_)) DressItem();
}

void SetAnimInToPlayer::DressItem() {
  // The restart comes before the checks, so an empty or unknown id still restarts the figure.
  PlayAnim("");
  if (!inputId || inputId->text().empty()) return;
  const std::string& typed = inputId->text();
  int id = 0;
  // The whole text must be a number that fits an int: "12a" stops before the end, " 12" fails on
  // the leading space, and a too large number sets the error.
  auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), id);
  if (error != std::errc() || end != typed.data() + typed.size()) return;
  engine::Handle<Item> found;
  for (const auto& item : itemObjects)
    if (item && item->itemId == id) {
      found = item;
      break;
    }
  if (!found) return;
  switch (found->itemType) {
    case ItemType::FullDress:
      HideAll(AdvancedDresss);
      // Shirt and skirt are hidden but keep their slots, so the outfit under the dress is
      // remembered.
      SetShown(itemAdvancedShirt, false);
      SetShown(itemAdvancedSkirt, false);
      itemDress = found;
      break;
    case ItemType::Shirt:
      HideAll(AdvancedShirts);
      SetShown(itemDress, false);
      itemDress.Reset();
      // Brings back the skirt a dress had hidden: wear skirt 7, choose dress 3, then shirt 5, and
      // skirt 7 shows again because its slot was never cleared.
      SetShown(itemAdvancedSkirt, true);
      itemAdvancedShirt = found;
      break;
    case ItemType::Skirt:
      HideAll(AdvancedSkirts);
      SetShown(itemDress, false);
      itemDress.Reset();
      itemAdvancedSkirt = found;
      break;
    case ItemType::Shoe:
      HideAll(AdvancedShoes);
      itemAdvancedShoe = found;
      break;
    default: return;
  }
  // Must come last, since the list just hidden may contain this very item.
  SetShown(found, true);
}

void SetAnimInToPlayer::PlayAnim(const std::string& name) {
  if (_anim) Restart(_anim->gameObject());
  // These three can be hidden by another choice, so only the ones switched on are restarted;
  // Restart would otherwise show a dress over a shirt.
  for (auto* worn : {&itemDress, &itemAdvancedShirt, &itemAdvancedSkirt})
    if (engine::SceneObject* o = ObjectOf(*worn); o && o->activeSelf()) Restart(o);
  for (auto* worn : {&itemAdvancedShoe, &itemAdvancedScarf}) Restart(ObjectOf(*worn));
  if (name.empty()) return;
  if (_anim) _anim->Play(name);
  for (auto* worn :
       {&itemDress, &itemAdvancedShirt, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    if (*worn && (*worn)->anim) (*worn)->anim->Play(name);
}

void SetAnimInToPlayer::SetSpeed(float s) {
  // Goes through the scrollbar because Update reads the speed from there each frame and would
  // overwrite a value set elsewhere.
  if (scroll) scroll->SetValue(s);
}

void SetAnimInToPlayer::RotateModel(bool right) {
  engine::Transform& t = transform();
  // Multiplying on the left turns the figure about the world's up axis, whatever its present tilt.
  t.SetRotation(engine::math::AngleAxis(right ? -90.f : 90.f, engine::math::Up) * t.rotation());
}

void SetAnimInToPlayer::StopModel(engine::SceneObject* button) {
  // The time scale belongs to the whole runtime, so everything on scaled time stops, not just this
  // figure.
  runtime().time.timeScale = 0;
  if (button) button->SetActive(true);
}

void SetAnimInToPlayer::PlayModel(engine::SceneObject* button) {
  runtime().time.timeScale = 1;
  if (button) button->SetActive(false);
}

void SetAnimInToPlayer::ResetModel() {
  PlayAnim("");
  SetSpeed(0);
}

void SetAnimInToPlayer::Dacing() {
  if (_anim) _anim->Play("Dacing");
}

void SetAnimInToPlayer::OnRemap(const engine::Remap& remap) {
  remap(_anim);
  remap(inputId);
  remap(scroll);
  for (auto* h : {&itemAdvancedShirt, &itemDress, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    remap(*h);
  for (auto* list :
       {&itemObjects, &AdvancedShirts, &AdvancedDresss, &AdvancedSkirts, &AdvancedShoes, &AdvancedScarf})
    for (auto& h : *list) remap(h);
}

// ---- the stage --------------------------------------------------------------------------------

void DancingManager::Awake() {
  if (!audioSource)
    audioSource = engine::Handle<engine::AudioSource>(gameObject()->GetComponent<engine::AudioSource>());
}

void DancingManager::Update() {
  if (Pressed(runtime().Extension<engine::Keyboard>(), engine::keycodes::Space, spaceHeld_))
    StartTask(PlayDancing());
}

void DancingManager::RePlaySong(engine::ui::Dropdown& dropdown) {
  engine::Log::Info("Drop Down Value: " + std::to_string(dropdown.value()));
  // The order of the dropdown entries must match both Song and audioClips, as the position is used
  // directly as the index.
  song = static_cast<Song>(dropdown.value());
  StartTask(PlayDancing());
}

engine::Task DancingManager::PlayDancing() {
  int index = static_cast<int>(song);
  // An index without a clip leaves the source's present clip in place.
  if (audioSource && index >= 0 && index < static_cast<int>(audioClips.size()))
    audioSource->clip = audioClips[index];
  if (director) {
    director->Stop();
    director->Play();
  }
  co_await Yielders::Get(kSongDelay);
  if (audioSource) {
    // Silence has to come before Play, or the song would start at its old volume before the fade.
    audioSource->volume = 0;
    audioSource->Play();
    engine::DOFade(*audioSource, 1, kFadeSeconds);
  }
  if (player) player->PlayAnim("Dancing");
  for (auto& dancer : enemieDancings)
    if (dancer && dancer->anim) dancer->anim->Play("Dancing");
  co_await Yielders::Get(kDanceSeconds);
  PauseDirector();
}

void DancingManager::PauseDirector() {
  if (director) director->Pause();
  // The source is only faded, not stopped: with a 4 s delay and a 1 s fade it falls silent about 5
  // s after the timeline pauses.
  if (audioSource) engine::DOFade(*audioSource, 0, kFadeSeconds).SetDelay(kFadeOutDelay);
}

void DancingManager::OnRemap(const engine::Remap& remap) {
  remap(player);
  remap(director);
  remap(audioSource);
  for (auto& d : enemieDancings) remap(d);
}

// ---- the free camera --------------------------------------------------------------------------

void MoveDynamic::Update() {
  const auto& keys = runtime().Extension<engine::Keyboard>();
  engine::Transform& t = transform();
  // Scaling by the frame time keeps the speed independent of the frame rate: at 0.02 s a frame the
  // step is 0.2 units.
  float step = kSpeed * time().deltaTime;
  namespace k = engine::keycodes;
  if (keys.IsHeld(k::A))
    t.Translate(-t.right() * step);
  else if (keys.IsHeld(k::D))
    t.Translate(t.right() * step);
  else if (keys.IsHeld(k::W))
    t.Translate(t.forward() * step);
  else if (keys.IsHeld(k::S))
    t.Translate(-t.forward() * step);
  // Q and E are tested separately, unlike the movement keys, so pressing both in one frame turns
  // the object there and back.
  if (Pressed(keys, k::Q, qHeld_))
    t.SetRotation(engine::math::AngleAxis(90, engine::math::Up) * t.rotation());
  if (Pressed(keys, k::E, eHeld_))
    t.SetRotation(engine::math::AngleAxis(-90, engine::math::Up) * t.rotation());
}

void MoveDynamic::OnRemap(const engine::Remap& remap) {
  remap(animator);
  remap(textAnim);
}

/*
 * Plays the game's sounds and flies its reward images. Awake fills whatever the scene left unset
 * and builds two audio sources, one for music and one for one-shots, which the sound methods then
 * drive. Each effect takes copies of a template from SimplePool through SpawnFx, parents them
 * under the effects canvas and chains tweens whose last callback hands the copy back. Those
 * callbacks hold handles rather than pointers, because an image or the manager may be destroyed
 * while a tween is still running.
 */
#include "characters/FeelingManager.h"

#include "characters/FeedbackArt.h"
#include "core/SimplePool.h"
#include "core/Yielders.h"
#include "engine/Audio.h"
#include "engine/SoundClips.h"
#include "engine/Tween.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiTweens.h"

namespace ui = engine::ui;
using engine::Vector3;

namespace {

// Over every screen, so coins fly onto a popup's gold label.
constexpr int kEffectsSortingOrder = 100;

// A UI image template that catches no pointers: a coin flying over a button must not eat its tap.
engine::SceneObject* MakeImageTemplate(engine::Runtime& rt, const std::string& name,
                                       std::shared_ptr<engine::Sprite> sprite, engine::Vector2 size) {
  engine::SceneObject* t = rt.CreateTemplate(name);
  ui::AddRect(*t, {.size = size});
  auto* image = t->AddComponent<ui::Image>();
  image->sprite = std::move(sprite);
  image->raycastTarget = false;
  return t;
}

}  // namespace

// Only the registered instance goes on to fill assets and build sources; a second manager stops
// after the base call, so there is one music source and one one-shot source to control.
void FeelingManager::Awake() {
  SingletonComponent::Awake();
  if (ins() != this) return;
  FillUnsetAssets();
  engine::SceneObject* music = runtime().CreateObject("BackgroundSound", &transform());
  auto* bg = music->AddComponent<engine::AudioSource>();
  bg->playOnAwake = false;
  // Only this source is moved to the Music group; the one-shot source below keeps the default
  // group, so the two can be mixed apart.
  bg->group = engine::AudioGroup::Music;
  BackgroundSound = bg;
  engine::SceneObject* oneShots = runtime().CreateObject("SoundOne", &transform());
  auto* one = oneShots->AddComponent<engine::AudioSource>();
  one->playOnAwake = false;
  SoundOne = one;
}

// Touches only empty fields, so a clip, face or template set by the scene wins. The faces must be
// filled before the templates, because the emoji template takes fun1 as its first picture.
void FeelingManager::FillUnsetAssets() {
  struct Slot {
    SoundInfor& info;
    const char* name;
  };
  // Slot holds a reference, so although the loop copies each Slot, the assignment still lands in
  // the manager's own member.
  for (Slot s :
       {Slot{clickSound, "clickSound"}, Slot{bgSound, "bgSound"}, Slot{circleSound, "circleSound"},
        Slot{timeUpSound, "timeUpSound"}, Slot{photoSound, "photoSound"}, Slot{voteSound, "voteSound"},
        Slot{drumSound, "drumSound"}, Slot{clapSoundWin, "clapSoundWin"}, Slot{addGoldSound, "addGoldSound"},
        Slot{wearFailSound, "wearFailSound"}, Slot{rate13Sound, "rate13Sound"},
        Slot{rate45Sound, "rate45Sound"}}) {
    if (!s.info.clip) s.info.clip = engine::SoundClips::Get(s.name);
  }
  // The order here must match the enum from Fun1 to Sad3, since the art is picked by offset: i = 3
  // gives Fun1 + 3, which is Sad1, for the sad1 field.
  std::shared_ptr<engine::Sprite>* faces[] = {&fun1, &fun2, &fun3, &sad1, &sad2, &sad3};
  for (int i = 0; i < 6; ++i)
    if (!*faces[i])
      *faces[i] = DrawFeedbackArt(static_cast<FeedbackArt>(static_cast<int>(FeedbackArt::Fun1) + i));

  engine::Runtime& rt = runtime();
  if (!gold) gold = MakeImageTemplate(rt, "gold", DrawFeedbackArt(FeedbackArt::Coin), {72, 72});
  if (!star) star = MakeImageTemplate(rt, "star", DrawFeedbackArt(FeedbackArt::Star), {96, 96});
  if (!emo) emo = MakeImageTemplate(rt, "emo", fun1, {120, 120});
  if (!efxHolder) {
    ui::Canvas* canvas =
        ui::CreateCanvas(rt, "EfxCanvas", ui::RenderMode::ScreenSpaceOverlay, kEffectsSortingOrder);
    // Anchors from 0 to 1 with zero extra size stretch the holder over the whole canvas.
    efxHolder = ui::CreateRect("efxHolder", *ui::CanvasRect(*canvas),
                               {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}});
  }
}

void FeelingManager::OnRemap(const engine::Remap& remap) {
  remap(BackgroundSound);
  remap(SoundOne);
  remap(gold);
  remap(star);
  remap(emo);
  remap(efxHolder);
}

// Silent when the switch is off, the clip is missing or the source is gone.
void FeelingManager::PlaySoundOneShot(const SoundInfor& info) {
  if (!SoundOn() || !info.clip || !SoundOne) return;
  // The source keeps the last clip and volume, as a scene inspector would show them.
  SoundOne->clip = info.clip;
  SoundOne->volume = info.volume;
  SoundOne->PlayOneShot(info.clip);
}

void FeelingManager::PlayBackgroundSound(const SoundInfor& info, bool loop) {
  // A playing track is left alone, so changing the music takes a StopBgMusic call first.
  if (!info.clip || !BackgroundSound || BackgroundSound->isPlaying()) return;
  BackgroundSound->clip = info.clip;
  BackgroundSound->volume = info.volume;
  BackgroundSound->loop = loop;
  BackgroundSound->Play();
}

void FeelingManager::StopBgMusic() {
  if (BackgroundSound) BackgroundSound->Stop();
}

// Takes a pooled copy and puts it under the effects holder. The scale is set after parenting, so
// it is relative to the holder and replaces whatever the copy's last flight left. Callers check
// the template and efxHolder first, as both are dereferenced here.
engine::SceneObject* FeelingManager::SpawnFx(const engine::SceneObject& original, const Vector3& at,
                                             float scale) {
  engine::SceneObject* o = SimplePool::Spawn(original, at, engine::math::Identity());
  o->transform().SetParent(&efxHolder->transform());
  o->transform().SetLocalScale({scale, scale, scale});
  return o;
}

// Each coin makes two hops: out to a random point near the start, then on to the target, with
// random durations so that the coins spread out.
void FeelingManager::GetGoldFx(const Vector3& from, const Vector3& to) {
  if (!gold || !efxHolder) return;
  engine::Random& random = runtime().random;
  // The bound is drawn afresh before every coin.
  for (int count = 0; count < random.Range(15, 25); ++count) {
    engine::SceneObject* coin = SpawnFx(*gold, from, 0.65f);
    Vector3 mid{from.x + random.Range(-1.0f, 1.0f), from.y + random.Range(-0.5f, 0.5f), to.z};
    float outward = random.Range(0.3f, 0.8f);
    float inward = random.Range(0.8f, 1.2f);
    engine::Handle<engine::SceneObject> handle(coin);
    engine::DOMove(coin->transform(), mid, outward)
        .SetEase(engine::Ease::InQuad)
        .SetUpdate(true)
        .OnComplete([handle, to, inward] {
          if (!handle) return;
          engine::DOMove(handle->transform(), to, inward)
              .SetEase(engine::Ease::InQuad)
              .SetUpdate(true)
              .OnComplete([handle] {
                if (handle) SimplePool::Despawn(handle.get());
              });
        });
  }
}

// Same two hops as the coins, but scattered up to 125 sideways and 50 up or down, and with z held
// at 0 for both the middle and the end point.
void FeelingManager::GetStarFx(const Vector3& from, const Vector3& to, int count) {
  if (!star || !efxHolder) return;
  engine::Random& random = runtime().random;
  engine::Handle<FeelingManager> self(this);
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* s = SpawnFx(*star, from, 0.65f);
    Vector3 mid{from.x + random.Range(-125.0f, 125.0f), from.y + random.Range(-50.0f, 50.0f), 0};
    float outward = random.Range(0.3f, 0.7f);
    float inward = random.Range(0.8f, 1.2f);
    engine::Handle<engine::SceneObject> handle(s);
    Vector3 end{to.x, to.y, 0};
    engine::DOMove(s->transform(), mid, outward)
        .SetEase(engine::Ease::InQuad)
        .SetUpdate(true)
        .OnComplete([handle, self, end, inward] {
          if (!handle) return;
          engine::DOMove(handle->transform(), end, inward)
              .SetEase(engine::Ease::InQuad)
              .SetUpdate(true)
              .OnComplete([handle, self] {
                // The sound hangs on the manager and the despawn on the star, so each is checked
                // by itself.
                if (self) self->PlaySoundOneShot(self->addGoldSound);
                if (handle) SimplePool::Despawn(handle.get());
              });
        });
  }
}

void FeelingManager::ShowEmotionFx(const Vector3& from, bool isFun) {
  if (!emo || !efxHolder) return;
  StartTask(ie_ShowEmotionFx(from, isFun));
}

// `from` is taken by value because the task outlives the call that started it; a reference could
// dangle after the first wait.
engine::Task FeelingManager::ie_ShowEmotionFx(Vector3 from, bool isFun) {
  for (int i = 0; i < 10; ++i) {
    co_await Yielders::Get(0.2f);
    // Checked again after every wait, since the template or holder may have been destroyed in
    // between.
    if (!emo || !efxHolder) co_return;
    engine::SceneObject* e = SpawnFx(*emo, from, 1);
    auto* image = e->GetComponent<ui::Image>();
    float r = runtime().random.Value();
    if (image) {
      image->sprite = r < 0.33f   ? (isFun ? fun1 : sad1)
                      : r < 0.66f ? (isFun ? fun2 : sad2)
                                  : (isFun ? fun3 : sad3);
      // A reused copy ended its last flight faded to zero, so it would stay invisible without
      // this.
      image->color.a = 1;
    }
    e->transform().SetPosition({from.x + runtime().random.Range(-1.0f, 1.0f), from.y, from.z});
    engine::Handle<engine::SceneObject> handle(e);
    // The rise takes 2 s and the fade 1.9 s, so the image is fully transparent, and its fade over,
    // before it returns to the pool.
    engine::DOLocalMoveY(e->transform(), 300, 2).SetEase(engine::Ease::Linear).OnComplete([handle] {
      if (handle) SimplePool::Despawn(handle.get());
    });
    if (image) ui::DOFade(*image, 0, 1.9f).SetEase(engine::Ease::InQuint);
  }
}

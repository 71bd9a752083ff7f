// Sounds and feedback effects of the whole game: one-shot sounds behind the settings' sound switch,
// the background music, flying coins and stars, and the emoji that rise when the player votes.
//
//   FeelingManager::ins()->PlaySoundOneShot(FeelingManager::ins()->clickSound);
//   FeelingManager::ins()->GetGoldFx(chest->position(), goldLabel->position());
//
// Clips, templates and sprites are scene values; whatever the scene leaves unset is filled from the
// game's own synthesised clips and drawn images when the manager wakes, so the manager works in any
// scene. Flying images come from SimplePool and go back to it when they land; coins and stars fly on
// unscaled time (they reward the player over screens that pause the game), the emoji follow the
// show's scaled time and its frame task ends with the manager.
#pragma once

#include <functional>
#include <memory>

#include "core/SingletonComponent.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Task.h"

namespace engine {
class AudioClip;
class AudioSource;
class SceneObject;
struct Sprite;
namespace ui {
class RectTransform;
}
}  // namespace engine

struct SoundInfor {
  std::shared_ptr<const engine::AudioClip> clip;
  float volume = 1;
};

class FeelingManager : public SingletonComponent<FeelingManager> {
 public:
  SoundInfor clickSound;
  SoundInfor bgSound;
  SoundInfor circleSound;
  SoundInfor timeUpSound;
  SoundInfor photoSound;
  SoundInfor audienceSound;     // kept for the scene; nothing plays it
  SoundInfor clapSoundPerform;  // kept for the scene; nothing plays it
  SoundInfor voteSound;
  SoundInfor drumSound;
  SoundInfor clapSoundWin;
  SoundInfor addGoldSound;
  SoundInfor wearFailSound;
  SoundInfor rate13Sound;
  SoundInfor rate45Sound;

  // Made when the manager wakes: the music and every one-shot.
  engine::Handle<engine::AudioSource> BackgroundSound;
  engine::Handle<engine::AudioSource> SoundOne;

  // UI-image templates and the parent of every flying image.
  engine::Handle<engine::SceneObject> gold;
  engine::Handle<engine::SceneObject> star;
  engine::Handle<engine::SceneObject> emo;
  engine::Handle<engine::ui::RectTransform> efxHolder;
  std::shared_ptr<engine::Sprite> fun1, fun2, fun3, sad1, sad2, sad3;

  // The settings screen's sound switch. Unset reads as on; the game scene points it at the switch.
  std::function<bool()> isSoundOn;

  void PlaySoundOneShot(const SoundInfor& info);
  // Nothing when the clip is missing or music is already playing.
  void PlayBackgroundSound(const SoundInfor& info, bool loop);
  void StopBgMusic();

  // 15 to 24 coins from `from` to `to`.
  void GetGoldFx(const engine::Vector3& from, const engine::Vector3& to);
  // `count` stars from `from` to `to`; each plays addGoldSound as it lands.
  void GetStarFx(const engine::Vector3& from, const engine::Vector3& to, int count);
  // Ten emoji, one every 0.2 s, happy ones when `isFun`.
  void ShowEmotionFx(const engine::Vector3& from, bool isFun);

  std::string TypeName() const override { return "FeelingManager"; }

 protected:
  void Awake() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void FillUnsetAssets();
  bool SoundOn() const { return !isSoundOn || isSoundOn(); }
  engine::SceneObject* SpawnFx(const engine::SceneObject& original, const engine::Vector3& at, float scale);
  engine::Task ie_ShowEmotionFx(engine::Vector3 from, bool isFun);
};

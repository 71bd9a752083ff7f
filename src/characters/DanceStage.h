// The dance stage preview: a place apart from the levels to try garments, animations and songs on a
// stage. A preview figure wears every garment from the start and shows one of each kind; dancers
// follow a timeline; a free camera moves from the keyboard.
//
//   DancingManager   Space (or RePlaySong from the song list) restarts the timeline and, a second
//                    later, fades the song in and starts everyone "Dancing"; 10 s later the timeline
//                    pauses and the song fades out 4 s after that.
//   MoveDynamic      A, D, W, S move its object (first held key of that order) 10 units a second
//                    along its own left, right, forward, back; Q and E turn it 90 degrees.
//   SetAnimInToPlayer  the scrollbar drives the animation speed; Enter (or DressItem) puts on the
//                    garment whose item id is typed in the input field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class PlayableDirector;
class SceneObject;
namespace ui {
class Dropdown;
class InputField;
class Scrollbar;
}  // namespace ui
}  // namespace engine
class Item;

class EnemyDancing : public engine::Component {
 public:
  engine::Handle<engine::Animator> anim;

  std::string TypeName() const override { return "EnemyDancing"; }

 protected:
  void OnRemap(const engine::Remap& remap) override { remap(anim); }
};

class SetAnimInToPlayer : public engine::Component {
 public:
  static constexpr float kSpeedDamp = 0.1f;

  engine::Handle<engine::Animator> _anim;
  engine::Handle<engine::ui::InputField> inputId;
  engine::Handle<engine::ui::Scrollbar> scroll;
  engine::Handle<Item> itemAdvancedShirt, itemDress, itemAdvancedSkirt, itemAdvancedShoe, itemAdvancedScarf;
  std::vector<engine::Handle<Item>> itemObjects;
  std::vector<engine::Handle<Item>> AdvancedShirts, AdvancedDresss, AdvancedSkirts, AdvancedShoes,
      AdvancedScarf;

  void DressItem();
  // Restarts the body and the shown garments together, then plays `name` on all of them.
  void PlayAnim(const std::string& name);
  void SetSpeed(float s);
  void RotateModel(bool right);
  void StopModel(engine::SceneObject* button);
  void PlayModel(engine::SceneObject* button);
  void ResetModel();
  void Dacing();

  std::string TypeName() const override { return "SetAnimInToPlayer"; }

 protected:
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  bool enterHeld_ = false;
};

class DancingManager : public engine::Component {
 public:
  enum class Song { Song0, Song1, Song2, Song3, Song4, Song5, Song6, Song7, Song8 };
  static constexpr float kSongDelay = 1.f;
  static constexpr float kFadeSeconds = 1.f;
  static constexpr float kDanceSeconds = 10.f;
  static constexpr float kFadeOutDelay = 4.f;

  engine::Handle<SetAnimInToPlayer> player;
  std::vector<engine::Handle<EnemyDancing>> enemieDancings;
  engine::Handle<engine::PlayableDirector> director;
  Song song = Song::Song0;
  engine::Handle<engine::AudioSource> audioSource;
  std::vector<std::shared_ptr<const engine::AudioClip>> audioClips;

  engine::Task PlayDancing();
  void PauseDirector();
  void RePlaySong(engine::ui::Dropdown& dropdown);

  std::string TypeName() const override { return "DancingManager"; }

 protected:
  void Awake() override;
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  bool spaceHeld_ = false;
};

class MoveDynamic : public engine::Component {
 public:
  static constexpr float kSpeed = 10.f;

  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::Animator> textAnim;

  std::string TypeName() const override { return "MoveDynamic"; }

 protected:
  void Update() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  bool qHeld_ = false, eHeld_ = false;
};

// The player's figure: steered by the move joystick relative to the camera holder (4 units/s at full
// deflection, turning 720 degrees/s), it takes or buys a shelf's item by standing on its ring for
// 1.4 s and wears it at once. It also wears the chosen preset, effect, skin colour and title, walks
// into the salons, is put on the runway when shopping stops, and is reset for the next level.
// There is one; it survives scene loads.
#pragma once

#include "characters/Character.h"
#include "core/Enums.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {
class SceneObject;
class NavMeshAgent;
class TextMesh;
namespace ui {
class CanvasGroup;
class Image;
class Joystick;
class Text;
}  // namespace ui
}  // namespace engine
struct StyleData;
class Shelf;
class GameConfig;
class DataManager;
class LevelCalls;
namespace Vemko::Ads {
class AdsService;
}

class PlayerController : public Character {
 public:
  static constexpr float kWalkSpeed = 4.f;
  static constexpr float kBuySeconds = 1.4f;
  static constexpr float kSalonGuardSeconds = 1.5f;

  static PlayerController* ins() { return instance_.get(); }

  engine::Handle<engine::NavMeshAgent> agent;
  engine::Handle<engine::ui::Joystick> joystick;
  engine::Handle<engine::SceneObject> model;
  engine::Handle<engine::SceneObject> trans;
  engine::Handle<engine::MeshRenderer> skinHeadMesh;
  int totalScore = 0;
  int reward = 0;
  int starGet = 0;
  std::shared_ptr<engine::Material> hairMaterial;
  engine::Handle<engine::MeshRenderer> currentHair;
  engine::Handle<Item> hairItem;
  engine::Handle<engine::ui::Image> backupCircle, mainCircle;
  engine::Handle<engine::ui::CanvasGroup> rateGroup;
  engine::Handle<engine::ui::Image> rateicon, rateBg;
  engine::Handle<engine::ui::Text> rateTxt;
  engine::Handle<engine::TextMesh> titTxt;
  engine::Handle<engine::SceneObject> rateRot;
  engine::Handle<engine::SceneObject> textHolder;
  engine::Handle<engine::SceneObject> effectTopHold, effectBackHold;
  float motionSmoothTime = 0.1f;
  float rotationSpeed = 720.f;
  float stayTime = 0;
  bool isPerforming = false;
  engine::Tween rateUpTween, rateFadeTween;
  int currentColorCode = 0;

  void ResetPlayer();
  void SetupPreset();
  void SetupTitle();
  void WearPlayerPreset(const StyleData* data);
  void WearEffect(engine::SceneObject* effectTemplate);
  void ChangePlayerColor(std::shared_ptr<engine::Material> skin, std::shared_ptr<engine::Material> face);
  using Character::WearClothes;
  void WearClothes(HairType type) override;
  void WearClothes(HairType type, const engine::Color& colour);
  using Character::ie_WearPreset;
  engine::Task ie_WearPreset(HairType type, engine::Color colour);
  void SitDown(engine::Transform& desk);
  void EnterSkinCapsule(engine::Transform& capsule);
  void StandUp();
  void MoveToStage();
  void ProcessBuyClothes(Shelf& shelf);
  void OnRewardedAdNotAvailable(const std::string& placement);
  // Shows or hides both buy rings.
  void ShowRings(bool show);
  // Moves the figure with its agent off, so the agent joins again from there; the model faces ahead,
  // and with `uprightMover` the mover too.
  void PlaceAt(const engine::Vector3& position, bool uprightMover);

  // Judging and the runway walk.
  void CalculateScore();
  void InstantJudge(Item& item);
  void DoCatwalk();
  engine::Task ie_DoCatwalk();

  std::string TypeName() const override { return "PlayerController"; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;
  void OnRemap(const engine::Remap& remap) override;

 private:
  void ControlMove();
  GameConfig* Config();
  DataManager* Data();
  LevelCalls& Calls();
  // Wears the item, gives the verdict and refreshes the rings of its category.
  void TakeItem(Item& item);
  // The reward of an ad item; `item` is null when the shelf's copy went meanwhile.
  void OnAdItemRewarded(Item* item, int itemId, ItemType category);
  // The skin and face materials of a colour code; a stored code may be stale, so one outside the
  // lists is logged and reads as 0.
  std::shared_ptr<engine::Material> SkinOf(int code);
  std::shared_ptr<engine::Material> FaceOf(int code);
  void ShowJoystick(bool show);
  // The salon entry both salons share; false when the countdown is too close to its end.
  bool EnterSalon(engine::Transform& mover, const engine::Transform& seat, const engine::Vector3& target,
                  CanvasID screen);

  static inline engine::Handle<PlayerController> instance_;
  int notAvailableListener_ = -1;
  Vemko::Ads::AdsService* listenedAds_ = nullptr;
  bool duplicate_ = false;  // woke up while another player existed; destroyed at the end of the frame
};

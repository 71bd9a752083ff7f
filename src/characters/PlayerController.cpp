/*
 * Runs the player's figure: walking by joystick, buying at shelves, wearing presets and effects,
 * and moving in and out of salons and the show. Standing in a shelf's trigger fills a ring; when
 * it is full, ProcessBuyClothes decides by currency and ownership whether the item is worn, sold
 * or offered for an ad, and TakeItem puts it on and has it judged. The save record and the level
 * are reached through Data() and Calls(), and the record may be absent. isPerforming stops
 * joystick walking from MoveToStage until ResetPlayer.
 */
#include "characters/PlayerController.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ads/AdPlacement.h"
#include "ads/AdsService.h"
#include "ads/LongAdController.h"
#include "catalogue/GameConfig.h"
#include "catalogue/Item.h"
#include "catalogue/ItemData.h"
#include "catalogue/StyleData.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerEffect.h"
#include "characters/Titles.h"
#include "core/Utility.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "save/DataManager.h"
#include "screens/framework/StringLocalKey.h"
#include "screens/framework/UIManager.h"
#include "services/GAManager.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "world/Shelf.h"
#include "world/StoreLinks.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::StandardAnimations::kMove;
using engine::StandardAnimations::kSpeed;
using engine::StandardAnimations::kStandTrigger;
using Vemko::Firebase::Analytics::GAManager;

namespace {

constexpr const char* kShelfTag = "Shelf";
constexpr const char* kNoInternetKey = StringLocalKey::keyMessageNoIntermet;
// stayTime after a completed ring: far enough below zero that no stay can bring it back over the
// threshold before the player leaves the shelf.
constexpr float kRingDone = -99999.f;
constexpr float kDeskSink = 0.125f;
constexpr float kSalonMoveSeconds = 1.f;
constexpr float kStandStep = 1.5f;
constexpr float kStandSeconds = 0.5f;
// Below this length a direction counts as zero, so Flat never divides by a vanishing length.
constexpr float kFlatEpsilon = 1e-5f;

// A direction on the ground plane, unit length, or zero when it has (almost) no horizontal part.
Vector3 Flat(Vector3 v) {
  // Height is dropped before measuring, so a camera that looks steeply down still yields a
  // full-length ground direction.
  v.y = 0;
  const float length = glm::length(v);
  return length > kFlatEpsilon ? v / length : Vector3(0);
}

// Turns by at most maxDegrees. With 90 degrees to go and a limit of 30 the slerp factor is 30 /
// 90, a third of the way; once the rest fits within the limit the target itself is returned, so
// the turn ends exactly on it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = engine::math::Angle(from, to);
  if (angle <= maxDegrees || angle <= 0) return to;
  return glm::slerp(from, to, maxDegrees / angle);
}

// Turned half a turn about its own up axis: the labels are drawn for a viewer behind them.
void FaceAwayFrom(engine::Transform& t, const Vector3& point) {
  t.LookAt(point);
  t.SetRotation(t.rotation() * engine::math::AngleAxis(180, engine::math::Up));
}

// Takes a pointer to the member, so callers can name a sound without first checking that the
// manager exists.
void PlaySound(const SoundInfor FeelingManager::*sound) {
  if (FeelingManager* feel = FeelingManager::ins()) feel->PlaySoundOneShot(feel->*sound);
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Keeps item ids unique in the owned list, even when the same item is rewarded twice.
void AddOwned(PlayerData& data, int itemId) {
  if (!Contains(data.listItemOwned, itemId)) data.listItemOwned.push_back(itemId);
}

}  // namespace

// --- life cycle ---------------------------------------------------------------------------------

void PlayerController::Awake() {
  // The player persists across scenes, so a scene that brings its own copy meets the registered
  // one here. The copy destroys itself and sets duplicate_, which OnEnable, Update and LateUpdate
  // test so that it does nothing if they still run.
  if (PlayerController* current = instance_.get(); current && current != this) {
    duplicate_ = true;
    runtime().Destroy(gameObject());
    return;
  }
  instance_ = this;
  runtime().DontDestroyOnLoad(gameObject());
  Character::Awake();
}

void PlayerController::OnEnable() {
  if (duplicate_) return;
  Character::OnEnable();
  // The ads manager may register after this figure woke up: listen on whichever one answers now and
  // remember it, so the listener is taken off the same list on disable.
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(runtime());
  // Already listening on this very list: adding again would show the message twice and lose the
  // first listener's id.
  if (notAvailableListener_ >= 0 && listenedAds_ == &ads) return;
  notAvailableListener_ = ads.onRewardedAdNotAvailable.AddListener(
      *this,
      [](PlayerController& self, const std::string& placement) { self.OnRewardedAdNotAvailable(placement); });
  listenedAds_ = &ads;
}

void PlayerController::OnDisable() {
  if (notAvailableListener_ < 0) return;
  // A list of an ads manager that has gone since is not touched; the listener's owner keeps it quiet.
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(runtime());
  // The id is only meaningful on the list that issued it, so it is removed only when the current
  // ads service is still that one.
  if (&ads == listenedAds_) ads.onRewardedAdNotAvailable.RemoveListener(notAvailableListener_);
  notAvailableListener_ = -1;
  listenedAds_ = nullptr;
}

void PlayerController::OnDestroy() {
  // A destroyed duplicate must not clear the registration of the real player.
  if (instance_.get() == this) instance_.Reset();
}

void PlayerController::OnRemap(const engine::Remap& remap) {
  Character::OnRemap(remap);
  remap(agent);
  remap(joystick);
  remap(model);
  remap(trans);
  remap(skinHeadMesh);
  remap(currentHair);
  remap(hairItem);
  remap(backupCircle);
  remap(mainCircle);
  remap(rateGroup);
  remap(rateicon);
  remap(rateBg);
  remap(rateTxt);
  remap(titTxt);
  remap(rateRot);
  remap(textHolder);
  remap(effectTopHold);
  remap(effectBackHold);
}

void PlayerController::OnRewardedAdNotAvailable(const std::string&) {
  if (UIManager* ui = UIManager::ins()) ui->ShowMsg(kNoInternetKey, "");
}

GameConfig* PlayerController::Config() { return Character::Config(runtime()); }

DataManager* PlayerController::Data() { return runtime().Extension<StoreLinks>().Data(); }

LevelCalls& PlayerController::Calls() { return runtime().Extension<LevelCalls>(); }

// --- walking ------------------------------------------------------------------------------------

void PlayerController::Update() {
  // On stage the joystick must not steer the figure, so walking is skipped while isPerforming is
  // set.
  if (duplicate_ || isPerforming) return;
  ControlMove();
}

void PlayerController::ControlMove() {
  engine::ui::Joystick* stick = joystick.get();
  if (!stick) return;
  const float dt = time().deltaTime;
  // A hidden joystick (salons) may still hold the last drag; it steers nothing.
  Vector2 input = stick->gameObject()->activeInHierarchy() ? stick->Direction() : Vector2(0);
  float magnitude = glm::length(input);
  // Caps the input at length 1, so diagonals are no faster: (1, 1) has length 1.41 and becomes
  // about (0.71, 0.71). Shorter input is kept, so a light push walks slowly.
  if (magnitude > 1) {
    input /= magnitude;
    magnitude = 1;
  }

  // Garments with their own animation get the same speed as the body. This comes before the early
  // return below, so that a released stick also brings them to a stop.
  for (Item* garment : {itemDress.get(), itemAdvancedShirt.get(), itemAdvancedSkirt.get(),
                        itemAdvancedShoe.get(), itemAdvancedScarf.get()})
    if (garment) garment->speed = magnitude;
  if (engine::Animator* body = anim.get()) body->SetFloat(kSpeed, magnitude, motionSmoothTime, dt);

  // Up on the stick walks away from the camera. Without a rig the world's axes stand in for it.
  Vector3 forward = engine::math::Forward, right = engine::math::Right;
  if (CameraController* rig = CameraController::ins(); rig && rig->camHolder) {
    const engine::Transform& holder = rig->camHolder->transform();
    forward = Flat(holder.forward());
    right = Flat(holder.right());
  }
  const Vector3 direction = forward * input.y + right * input.x;
  // Without input the figure keeps its last facing; LookRotation also needs a direction that is
  // not zero.
  if (direction == Vector3(0)) return;
  if (engine::SceneObject* mover = trans.get()) mover->transform().Translate(direction * kWalkSpeed * dt);
  // Position goes to `trans` and rotation to `model`, two separate objects, so the turn is applied
  // to the body alone. rotationSpeed is in degrees per second.
  if (engine::SceneObject* body = model.get()) {
    engine::Transform& t = body->transform();
    t.SetRotation(RotateTowards(t.rotation(), engine::math::LookRotation(direction, engine::math::Up),
                                rotationSpeed * dt));
  }
}

void PlayerController::LateUpdate() {
  // Turns the ring and labels to the camera after the frame's updates, so they follow where the
  // figure and camera ended up. The rig's camera is preferred, then the main one; with neither,
  // the labels keep their rotation.
  if (duplicate_ || !joystick) return;
  engine::Component* camera = nullptr;
  if (CameraController* rig = CameraController::ins(); rig && rig->cam) camera = rig->cam.get();
  if (!camera) camera = engine::Camera::main(runtime());
  if (!camera) return;
  const Vector3 eye = camera->transform().position();

  if (engine::ui::Image* ring = backupCircle.get()) {
    FaceAwayFrom(ring->transform(), eye);
    // The fill copies the ring's rotation instead of computing its own, so the two stay aligned.
    if (engine::ui::Image* fill = mainCircle.get())
      fill->transform().SetRotation(ring->transform().rotation());
  }
  if (engine::SceneObject* label = rateRot.get()) {
    engine::Transform& t = label->transform();
    t.LookAt(eye);
    // Only the yaw is kept, so the label stays upright however high the camera is.
    t.SetEulerAngles({0, t.eulerAngles().y, 0});
  }
  if (engine::SceneObject* text = textHolder.get()) FaceAwayFrom(text->transform(), eye);
}

// --- shelf ring and buying ------------------------------------------------------------------------

void PlayerController::ShowRings(bool show) {
  if (engine::ui::Image* ring = backupCircle.get()) ring->gameObject()->SetActive(show);
  if (engine::ui::Image* fill = mainCircle.get()) fill->gameObject()->SetActive(show);
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(kShelfTag)) return;
  ShowRings(true);
}

// Timer and ring fill grow by the same frame time, the fill as a share of kBuySeconds, so a ring
// that started empty is full when the purchase fires. The timer is then pushed far below zero,
// which allows one purchase per visit; OnTriggerExit sets it back to 0.
void PlayerController::OnTriggerStay(engine::Collider& other) {
  if (!other.CompareTag(kShelfTag)) return;
  const float dt = time().deltaTime;
  stayTime += dt;
  LevelCalls& calls = Calls();
  // Runs on each stay call until the save record marks the wear tutorial as done.
  if (DataManager* d = Data(); d && !d->playerData.isDoneWearTuto && calls.TutorialActive())
    calls.TutorialWearStep();
  if (engine::ui::Image* fill = mainCircle.get()) fill->SetFillAmount(fill->fillAmount() + dt / kBuySeconds);
  if (stayTime <= kBuySeconds) return;
  // Set before the purchase is processed, so the ring is spent whatever the outcome, including a
  // refusal for lack of coins.
  stayTime = kRingDone;
  ShowRings(false);
  if (Shelf* shelf = other.gameObject()->GetComponent<Shelf>()) ProcessBuyClothes(*shelf);
}

void PlayerController::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(kShelfTag)) return;
  stayTime = 0;
  ShowRings(false);
  if (engine::ui::Image* fill = mainCircle.get()) fill->SetFillAmount(0);
}

// The order matters: InstantJudge scores what the figure wears, so the item has to be put on
// first.
void PlayerController::TakeItem(Item& item) {
  ChooseClothesType(item);
  InstantJudge(item);
  if (MapManager* map = MapManager::ins()) map->CheckShelfCircle(item.itemType);
}

// Free and owned items are worn at once, which for free ones works even without a save record. ADS
// and COIN items need the record, since ownership is stored there; other currencies end without a
// sale.
void PlayerController::ProcessBuyClothes(Shelf& shelf) {
  Item* item = shelf.itemPrefab.get();
  if (!item) {
    engine::Log::Warning("PlayerController:ProcessBuyClothes: the shelf " + shelf.gameObject()->name +
                         " has no item");
    return;
  }
  DataManager* record = Data();
  const bool owned = record && Contains(record->playerData.listItemOwned, item->itemId);
  if (shelf.currency == Currency::FREE || owned) {
    PlaySound(&FeelingManager::circleSound);
    TakeItem(*item);
    return;
  }
  if (shelf.currency != Currency::ADS && shelf.currency != Currency::COIN) return;  // event and reward items
  if (!record) {
    engine::Log::Error("PlayerController:ProcessBuyClothes: no save record; item " +
                       std::to_string(item->itemId) + " is not sold");
    return;
  }
  // Copied now because the ad callback needs it even when the item itself has been destroyed by
  // then.
  const ItemType category = item->itemType;

  if (shelf.currency == Currency::ADS) {
    if (!Utility::CheckInternetReal()) {
      PlaySound(&FeelingManager::wearFailSound);
      // Nothing was worn, but the shelf markers of this category are still brought up to date, as
      // on each path that refuses or completes a sale.
      if (MapManager* map = MapManager::ins()) map->CheckShelfCircle(category);
      if (UIManager* ui = UIManager::ins()) ui->ShowMsg(kNoInternetKey, "");
      return;
    }
    // The reward may come after the player has walked on, or after the shelf was refilled: it is
    // paid for the item that was asked for, and worn if that copy is still there.
    engine::Handle<PlayerController> self(this);
    engine::Handle<Item> asked(item);
    const int itemId = item->itemId;
    LongAdController::Instance()->ShowRewardedAd(AdPlacement::kGetRewardedItem,
                                                 [self, asked, itemId, category] {
                                                   if (self)
                                                     self->OnAdItemRewarded(asked.get(), itemId, category);
                                                 });
    return;
  }

  PlayerData& player = record->playerData;
  // A negative price counts as 0; otherwise the subtraction below would add coins.
  const int price = std::max(0, shelf.price);
  if (player.coin < price) {
    PlaySound(&FeelingManager::wearFailSound);
    if (MapManager* map = MapManager::ins()) map->CheckShelfCircle(category);
    if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasOfferGold);
    return;
  }
  PlaySound(&FeelingManager::circleSound);
  // Coins and ownership change together before the single save, so the stored record does not hold
  // a payment without its item.
  player.coin = std::max(0, player.coin - price);
  AddOwned(player, item->itemId);
  record->SaveData();
  GAManager::VirtualCurrencySpent("Coin", price, std::to_string(item->itemId));
  GAManager::LogEvent("buy_item");
  TakeItem(*item);
  Calls().ShowGold(player.coin);
}

// Finishes a sale paid by an ad. Ownership is recorded from the id alone, so the reward counts
// even if `item` is null because the shelf's copy is gone; in that case only the shelf markers are
// refreshed.
void PlayerController::OnAdItemRewarded(Item* item, int itemId, ItemType category) {
  PlaySound(&FeelingManager::circleSound);
  if (DataManager* record = Data()) {
    AddOwned(record->playerData, itemId);
    record->SaveData();
  } else {
    engine::Log::Error("PlayerController:ProcessBuyClothes: no save record for the rewarded item " +
                       std::to_string(itemId));
  }
  if (item) {
    TakeItem(*item);
  } else if (MapManager* map = MapManager::ins()) {
    map->CheckShelfCircle(category);
  }
  const std::string id = std::to_string(itemId);
  GAManager::LogEvent("unlock_item", "name", id);
  GAManager::LogEvent("get_RW_item", {{"group_type", std::string(ToString(category))}, {"name", id}});
}

// --- presets, effects, colours ------------------------------------------------------------------

void PlayerController::SetupPreset() {
  // Restores what the save record says the player wears. A missing outfit, or one of type Title,
  // is replaced by style 0, which is written into the record in memory but not saved here. The
  // effect is handled apart from the outfit, so it is restored whichever branch ran.
  DataManager* record = Data();
  if (!record) {
    engine::Log::Warning("PlayerController:SetupPreset: no save record; nothing is worn");
    return;
  }
  PlayerData& player = record->playerData;
  if (!player.curOutfit || player.curOutfit->type == StyleType::Title) {
    const StyleData* first = CustomStyleManager::ins() ? CustomStyleManager::ins()->GetStyleData(0) : nullptr;
    if (first) {
      player.curOutfit = *first;
      // Points at the record's own copy, not at the style manager's entry.
      WearPlayerPreset(&*player.curOutfit);
    } else {
      engine::Log::Warning("PlayerController:SetupPreset: no style 0 to wear");
    }
  } else if (player.curOutfit->type == StyleType::OutfitPack) {
    WearPlayerPreset(&*player.curOutfit);
  }
  if (player.curEffect && player.curEffect->type == StyleType::Effect)
    WearEffect(player.curEffect->effectPrefab.get());
}

void PlayerController::WearPlayerPreset(const StyleData* preset) {
  const auto tinted = [this](HairType type, engine::Color colour) { return ie_WearPreset(type, colour); };
  // When no preset was started, shoes and colours stay as they are.
  if (!StartPreset(preset, false, tinted)) return;
  // Unlike the display figure, the player takes its animated shoes off for a preset without shoes.
  if (preset->shoeType == ShoeType::None) {
    itemAdvancedShoe.Reset();
    if (advancedShoe) engine::DestroyChildren(advancedShoe->transform());
    shoeType = ShoeType::None;
  }
  // One code picks both materials, so body and face keep matching.
  ChangePlayerColor(SkinOf(preset->skinColorCode), FaceOf(preset->skinColorCode));
}

std::shared_ptr<engine::Material> PlayerController::SkinOf(int code) {
  GameConfig* c = Config();
  return c ? Character::SkinMaterial(*c, code) : nullptr;
}

// A code outside the list falls back to entry 0, which exists because an empty list has already
// returned.
std::shared_ptr<engine::Material> PlayerController::FaceOf(int code) {
  GameConfig* c = Config();
  if (!c || c->listFaceMat.empty()) return nullptr;
  if (code < 0 || code >= static_cast<int>(c->listFaceMat.size())) {
    engine::Log::Warning("PlayerController:FaceOf: skin colour code " + std::to_string(code) +
                         " is not in the face list; using 0");
    code = 0;
  }
  return c->listFaceMat[static_cast<size_t>(code)];
}

void PlayerController::ChangePlayerColor(std::shared_ptr<engine::Material> skin,
                                         std::shared_ptr<engine::Material> face) {
  for (auto& mesh : listSkinMesh)
    if (mesh) mesh->SetSharedMaterial(skin);
  // The head has its own mesh and takes the face material, so it is not tinted with the body
  // meshes.
  if (skinHeadMesh) skinHeadMesh->SetSharedMaterial(face);
}

// The old effect is removed from both holders first, since the new one may belong to the other
// holder. A null template therefore just takes the effect off.
void PlayerController::WearEffect(engine::SceneObject* effectTemplate) {
  if (effectTopHold) engine::DestroyChildren(effectTopHold->transform());
  if (effectBackHold) engine::DestroyChildren(effectBackHold->transform());
  if (!effectTemplate) return;
  const PlayerEffect* marker = effectTemplate->GetComponent<PlayerEffect>();
  if (!marker) {
    engine::Log::Warning("PlayerController:WearEffect: " + effectTemplate->name + " is not an effect");
    return;
  }
  engine::SceneObject* holder = marker->isTop ? effectTopHold.get() : effectBackHold.get();
  if (!holder) {
    engine::Log::Warning("PlayerController:WearEffect: no holder for " + effectTemplate->name);
    return;
  }
  engine::SceneObject* effect = runtime().Instantiate(*effectTemplate, &holder->transform());
  engine::Transform& t = effect->transform();
  // Clears the local offset, turn and scale, so the effect sits exactly on its holder.
  t.SetLocalPosition(Vector3(0));
  t.SetLocalRotation(engine::math::Identity());
  t.SetLocalScale(Vector3(1));
}

// --- hair ---------------------------------------------------------------------------------------

void PlayerController::WearClothes(HairType type) {
  // The base puts the hair on; the handles to its item and renderer are then looked up again,
  // since they pointed at the previous copy.
  Character::WearClothes(type);
  hairItem.Reset();
  currentHair.Reset();
  // Tests the figure's hairType as the base left it, not the requested `type`, so no copy is
  // searched for when none is worn.
  if (hairType == HairType::None || !hairHolder) return;
  // The new copy is the last child that is not on its way out.
  const auto& children = hairHolder->transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    engine::SceneObject* hair = (*it)->gameObject();
    // Old hair stays among the children until its destruction is carried out, so it has to be
    // stepped over.
    if (hair->IsDestroyPending()) continue;
    hairItem = hair->GetComponent<Item>();
    currentHair = hair->GetComponentInChildren<engine::MeshRenderer>(true);
    break;
  }
}

void PlayerController::WearClothes(HairType type, const engine::Color& colour) {
  WearTintedHair(type, colour, hairMaterial, currentHair, hairItem);
}

// The cast relies on the callback being handed the figure that started the task, which is this
// player. Type and colour are captured by value because the hair is put on later, after loading.
engine::Task PlayerController::ie_WearPreset(HairType type, engine::Color colour) {
  return ie_WearWhenLoaded(type, [type, colour](Character& figure) {
    static_cast<PlayerController&>(figure).WearClothes(type, colour);
  });
}

// --- title --------------------------------------------------------------------------------------

void PlayerController::SetupTitle() {
  // Searches the titles from the last row back and takes the first whose minStars is reached, so
  // the table must be in ascending order. With rows at 0, 10 and 20, for instance, 15 stars would
  // pick the row at 10. Without a save record the count is 0.
  engine::TextMesh* text = titTxt.get();
  if (!text) return;
  const int stars = Data() ? Data()->playerData.starEarn : 0;
  for (auto row = kTitles.rbegin(); row != kTitles.rend(); ++row) {
    if (stars < row->minStars) continue;
    text->SetText(row->text);
    if (auto colour = engine::ui::ParseColor(row->colour)) text->color = *colour;
    return;
  }
  text->SetText("");
}

// --- salons, stage, reset -----------------------------------------------------------------------

void PlayerController::ShowJoystick(bool show) {
  // The screens show and hide the joystick through the screen manager's object; this figure's own
  // joystick stands in when there is none.
  UIManager* ui = UIManager::ins();
  if (ui && ui->moveJoystick)
    ui->moveJoystick->SetActive(show);
  else if (engine::ui::Joystick* stick = joystick.get())
    stick->gameObject()->SetActive(show);
}

// Shared entry into both salons. Returns false, with nothing changed, when the countdown is below
// the guard time; callers then leave the camera alone too.
bool PlayerController::EnterSalon(engine::Transform& mover, const engine::Transform& seat,
                                  const Vector3& target, CanvasID screen) {
  if (Calls().Countdown() < kSalonGuardSeconds) return false;
  // The navigation agent is switched off so that it does not pull against the tween; StandUp turns
  // it on again.
  if (agent) agent->SetEnabled(false);
  // The screen opens only on arrival. The callback captures just the screen id, so it does not
  // depend on this figure.
  engine::DOMove(mover, target, kSalonMoveSeconds).OnComplete([screen] {
    if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(screen);
  });
  if (engine::SceneObject* body = model.get()) {
    // Half a turn about the world's up axis: a seat with a yaw of 30 degrees has the figure face
    // 210.
    const Quaternion facing = engine::math::AngleAxis(180, engine::math::Up) * seat.rotation();
    engine::DORotate(body->transform(), engine::math::ToEuler(facing), kSalonMoveSeconds);
  }
  ShowJoystick(false);
  Calls().HideGameplay();
  if (UIManager* ui = UIManager::ins()) ui->CloseCanvas(CanvasID::CanvasCabin);
  return true;
}

void PlayerController::SitDown(engine::Transform& desk) {
  engine::Transform& mover = trans ? trans->transform() : transform();
  // The target lies 0.125 below the desk's origin along the desk's own up axis.
  if (!EnterSalon(mover, desk, desk.position() - desk.up() * kDeskSink, CanvasID::CanvasHairSalon)) return;
  if (CameraController* rig = CameraController::ins()) rig->SetCamHairSalon(desk);
}

void PlayerController::EnterSkinCapsule(engine::Transform& capsule) {
  if (!EnterSalon(transform(), capsule, capsule.position(), CanvasID::CanvasSkinSalon)) return;
  if (CameraController* rig = CameraController::ins()) rig->SetCamSkinSalon(capsule);
}

void PlayerController::StandUp() {
  // Steps 1.5 units forward from where the body faces; without a model the target is the current
  // position. Joystick and agent come back only when the step is over, so neither interferes with
  // the tween.
  engine::Transform& mover = trans ? trans->transform() : transform();
  Vector3 target = mover.position();
  if (model) target = model->transform().position() + model->transform().forward() * kStandStep;
  engine::Handle<PlayerController> self(this);
  engine::DOMove(mover, target, kStandSeconds).OnComplete([self] {
    if (!self) return;
    self->ShowJoystick(true);
    if (self->agent) self->agent->SetEnabled(true);
  });
  if (anim) anim->SetTrigger(kStandTrigger);
  RefreshAnim("");
}

// Moves the figure at once, with the agent off during the jump so that it does not hold on to the
// old position. The model is always turned to the identity rotation, the mover only when
// uprightMover is set.
void PlayerController::PlaceAt(const Vector3& position, bool uprightMover) {
  if (agent) agent->SetEnabled(false);
  engine::Transform& mover = trans ? trans->transform() : transform();
  mover.SetPosition(position);
  if (uprightMover) mover.SetLocalRotation(engine::math::Identity());
  if (model) model->transform().SetRotation(engine::math::Identity());
  if (agent) agent->SetEnabled(true);
}

void PlayerController::MoveToStage() {
  // Set first, so Update no longer reads the joystick from here on. The speed is zeroed further
  // down because ControlMove, which normally writes it, has stopped running.
  isPerforming = true;
  PlaceAt(MapManager::ins() ? MapManager::ins()->startCatwalkPos : transform().position(), false);
  if (engine::Animator* body = anim.get()) {
    body->SetTrigger(kStandTrigger);
    body->SetFloat(kSpeed, 0);
  }
}

// Pending wear tasks are cancelled before undressing, or a garment that finishes loading later
// would be put on over the reset figure. Skin and face go to colour 0 before SetupPreset, which
// may replace them and leaves them as the default when no outfit is worn.
void PlayerController::ResetPlayer() {
  CancelPendingWear();
  WearNothing();
  ChangePlayerColor(SkinOf(0), FaceOf(0));
  SetupPreset();
  isPerforming = false;
  Vector3 start = transform().position();
  // Without a map or a start point the figure is reset where it stands.
  if (MapManager* map = MapManager::ins(); map && map->initPos) start = map->initPos->transform().position();
  PlaceAt(start, true);
  if (engine::Animator* body = anim.get()) {
    body->Play(kMove);
    body->SetFloat(kSpeed, 0);
  }
  ShowRings(false);
}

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
#include "screens/framework/UIManager.h"
#include "services/GAManager.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "world/Shelf.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::StandardAnimations::kMove;
using engine::StandardAnimations::kSpeed;
using engine::StandardAnimations::kStandTrigger;
using Vemko::Firebase::Analytics::GAManager;

namespace {

constexpr const char* kShelfTag = "Shelf";
constexpr const char* kNoInternetKey = "msg_no_internet";
// stayTime after a completed ring: far enough below zero that no stay can bring it back over the
// threshold before the player leaves the shelf.
constexpr float kRingDone = -99999.f;
constexpr float kDeskSink = 0.125f;
constexpr float kSalonMoveSeconds = 1.f;
constexpr float kStandStep = 1.5f;
constexpr float kStandSeconds = 0.5f;
constexpr float kFlatEpsilon = 1e-5f;

// A direction on the ground plane, unit length, or zero when it has (almost) no horizontal part.
Vector3 Flat(Vector3 v) {
  v.y = 0;
  const float length = glm::length(v);
  return length > kFlatEpsilon ? v / length : Vector3(0);
}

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

void PlaySound(const SoundInfor FeelingManager::*sound) {
  if (FeelingManager* feel = FeelingManager::ins()) feel->PlaySoundOneShot(feel->*sound);
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void AddOwned(PlayerData& data, int itemId) {
  if (!Contains(data.listItemOwned, itemId)) data.listItemOwned.push_back(itemId);
}

struct TitleRow {
  int minStars;
  const char* text;
  const char* colour;
};
// By stars earned over all levels, highest first.
constexpr TitleRow kTitles[] = {
    {500, "QUEEN", "#F8D04F"}, {275, "STAR", "#F57358"},     {175, "IDOL", "#ED88FD"},
    {100, "ICON", "#EDFF2D"},  {50, "STYLISH", "#9BFD38"},   {5, "AMATEUR", "#FFFFFF"},
};

}  // namespace

// --- life cycle ---------------------------------------------------------------------------------

void PlayerController::Awake() {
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
  // The ads manager may register after this figure woke up: listen on whichever one answers now and
  // remember it, so the listener is taken off the same list on disable.
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(runtime());
  if (notAvailableListener_ >= 0 && listenedAds_ == &ads) return;
  notAvailableListener_ = ads.onRewardedAdNotAvailable.AddListener(
      *this, [](PlayerController& self, const std::string& placement) { self.OnRewardedAdNotAvailable(placement); });
  listenedAds_ = &ads;
}

void PlayerController::OnDisable() {
  if (notAvailableListener_ < 0) return;
  // A list of an ads manager that has gone since is not touched; the listener's owner keeps it quiet.
  Vemko::Ads::AdsService& ads = Vemko::Ads::AdsFor(runtime());
  if (&ads == listenedAds_) ads.onRewardedAdNotAvailable.RemoveListener(notAvailableListener_);
  notAvailableListener_ = -1;
  listenedAds_ = nullptr;
}

void PlayerController::OnDestroy() {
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
  remap(config);
  remap(data);
}

void PlayerController::OnRewardedAdNotAvailable(const std::string&) {
  if (UIManager* ui = UIManager::ins()) ui->ShowMsg(kNoInternetKey, "");
}

GameConfig* PlayerController::Config() {
  if (!config) config = runtime().FindObjectOfType<GameConfig>(true);
  return config.get();
}

DataManager* PlayerController::Data() {
  if (!data) data = runtime().FindObjectOfType<DataManager>(true);
  return data.get();
}

LevelCalls& PlayerController::Calls() { return runtime().Extension<LevelCalls>(); }

// --- walking ------------------------------------------------------------------------------------

void PlayerController::Update() {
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
  if (magnitude > 1) {
    input /= magnitude;
    magnitude = 1;
  }

  for (Item* garment : {itemDress.get(), itemAdvancedShirt.get(), itemAdvancedSkirt.get(), itemAdvancedShoe.get(),
                        itemAdvancedScarf.get()})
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
  if (direction == Vector3(0)) return;
  if (engine::SceneObject* mover = trans.get()) mover->transform().Translate(direction * kWalkSpeed * dt);
  if (engine::SceneObject* body = model.get()) {
    engine::Transform& t = body->transform();
    t.SetRotation(RotateTowards(t.rotation(), engine::math::LookRotation(direction, engine::math::Up),
                                rotationSpeed * dt));
  }
}

void PlayerController::LateUpdate() {
  if (duplicate_ || !joystick) return;
  engine::Component* camera = nullptr;
  if (CameraController* rig = CameraController::ins(); rig && rig->cam) camera = rig->cam.get();
  if (!camera) camera = engine::Camera::main(runtime());
  if (!camera) return;
  const Vector3 eye = camera->transform().position();

  if (engine::ui::Image* ring = backupCircle.get()) {
    FaceAwayFrom(ring->transform(), eye);
    if (engine::ui::Image* fill = mainCircle.get()) fill->transform().SetRotation(ring->transform().rotation());
  }
  if (engine::SceneObject* label = rateRot.get()) {
    engine::Transform& t = label->transform();
    t.LookAt(eye);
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

void PlayerController::OnTriggerStay(engine::Collider& other) {
  if (!other.CompareTag(kShelfTag)) return;
  const float dt = time().deltaTime;
  stayTime += dt;
  LevelCalls& calls = Calls();
  if (DataManager* d = Data(); d && !d->playerData.isDoneWearTuto && calls.TutorialActive()) calls.TutorialWearStep();
  if (engine::ui::Image* fill = mainCircle.get()) fill->SetFillAmount(fill->fillAmount() + dt / kBuySeconds);
  if (stayTime <= kBuySeconds) return;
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

void PlayerController::TakeItem(Item& item) {
  ChooseClothesType(item);
  InstantJudge(item);
  if (MapManager* map = MapManager::ins()) map->CheckShelfCircle(item.itemType);
}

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
    engine::Log::Error("PlayerController:ProcessBuyClothes: no save record; item " + std::to_string(item->itemId) +
                       " is not sold");
    return;
  }
  const ItemType category = item->itemType;

  if (shelf.currency == Currency::ADS) {
    if (!Utility::CheckInternetReal()) {
      PlaySound(&FeelingManager::wearFailSound);
      if (MapManager* map = MapManager::ins()) map->CheckShelfCircle(category);
      if (UIManager* ui = UIManager::ins()) ui->ShowMsg(kNoInternetKey, "");
      return;
    }
    // The reward may come after the player has walked on, or after the shelf was refilled: it is
    // paid for the item that was asked for, and worn if that copy is still there.
    engine::Handle<PlayerController> self(this);
    engine::Handle<Item> asked(item);
    const int itemId = item->itemId;
    LongAdController::Instance()->ShowRewardedAd(AdPlacement::kGetRewardedItem, [self, asked, itemId, category] {
      if (self) self->OnAdItemRewarded(asked.get(), itemId, category);
    });
    return;
  }

  PlayerData& player = record->playerData;
  const int price = std::max(0, shelf.price);
  if (player.coin < price) {
    PlaySound(&FeelingManager::wearFailSound);
    if (MapManager* map = MapManager::ins()) map->CheckShelfCircle(category);
    if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(CanvasID::CanvasOfferGold);
    return;
  }
  PlaySound(&FeelingManager::circleSound);
  player.coin = std::max(0, player.coin - price);
  AddOwned(player, item->itemId);
  record->SaveData();
  GAManager::VirtualCurrencySpent("Coin", price, std::to_string(item->itemId));
  GAManager::LogEvent("buy_item");
  TakeItem(*item);
  Calls().ShowGold(player.coin);
}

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
  if (!preset || preset->type == StyleType::Title) return;
  // Copied: the record may be replaced while the tasks run.
  const StyleData d = *preset;
  CancelPendingWear();
  StartTask(ie_WearPreset(d.emoType));
  if (d.shirtType != ShirtType::None) StartTask(ie_WearPreset(d.shirtType));
  if (d.skirtType != SkirtType::None) StartTask(ie_WearPreset(d.skirtType));
  if (d.shoeType != ShoeType::None) {
    StartTask(ie_WearPreset(d.shoeType));
  } else {
    itemAdvancedShoe.Reset();
    if (advancedShoe) engine::DestroyChildren(advancedShoe->transform());
    shoeType = ShoeType::None;
  }
  if (d.isUseDefaultHair)
    StartTask(ie_WearPreset(d.hairType));
  else
    StartTask(ie_WearPreset(d.hairType, d.hairColor));
  if (d.dressType != FullDressType::None) StartTask(ie_WearPreset(d.dressType));
  if (d.glassType != GlassType::None) StartTask(ie_WearPreset(d.glassType)); else WearClothes(GlassType::None);
  if (d.neckType != NeckType::None) StartTask(ie_WearPreset(d.neckType)); else WearClothes(NeckType::None);
  if (d.hatType != HatType::None) StartTask(ie_WearPreset(d.hatType)); else WearClothes(HatType::None);
  ChangePlayerColor(SkinMaterial(d.skinColorCode, "skinColorCode"), FaceMaterial(d.skinColorCode, "skinColorCode"));
}

int PlayerController::CheckedColour(int code, size_t count, const char* what) const {
  if (code >= 0 && static_cast<size_t>(code) < count) return code;
  engine::Log::Warning("PlayerController: " + std::string(what) + " " + std::to_string(code) + " is outside the " +
                       std::to_string(count) + " skin colours; colour 0 is used");
  return 0;
}

std::shared_ptr<engine::Material> PlayerController::SkinMaterial(int code, const char* what) {
  GameConfig* c = Config();
  if (!c || c->listSkinMat.empty()) return nullptr;
  return c->listSkinMat[CheckedColour(code, c->listSkinMat.size(), what)];
}

std::shared_ptr<engine::Material> PlayerController::FaceMaterial(int code, const char* what) {
  GameConfig* c = Config();
  if (!c || c->listFaceMat.empty()) return nullptr;
  return c->listFaceMat[CheckedColour(code, c->listFaceMat.size(), what)];
}

void PlayerController::ChangePlayerColor(std::shared_ptr<engine::Material> skin, std::shared_ptr<engine::Material> face) {
  for (auto& mesh : listSkinMesh)
    if (mesh) mesh->SetSharedMaterial(skin);
  if (skinHeadMesh) skinHeadMesh->SetSharedMaterial(face);
}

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
  t.SetLocalPosition(Vector3(0));
  t.SetLocalRotation(engine::math::Identity());
  t.SetLocalScale(Vector3(1));
}

// --- hair ---------------------------------------------------------------------------------------

void PlayerController::WearClothes(HairType type) {
  Character::WearClothes(type);
  hairItem.Reset();
  currentHair.Reset();
  if (hairType == HairType::None || !hairHolder) return;
  // The new copy is the last child that is not on its way out.
  const auto& children = hairHolder->transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    engine::SceneObject* hair = (*it)->gameObject();
    if (hair->IsDestroyPending()) continue;
    hairItem = hair->GetComponent<Item>();
    currentHair = hair->GetComponentInChildren<engine::MeshRenderer>(true);
    break;
  }
}

void PlayerController::WearClothes(HairType type, const engine::Color& colour) {
  WearClothes(type);
  if (hairType == HairType::None) return;
  if (hairMaterial) {
    if (Item* hair = hairItem.get()) hairMaterial->SetTexture("_MainTex", hair->hairTex);
    hairMaterial->SetColor("_Color", colour);
  }
  if (engine::MeshRenderer* mesh = currentHair.get()) mesh->SetSharedMaterial(hairMaterial);
}

engine::Task PlayerController::ie_WearPreset(HairType type, engine::Color colour) {
  const int generation = presetGeneration_;
  GameConfig* c = Config();
  HairData* entry = c && c->scriptableHair ? c->scriptableHair->Find(type) : nullptr;
  if (!entry) co_return;
  entry->LoadAsset();
  const double giveUpAt = runtime().time.unscaledTime + kWearWaitSeconds;
  engine::Handle<GameConfig> held(c);
  auto arrived = [held, type] {
    const HairData* e = held && held->scriptableHair ? held->scriptableHair->Find(type) : nullptr;
    return e && e->GetItem() && e->GetDeco();
  };
  co_await engine::WaitUntil([this, generation, giveUpAt, arrived] {
    return generation != presetGeneration_ || arrived() || runtime().time.unscaledTime >= giveUpAt;
  });
  if (generation != presetGeneration_) co_return;
  if (!arrived()) {
    engine::Log::Warning("PlayerController:ie_WearPreset: hair " + std::string(ToString(type)) +
                         " did not arrive in 5 s; the hair stays as it was");
    co_return;
  }
  WearClothes(type, colour);
}

// --- title --------------------------------------------------------------------------------------

void PlayerController::SetupTitle() {
  engine::TextMesh* text = titTxt.get();
  if (!text) return;
  const int stars = Data() ? Data()->playerData.starEarn : 0;
  for (const TitleRow& row : kTitles) {
    if (stars < row.minStars) continue;
    text->SetText(row.text);
    if (auto colour = engine::ui::ParseColor(row.colour)) text->color = *colour;
    return;
  }
  text->SetText("");
}

// --- salons, stage, reset -----------------------------------------------------------------------

void PlayerController::ShowJoystick(bool show) {
  if (engine::ui::Joystick* stick = joystick.get()) stick->gameObject()->SetActive(show);
}

bool PlayerController::EnterSalon(engine::Transform& mover, const engine::Transform& seat, const Vector3& target,
                                  CanvasID screen) {
  if (Calls().Countdown() < kSalonGuardSeconds) return false;
  if (agent) agent->SetEnabled(false);
  engine::DOMove(mover, target, kSalonMoveSeconds).OnComplete([screen] {
    if (UIManager* ui = UIManager::ins()) ui->OpenCanvas(screen);
  });
  if (engine::SceneObject* body = model.get()) {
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
  if (!EnterSalon(mover, desk, desk.position() - desk.up() * kDeskSink, CanvasID::CanvasHairSalon)) return;
  if (CameraController* rig = CameraController::ins()) rig->SetCamHairSalon(desk);
}

void PlayerController::EnterSkinCapsule(engine::Transform& capsule) {
  if (!EnterSalon(transform(), capsule, capsule.position(), CanvasID::CanvasSkinSalon)) return;
  if (CameraController* rig = CameraController::ins()) rig->SetCamSkinSalon(capsule);
}

void PlayerController::StandUp() {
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

void PlayerController::PlaceAt(const Vector3& position, bool uprightMover) {
  if (agent) agent->SetEnabled(false);
  engine::Transform& mover = trans ? trans->transform() : transform();
  mover.SetPosition(position);
  if (uprightMover) mover.SetLocalRotation(engine::math::Identity());
  if (model) model->transform().SetRotation(engine::math::Identity());
  if (agent) agent->SetEnabled(true);
}

void PlayerController::MoveToStage() {
  isPerforming = true;
  PlaceAt(MapManager::ins() ? MapManager::ins()->startCatwalkPos : transform().position(), false);
  if (engine::Animator* body = anim.get()) {
    body->SetTrigger(kStandTrigger);
    body->SetFloat(kSpeed, 0);
  }
}

void PlayerController::ResetPlayer() {
  CancelPendingWear();
  WearNothing();
  ChangePlayerColor(SkinMaterial(0, "colour"), FaceMaterial(0, "colour"));
  SetupPreset();
  isPerforming = false;
  Vector3 start = transform().position();
  if (MapManager* map = MapManager::ins(); map && map->initPos) start = map->initPos->transform().position();
  PlaceAt(start, true);
  if (engine::Animator* body = anim.get()) {
    body->Play(kMove);
    body->SetFloat(kSpeed, 0);
  }
  ShowRings(false);
}

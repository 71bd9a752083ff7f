/*
 * Dresses a figure and keeps its body parts, blinking and animation in step with what it wears. A
 * preset starts wear tasks that wait for the catalogue's templates and then call a WearClothes
 * overload, which empties the holder, asks the configuration for a copy or a material, and hangs
 * or paints it. The preset generation ties these tasks together: cancelling raises it, and a task
 * holding an older number ends without wearing anything. A full dress and separate shirts or
 * skirts displace each other, so the order of clearing and placing matters in those overloads.
 */
#include "characters/Character.h"

#include <string>
#include <type_traits>

#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/StyleData.h"
#include "characters/PlayerController.h"
#include "core/EnumReflection.h"
#include "core/Timer.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace {

// The configuration of a runtime, remembered so that wearing does not search the scene each time.
struct ConfigCache {
  explicit ConfigCache(engine::Runtime&) {}
  engine::Handle<GameConfig> config;
};

// The catalogue record of `type` (writable: loading fills its references), or null.
template <class E>
ItemData<CategoryOf<E>>* RecordOf(GameConfig& config, E type) {
  ItemData<CategoryOf<E>>* found = nullptr;
  config.ForEachSlot([&](auto& slot, const char*) {
    using Catalogue = std::decay_t<decltype(*slot)>;
    // Decided at compile time, so Find is instantiated only for the catalogue whose category
    // matches the enum.
    if constexpr (Catalogue::kCategory == CategoryOf<E>)
      if (slot) found = slot->Find(type);
  });
  return found;
}

bool Worn(const engine::Handle<Item>& item) {
  Item* i = item.get();
  // Destruction is delayed, so a handle can still resolve to a garment that is already on its way
  // out; such a garment does not count as worn.
  return i && i->gameObject() && !i->gameObject()->IsDestroyPending();
}

void SetActive(const engine::Handle<engine::MeshRenderer>& mesh, bool active) {
  if (engine::MeshRenderer* m = mesh.get()) m->gameObject()->SetActive(active);
}

void SetMaterial(const engine::Handle<engine::MeshRenderer>& mesh,
                 const std::shared_ptr<engine::Material>& material) {
  if (engine::MeshRenderer* m = mesh.get()) m->SetSharedMaterial(material);
}

void Clear(const engine::Handle<engine::SceneObject>& holder) {
  if (engine::SceneObject* h = holder.get()) engine::DestroyChildren(h->transform());
}

// Deactivates and reactivates the object an animator sits on, so that it starts its current state
// again. An animator on the figure's own object (or above it) is toggled as a component instead:
// deactivating the figure would stop its own tasks.
void Restart(engine::Animator* animator, const engine::Component& figure) {
  if (!animator || !animator->gameObject()) return;
  engine::SceneObject* object = animator->gameObject();
  if (figure.transform().IsChildOf(&object->transform())) {
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    return;
  }
  // An object that is already off stays off, since the toggle would otherwise switch on something
  // hidden on purpose.
  if (!object->activeSelf()) return;
  object->SetActive(false);
  object->SetActive(true);
}

// The object a garment restarts on: its own animator's, else its root.
engine::Animator* GarmentAnimator(Item* garment) { return garment ? garment->anim.get() : nullptr; }

// Every wear task: look the entry up, start its loading, wait for both templates, wear.
template <class E, class Wear>
engine::Task ie_WaitAndWear(engine::Handle<Character> self, int generation, E type, Wear wear) {
  // The task keeps a handle, not a pointer, because the figure may be destroyed between frames.
  // The pointer is fetched anew after each wait.
  Character* figure = self.get();
  if (!figure || figure->presetGeneration() != generation) co_return;
  GameConfig* config = Character::Config(figure->runtime());
  auto* record = config ? RecordOf(*config, type) : nullptr;
  if (!record) co_return;  // no catalogue entry: nothing to wear
  record->LoadAsset();
  engine::Runtime& rt = figure->runtime();
  // Unscaled time keeps the limit running while the game's time scale is 0.
  const double start = rt.time.unscaledTime;
  // The item and the decoration must both be there; either one missing keeps the task waiting
  // until the time limit.
  while (!record->GetItem() || !record->GetDeco()) {
    if (rt.time.unscaledTime - start >= Character::kWearWaitSeconds) {
      engine::Log::Warning("Character:ie_WearPreset: " + figure->gameObject()->name +
                           " gave up waiting for " + std::string(ToString(CategoryOf<E>)) + " " +
                           std::string(ToString(type)) + "; it stays as it was");
      co_return;
    }
    co_await engine::NextFrame();
    // A frame has passed, so the figure may be gone or a newer preset may have begun. Wearing
    // without this check would put an old piece over the new choice.
    figure = self.get();
    if (!figure || figure->presetGeneration() != generation) co_return;
  }
  // The loaded template is passed only to tell the overload about the piece, such as its wearType;
  // what the figure wears is a separate copy or material from the configuration.
  wear(*figure, type, record->GetItem());
}

}  // namespace

// ---- configuration ----------------------------------------------------------------------------------

GameConfig* Character::Config(engine::Runtime& runtime) {
  ConfigCache& cache = runtime.Extension<ConfigCache>();
  // The scene is searched only while the remembered handle is empty, so a configuration that
  // appears later is still found on a following call.
  if (!cache.config) cache.config = runtime.FindObjectOfType<GameConfig>(true);
  return cache.config.get();
}

std::shared_ptr<engine::Material> Character::SkinMaterial(const GameConfig& config, int colorCode) {
  // An empty list gives null and any code outside the list gives entry 0: with four materials,
  // code 3 is used as it is, while 4 and -1 both become 0.
  if (config.listSkinMat.empty()) return nullptr;
  if (colorCode < 0 || colorCode >= static_cast<int>(config.listSkinMat.size())) {
    engine::Log::Warning("Character:SkinMaterial: skin colour code " + std::to_string(colorCode) +
                         " is not in the skin list; using 0");
    colorCode = 0;
  }
  return config.listSkinMat[static_cast<size_t>(colorCode)];
}

// Bare legs show the player's skin colour on every figure, opponents and the display model included.
std::shared_ptr<engine::Material> Character::BareSkin() const {
  GameConfig* config = Config(runtime());
  if (!config) return nullptr;
  const PlayerController* player = PlayerController::ins();
  // Without a player the first skin colour is used.
  return SkinMaterial(*config, player ? player->currentColorCode : 0);
}

// ---- life -------------------------------------------------------------------------------------------

void Character::Awake() {
  // The material the head starts with is what a blink returns to until an emotion replaces it.
  if (engine::MeshRenderer* head = headMesh.get()) eyeMatCurrent = head->sharedMaterial();
  StartBlink();
}

// Deactivation stops the blink with every other task; it comes back with the figure.
void Character::OnEnable() { StartBlink(); }

void Character::StartBlink() {
  // Awake and OnEnable both come here, so a loop that is still running is kept; a second one would
  // make the figure blink twice per period.
  for (const engine::TaskHandle& h : blink_.list)
    if (h.IsRunning()) return;
  blink_.list.clear();
  if (engine::TaskHandle h = StartTask(ie_Blink())) blink_.list.push_back(h);
}

engine::Task Character::ie_Blink() {
  while (true) {
    // The loop does not wait for the eyes to reopen, so the period is counted from one closing to
    // the next.
    co_await engine::WaitForSeconds(kBlinkPeriod);
    EyeCloseOneShot();
  }
}

void Character::EyeCloseOneShot() {
  // With no closed-eye material the blink is skipped and the head keeps its face.
  if (!eyeCloseMatCurrent) return;
  SetMaterial(headMesh, eyeCloseMatCurrent);
  Timer::Schedule(this, kBlinkClosed, [this] { EyeOpenOneShot(); });
}

// Reads the open-eye material when the timer fires, so an emotion put on while the eyes were shut
// is the one that shows.
void Character::EyeOpenOneShot() { SetMaterial(headMesh, eyeMatCurrent); }

// Passes the figure's handles through the remap. A handle member added to the class needs its
// place here too, and a subclass calls this before remapping its own.
void Character::OnRemap(const engine::Remap& remap) {
  remap(anim);
  remap(leftFoot);
  remap(rightFoot);
  for (auto* h : {&hatHolder, &shirtHolder, &skirtHolder, &hairHolder, &neckHolder, &wingHolder, &glassHolder,
                  &bagHolder, &advancedShirt, &advancedDress, &advancedSkirt, &advancedShoe, &advancedScarf})
    remap(*h);
  for (auto* m : {&headMesh, &bodyTopMesh, &rightArmUpMesh, &rightArmDownMesh, &leftArmUpMesh,
                  &leftArmDownMesh, &leftLegUpMesh, &leftLegDownMesh, &rightLegUpMesh, &rightLegDownMesh})
    remap(*m);
  for (auto& m : listSkinMesh) remap(m);
  for (auto* i :
       {&itemHair, &itemAdvancedShirt, &itemDress, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    remap(*i);
}

// ---- placing and restarting ------------------------------------------------------------------------------

void Character::Place(engine::SceneObject& instance, engine::SceneObject& holder) const {
  engine::Transform& t = instance.transform();
  // The copy takes the holder's space and is then centred and unrotated in it. Its scale is left
  // alone; the full dress sets its own after this call.
  t.SetParent(&holder.transform(), false);
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

void Character::RestartInStep(Item* garment) {
  // The figure restarts together with the new garment, so both animations begin at the same
  // moment; restarting only the garment would leave it out of step with the body.
  Restart(anim.get(), *this);
  if (!garment) return;
  if (engine::Animator* a = GarmentAnimator(garment)) {
    Restart(a, *this);
  } else if (engine::SceneObject* o = garment->gameObject(); o && o->activeSelf()) {
    o->SetActive(false);
    o->SetActive(true);
  }
}

// A garment whose holder was just emptied counts as none at once, not only once the frame ends.
void Character::ForgetDestroyedGarments() {
  for (auto* i :
       {&itemHair, &itemAdvancedShirt, &itemDress, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    if (*i && !Worn(*i)) i->Reset();
}

void Character::PaintSlot(size_t slot, const std::shared_ptr<engine::Material>& material) {
  engine::MeshRenderer* body = bodyTopMesh.get();
  if (!body) return;
  // Works on a copy of the whole list so that the other slot keeps its material. Slot 0 is the top
  // and slot 1 the legs' part: painting slot 1 of a one-material list [a] gives [a, skin].
  std::vector<std::shared_ptr<engine::Material>> materials = body->sharedMaterials();
  if (materials.size() < 2) materials.resize(2);
  materials[slot] = material;
  body->SetSharedMaterials(std::move(materials));
}

// ---- wearing ----------------------------------------------------------------------------------------

namespace {
// Rigid models on one holder: hat, glasses, bag, wings, the base hair.
template <class E>
void WearRigid(Character& c, E type, E& field, const engine::Handle<engine::SceneObject>& holder,
               engine::SceneObject* (GameConfig::*copy)(E)) {
  // Emptied before anything is looked up, so asking for None, or for a type with no copy, leaves
  // the holder bare.
  Clear(holder);
  GameConfig* config = Character::Config(c.runtime());
  // No copy is requested without a holder, since it would have nowhere to hang.
  engine::SceneObject* instance = config && holder ? (config->*copy)(type) : nullptr;
  if (!instance) {
    // The field records what is really worn, not what was asked for.
    field = E::None;
    return;
  }
  field = type;
  engine::Transform& t = instance->transform();
  t.SetParent(&holder->transform(), false);
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}
}  // namespace

void Character::WearClothes(HatType type) {
  WearRigid(*this, type, hatType, hatHolder, &GameConfig::EnumToItem);
  // The fit depends on both hat and hair, so it is redone after a change to either.
  FitHatToHair();
}
void Character::WearClothes(GlassType type) {
  WearRigid(*this, type, glassType, glassHolder, &GameConfig::EnumToItem);
}
void Character::WearClothes(BagType type) {
  WearRigid(*this, type, bagType, bagHolder, &GameConfig::EnumToItem);
}
void Character::WearClothes(WingType type) {
  WearRigid(*this, type, wingType, wingHolder, &GameConfig::EnumToItem);
}
void Character::WearClothes(HairType type) {
  WearRigid(*this, type, hairType, hairHolder, &GameConfig::EnumToItem);
  ForgetDestroyedGarments();
  FitHatToHair();
}

namespace {
// The garment a holder carries: its last child that is not on its way out.
engine::Transform* WornIn(const engine::Handle<engine::SceneObject>& holder) {
  engine::SceneObject* h = holder.get();
  if (!h) return nullptr;
  const auto& children = h->transform().children();
  // Emptied children can still be listed for the rest of the frame. Right after a change the
  // holder may carry [old, new] and the new one is returned; with only [old] the result is null.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (!(*it)->gameObject()->IsDestroyPending()) return *it;
  return nullptr;
}
}  // namespace

void Character::FitHatToHair() {
  engine::Transform* hair = WornIn(hairHolder);
  engine::Transform* hat = WornIn(hatHolder);
  if (engine::SceneObject* holder = hatHolder.get()) {
    // The hair may carry a "HatSeat" child whose local position and scale are copied to the hat's
    // holder. Without hair or seat the holder goes back to the origin at scale 1, so no fit is
    // left over from an earlier hairstyle.
    const engine::Transform* seat = hair ? hair->Find("HatSeat") : nullptr;
    holder->transform().SetLocalPosition(seat ? seat->localPosition() : engine::Vector3(0, 0, 0));
    holder->transform().SetLocalScale(seat ? seat->localScale() : engine::Vector3(1, 1, 1));
  }
  if (!hair) return;
  // The crest is hidden only under a hat with a "CoversCrest" child. The flag is applied both
  // ways, so taking that hat off brings the crest back.
  const bool covered = hat && hat->Find("CoversCrest");
  for (engine::Transform* part : hair->children())
    if (part->gameObject()->name.starts_with("Crest")) part->gameObject()->SetActive(!covered);
}

void Character::WearClothes(NeckType type) {
  // A neck piece can hang on either of two holders, so both are emptied whatever kind comes next.
  Clear(neckHolder);
  Clear(advancedScarf);
  ForgetDestroyedGarments();
  GameConfig* config = Config(runtime());
  engine::SceneObject* instance = config ? config->EnumToItem(type) : nullptr;
  if (!instance) {
    neckType = NeckType::None;
    return;
  }
  neckType = type;
  Item* item = instance->GetComponent<Item>();
  // An advanced scarf goes to its own holder and moves in step with the body. If that holder is
  // missing, it falls through to the plain neck holder.
  if (item && item->wearType == WearType::AdvancedType && advancedScarf) {
    itemAdvancedScarf = item;
    Place(*instance, *advancedScarf);
    RestartInStep(item);
  } else if (neckHolder) {
    Place(*instance, *neckHolder);
  } else {
    // With neither holder the copy is destroyed, or it would stay in the scene unattached.
    runtime().Destroy(instance);
  }
}

void Character::WearClothes(ShoeType type) {
  Clear(advancedShoe);
  ForgetDestroyedGarments();
  GameConfig* config = Config(runtime());
  engine::SceneObject* instance = config && advancedShoe ? config->EnumToItem(type) : nullptr;
  if (!instance) {
    shoeType = ShoeType::None;
    return;
  }
  itemAdvancedShoe = instance->GetComponent<Item>();
  shoeType = type;
  Place(*instance, *advancedShoe);
  // Restarted only once it hangs on the holder, so shoe and body start together.
  RestartInStep(itemAdvancedShoe.get());
}

void Character::WearClothes(ShirtType type, Item* item) {
  Clear(shirtHolder);
  Clear(advancedShirt);
  // A shirt ends a full dress. The dress may have hidden the arms and body, so these are shown
  // again before the shirt goes on.
  Clear(advancedDress);
  HideUpperArm(false);
  HideLowerArm(false);
  HideBody(false);
  itemDress.Reset();
  dressType = FullDressType::None;
  itemAdvancedShirt.Reset();
  ForgetDestroyedGarments();
  SetActive(bodyTopMesh, true);
  for (auto* m : {&rightArmUpMesh, &rightArmDownMesh, &leftArmUpMesh, &leftArmDownMesh}) SetActive(*m, true);

  // The old shirt's material is taken off the body and arms first, so a shirt that is a model or a
  // garment does not sit over the previous paint.
  PaintSlot(0, nullptr);
  for (auto* m : {&rightArmUpMesh, &rightArmDownMesh, &leftArmUpMesh, &leftArmDownMesh})
    SetMaterial(*m, nullptr);

  // Stays None unless one of the cases below succeeds, so a missing holder, copy or material
  // leaves a bare top recorded as bare.
  shirtType = ShirtType::None;
  GameConfig* config = Config(runtime());
  // A null item is how callers ask for no shirt.
  if (!item || !config) return;
  switch (item->wearType) {
    case WearType::ModelType:
      if (engine::SceneObject* instance = shirtHolder ? config->EnumToItem(type) : nullptr) {
        Place(*instance, *shirtHolder);
        shirtType = type;
      }
      break;
    case WearType::MaterialType:
      // A painted shirt has no object: its material covers the body's slot 0 and the four arm
      // meshes.
      if (std::shared_ptr<engine::Material> mate = config->EnumToMaterial(type)) {
        PaintSlot(0, mate);
        for (auto* m : {&rightArmUpMesh, &rightArmDownMesh, &leftArmUpMesh, &leftArmDownMesh})
          SetMaterial(*m, mate);
        shirtType = type;
      }
      break;
    case WearType::AdvancedType:
      if (engine::SceneObject* instance = advancedShirt ? config->EnumToItem(type) : nullptr) {
        itemAdvancedShirt = instance->GetComponent<Item>();
        Place(*instance, *advancedShirt);
        RestartInStep(itemAdvancedShirt.get());
        shirtType = type;
      }
      break;
  }
}

void Character::WearClothes(SkirtType type, Item* item) {
  Clear(skirtHolder);
  Clear(advancedSkirt);
  // A skirt ends a full dress just as a shirt does, with the same parts shown again. The shirt's
  // own holders and paint are not touched.
  Clear(advancedDress);
  HideUpperArm(false);
  HideLowerArm(false);
  HideBody(false);
  SetActive(bodyTopMesh, true);
  for (auto* m : {&rightArmUpMesh, &rightArmDownMesh, &leftArmUpMesh, &leftArmDownMesh}) SetActive(*m, true);
  itemAdvancedSkirt.Reset();
  itemDress.Reset();
  dressType = FullDressType::None;
  ForgetDestroyedGarments();

  engine::Handle<engine::MeshRenderer>* const legs[] = {&leftLegUpMesh, &leftLegDownMesh, &rightLegUpMesh,
                                                        &rightLegDownMesh};
  // Cleared first for the case where a model or garment skirt follows a painted one; bare legs and
  // painted skirts fill the slot again below.
  PaintSlot(1, nullptr);
  for (auto* m : legs) SetMaterial(*m, nullptr);

  skirtType = SkirtType::None;
  if (!item) {
    // Bare legs show the player's skin, on every figure.
    std::shared_ptr<engine::Material> skin = BareSkin();
    PaintSlot(1, skin);
    for (auto* m : legs) SetMaterial(*m, skin);
    return;
  }
  GameConfig* config = Config(runtime());
  if (!config) return;
  switch (item->wearType) {
    case WearType::ModelType:
      if (engine::SceneObject* instance = skirtHolder ? config->EnumToItem(type) : nullptr) {
        Place(*instance, *skirtHolder);
        skirtType = type;
      }
      break;
    case WearType::MaterialType:
      // A painted skirt covers the body's slot 1 and the four leg meshes.
      if (std::shared_ptr<engine::Material> mate = config->EnumToMaterial(type)) {
        PaintSlot(1, mate);
        for (auto* m : legs) SetMaterial(*m, mate);
        skirtType = type;
      }
      break;
    case WearType::AdvancedType:
      if (engine::SceneObject* instance = advancedSkirt ? config->EnumToItem(type) : nullptr) {
        itemAdvancedSkirt = instance->GetComponent<Item>();
        Place(*instance, *advancedSkirt);
        RestartInStep(itemAdvancedSkirt.get());
        skirtType = type;
      }
      break;
  }
}

void Character::WearClothes(FullDressType type, Item* /*item*/) {
  Clear(advancedDress);
  // Both calls must come before the dress is placed: each empties the dress holder, resets
  // dressType and shows the arms and body again, so calling them later would remove the new dress.
  // They also leave the legs in bare skin.
  WearClothes(ShirtType::None, nullptr);
  WearClothes(SkirtType::None, nullptr);
  GameConfig* config = Config(runtime());
  engine::SceneObject* instance = config && advancedDress ? config->EnumToItem(type) : nullptr;
  // The item on the copy says which body parts to hide, so a copy without one is destroyed and the
  // figure is left undressed with all its parts showing.
  Item* dress = instance ? instance->GetComponent<Item>() : nullptr;
  if (!dress) {
    if (instance) runtime().Destroy(instance);
    dressType = FullDressType::None;
    itemDress.Reset();
    HideUpperArm(false);
    HideLowerArm(false);
    HideBody(false);
    return;
  }
  itemDress = dress;
  HideBody(dress->isHideBody);
  HideUpperArm(dress->isHideUpperArm);
  HideLowerArm(dress->isHideLowerArm);
  dressType = type;
  Place(*instance, *advancedDress);
  instance->transform().SetLocalScale({1, 1, 1});
  // The empty name restarts the figure and its garments together without choosing a new animation.
  RefreshAnim("");
}

void Character::WearClothes(EmotionType type) {
  GameConfig* config = Config(runtime());
  std::shared_ptr<engine::Material> face = config ? config->EnumToMaterial(type) : nullptr;
  if (!face) {
    emotionType = EmotionType::None;
    std::shared_ptr<engine::Material> base = config ? config->baseHead : nullptr;
    SetMaterial(headMesh, base);
    eyeMatCurrent = base;
    // Open and closed eyes share the base head, so blinking goes on without a visible change.
    eyeCloseMatCurrent = base;
    return;
  }
  emotionType = type;
  SetMaterial(headMesh, face);
  eyeMatCurrent = face;
  // The closed-eye picture belongs to the same emotion; keeping the previous one would flash
  // another face at each blink.
  eyeCloseMatCurrent = config->GetMaterialEyeClose(type);
}

void Character::ChooseClothesType(Item& item) {
  // Shirt, skirt and dress pass the item along, and the first two read from it how the piece is
  // worn; a null there would mean taking the piece off.
  switch (item.itemType) {
    case ItemType::Hat: WearClothes(item.hatType); break;
    case ItemType::Skirt: WearClothes(item.skirtType, &item); break;
    case ItemType::Shirt: WearClothes(item.shirtType, &item); break;
    case ItemType::Shoe: WearClothes(item.shoeType); break;
    case ItemType::Emotion: WearClothes(item.emotionType); break;
    case ItemType::Hair: WearClothes(item.hairType); break;
    case ItemType::FullDress: WearClothes(item.dressType, &item); break;
    case ItemType::Glass: WearClothes(item.glassType); break;
    case ItemType::Bag: WearClothes(item.bagType); break;
    case ItemType::Wing: WearClothes(item.wingType); break;
    case ItemType::Neck: WearClothes(item.neckType); break;
  }
  OnChooseClothesSuccess.Invoke();
}

void Character::WearNothing() {
  // Cancelled first, or a piece still loading would be put on after the figure was stripped.
  CancelPendingWear();
  WearClothes(HatType::None);
  WearClothes(ShoeType::None);
  WearClothes(ShirtType::None, nullptr);
  WearClothes(SkirtType::None, nullptr);
  WearClothes(EmotionType::None);
  WearClothes(HairType::None);
  WearClothes(WingType::None);
  WearClothes(GlassType::None);
  WearClothes(NeckType::None);
  WearClothes(BagType::None);
}

// ---- body parts -------------------------------------------------------------------------------------

namespace {
void SetSkin(const std::vector<engine::Handle<engine::MeshRenderer>>& skin,
             std::initializer_list<size_t> entries, bool active) {
  // An index beyond the list is skipped, so a figure may have fewer skin meshes or none.
  for (size_t e : entries)
    if (e < skin.size()) SetActive(skin[e], active);
}
}  // namespace

void Character::HideUpperArm(bool hide) {
  SetActive(rightArmUpMesh, !hide);
  SetActive(leftArmUpMesh, !hide);
  // Entries 1 and 7 go with the upper arms, 2 and 8 with the lower arms and 0 with the body, so
  // the order of listSkinMesh must be kept.
  SetSkin(listSkinMesh, {1, 7}, !hide);
}

void Character::HideLowerArm(bool hide) {
  SetActive(rightArmDownMesh, !hide);
  SetActive(leftArmDownMesh, !hide);
  SetSkin(listSkinMesh, {2, 8}, !hide);
}

void Character::HideBody(bool hide) {
  SetActive(bodyTopMesh, !hide);
  SetSkin(listSkinMesh, {0}, !hide);
}

// ---- animation --------------------------------------------------------------------------------------

void Character::RefreshAnim(const std::string& name) {
  // Works in two passes: the body and the worn garments are restarted first, and only then does
  // the named state play on them. With a toggle after Play, the restart could undo the chosen
  // state.
  Restart(anim.get(), *this);
  const engine::Handle<Item>* garments[] = {&itemDress, &itemAdvancedShirt, &itemAdvancedSkirt,
                                            &itemAdvancedShoe, &itemAdvancedScarf};
  for (const auto* g : garments)
    if (Worn(*g)) {
      if (engine::Animator* a = GarmentAnimator(g->get())) {
        Restart(a, *this);
      } else if (engine::SceneObject* o = g->get()->gameObject(); o->activeSelf()) {
        o->SetActive(false);
        o->SetActive(true);
      }
    }
  // An empty name asks for the restart alone.
  if (name.empty()) return;
  if (engine::Animator* a = anim.get()) a->Play(name);
  for (const auto* g : garments)
    if (Worn(*g))
      if (engine::Animator* a = GarmentAnimator(g->get())) a->Play(name);
}

void Character::PlayAnimationWear() {
  // Plays "Show" on body and garments without the restart that RefreshAnim does first.
  if (engine::Animator* a = anim.get()) a->Play("Show");
  for (const auto* g :
       {&itemDress, &itemAdvancedShirt, &itemAdvancedSkirt, &itemAdvancedShoe, &itemAdvancedScarf})
    if (Worn(*g))
      if (engine::Animator* a = GarmentAnimator(g->get())) a->Play("Show");
}

std::string Character::ChooseFunAnim() {
  static const char* const kFun[] = {"Dance", "Excited", "Jump", "Cheer", "Cute"};
  // Only picks a name; the caller hands it to RefreshAnim. The upper bound equals the length of
  // the list.
  return kFun[runtime().random.Range(0, 5)];
}

// ---- wear tasks -------------------------------------------------------------------------------------

engine::Task Character::ie_WearPreset(EmotionType type) {
  // The generation is read when the task is created, not when it first runs, so CancelPendingWear
  // has to come before the tasks of a new preset are made.
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, EmotionType t, Item*) { c.WearClothes(t); });
}
engine::Task Character::ie_WearPreset(ShirtType type) {
  // The template goes along because a null item would make the overload take the shirt off.
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, ShirtType t, Item* item) { c.WearClothes(t, item); });
}
engine::Task Character::ie_WearPreset(SkirtType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, SkirtType t, Item* item) { c.WearClothes(t, item); });
}
engine::Task Character::ie_WearPreset(ShoeType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, ShoeType t, Item*) { c.WearClothes(t); });
}
engine::Task Character::ie_WearPreset(HairType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, HairType t, Item*) { c.WearClothes(t); });
}
engine::Task Character::ie_WearPreset(FullDressType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, FullDressType t, Item* item) { c.WearClothes(t, item); });
}
engine::Task Character::ie_WearPreset(GlassType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, GlassType t, Item*) { c.WearClothes(t); });
}
engine::Task Character::ie_WearPreset(NeckType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, NeckType t, Item*) { c.WearClothes(t); });
}
engine::Task Character::ie_WearPreset(HatType type) {
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [](Character& c, HatType t, Item*) { c.WearClothes(t); });
}

engine::Task Character::ie_WearWhenLoaded(HairType type, std::function<void(Character&)> wear) {
  // Uses the same wait as the other hair task but leaves the wearing to the callback, which lets a
  // subclass add a tint.
  return ie_WaitAndWear(engine::Handle<Character>(this), presetGeneration_, type,
                        [wear = std::move(wear)](Character& c, HairType, Item*) {
                          if (wear) wear(c);
                        });
}

engine::TaskHandle Character::StartWearTask(engine::Task task) {
  // Finished tasks are dropped at each start, so the list does not grow with every preset.
  std::erase_if(wearTasks_.list, [](const engine::TaskHandle& h) { return h.IsDone(); });
  engine::TaskHandle h = StartTask(std::move(task));
  // A task can end at once, for example when the catalogue has no entry; then there is nothing to
  // cancel later.
  if (h.IsRunning()) wearTasks_.list.push_back(h);
  return h;
}

void Character::CancelPendingWear() {
  // Raising the number also ends wear tasks that were not started through StartWearTask and so are
  // not in the list.
  ++presetGeneration_;
  for (const engine::TaskHandle& h : wearTasks_.list)
    if (h.IsRunning()) StopTask(h);
  wearTasks_.list.clear();
}

bool Character::StartPreset(const StyleData* data, bool shoeForNone,
                            const std::function<engine::Task(HairType, engine::Color)>& tintedHair) {
  // Refused before the cancel, so a null or Title preset leaves both the outfit and any pending
  // pieces as they were.
  if (!data || data->type == StyleType::Title) return false;
  CancelPendingWear();
  StartWearTask(ie_WearPreset(data->emoType));
  // No shirt or skirt in the preset means no task for it, so that piece is not taken off here.
  // Glasses, neck and hat differ: a preset with shirt None and hat None starts nothing for the
  // shirt but removes the hat at once.
  if (data->shirtType != ShirtType::None) StartWearTask(ie_WearPreset(data->shirtType));
  if (data->skirtType != SkirtType::None) StartWearTask(ie_WearPreset(data->skirtType));
  if (shoeForNone || data->shoeType != ShoeType::None) StartWearTask(ie_WearPreset(data->shoeType));
  // The tinted path needs both a preset with its own hair colour and a caller that supplies the
  // task; otherwise the hair is worn as it comes.
  if (data->isUseDefaultHair || !tintedHair)
    StartWearTask(ie_WearPreset(data->hairType));
  else
    StartWearTask(tintedHair(data->hairType, data->hairColor));
  if (data->dressType != FullDressType::None) StartWearTask(ie_WearPreset(data->dressType));
  if (data->glassType != GlassType::None)
    StartWearTask(ie_WearPreset(data->glassType));
  else
    WearClothes(GlassType::None);
  if (data->neckType != NeckType::None)
    StartWearTask(ie_WearPreset(data->neckType));
  else
    WearClothes(NeckType::None);
  if (data->hatType != HatType::None)
    StartWearTask(ie_WearPreset(data->hatType));
  else
    WearClothes(HatType::None);
  return true;
}

void Character::WearTintedHair(HairType type, const engine::Color& colour,
                               std::shared_ptr<engine::Material>& hairMaterial,
                               engine::Handle<engine::MeshRenderer>& currentHair,
                               engine::Handle<Item>& hairItem) {
  // The material and the two handles belong to the calling subclass and are filled in through
  // references.
  Clear(hairHolder);
  GameConfig* config = Config(runtime());
  engine::SceneObject* instance = config && hairHolder ? config->EnumToItem(type) : nullptr;
  if (!instance) {
    hairType = HairType::None;
    // The hair is gone, so the hat returns to its unseated position.
    FitHatToHair();
    return;
  }
  hairItem = instance->GetComponent<Item>();
  currentHair = instance->GetComponentInChildren<engine::MeshRenderer>(true);
  hairType = type;
  Place(*instance, *hairHolder);
  // Created once and then reused, so later hairstyles only change its texture and colour.
  if (!hairMaterial) hairMaterial = std::make_shared<engine::Material>("Standard", "Hair");
  hairMaterial->SetTexture("_MainTex", hairItem ? hairItem->hairTex : nullptr);
  hairMaterial->SetColor("_Color", colour);
  // Every piece of hair (the crown, a tail, a bun) shares the first one's material; ties keep theirs.
  if (engine::MeshRenderer* hair = currentHair.get()) {
    // Held in its own pointer because the loop replaces the first piece's material; comparing with
    // that piece directly would miss the ones after it.
    const std::shared_ptr<engine::Material> strands = hair->sharedMaterial();
    for (engine::MeshRenderer* piece : instance->GetComponentsInChildren<engine::MeshRenderer>(true))
      if (piece->sharedMaterial() == strands) piece->SetSharedMaterial(hairMaterial);
  }
  FitHatToHair();
}

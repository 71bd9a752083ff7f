// The dressed figure's body, made in code: a stylised 1.6 m body of smooth turned shapes on the
// runtime's Figure skeleton, with every holder, clothing mesh and skin mesh a Character names, and the
// extra parts of the player (buy rings, verdict label, title, effect holders, collider, agent) and of
// an opponent (name and title over the head, collider, agent).
//
//   FigureParts p = BuildFigureBody(rt, {.kind = FigureKind::Player, .name = "Player"});
//   auto* player = AttachCharacter<PlayerController>(p);   // fields filled, then the figure wakes
//
// Tree (root = the object the Character sits on; for the player also `trans`):
//   root ─ model (turned to face the walk) ─ body (Animator, Figure: Hips … Foot.R, the advanced*
//   holders at the figure's origin) ; the rigid holders sit on their bones at zero offset, as the item
//   templates expect (hat, hair, glasses on Head; shirt, wings on Chest; skirt on Hips; bag on
//   Hand.R; neck on Neck). Effect holders hang under model, outside `body`, so restarting the body's
//   animation does not restart an effect. Rings, labels and texts hang under root: they turn to the
//   camera themselves.
//
// Layers of the body, inside out: the skin meshes (listSkinMesh), then the clothing meshes a little
// wider (bodyTopMesh: sub-mesh 0 from the hip line up, 1 the hips; four arm and four leg meshes),
// which show a printed garment or, on the legs and hips, the skin material when nothing is worn there.
// skinHeadMesh is the skull and ears in the face colour of the skin tone; headMesh, a sphere just over
// it, carries the face material, whose features (emotions map them so that u = 0.25 looks forward)
// lie over that skin.
//
// Skin layer order: 0 torso, 1 right upper arm, 2 right lower arm, 3 right hand, 4 neck, 5 right
// upper leg, 6 right lower leg, 7 left upper arm, 8 left lower arm, 9 left hand, 10 left upper leg,
// 11 left lower leg, 12 right foot, 13 left foot. Opponents have the same skin meshes but no skin layer
// (listSkinMesh stays empty), so skin colour changes and the hiding of skin parts pass them by.
//
// The root is made inactive and stays so until AttachCharacter (or the caller) activates it, so the
// Character's Awake sees its fields filled. Meshes, the controller and the default materials are made
// once per runtime and shared.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

namespace engine {
class Animator;
class Collider;
class Figure;
class Material;
class MeshRenderer;
class NavMeshAgent;
class Runtime;
class TextMesh;
class Transform;
namespace ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace ui
}  // namespace engine
class Character;
class PlayerController;
class Enemy;
class AchieModel;

enum class FigureKind { Player, Opponent, Display };

struct FigureOptions {
  FigureKind kind = FigureKind::Display;
  std::string name = "Figure";
  engine::Transform* parent = nullptr;
  engine::Vector3 position{0, 0, 0};
  // Skin of the body and the legs when no skirt is worn (GameConfig.listSkinMat[c]); the face colour
  // of that tone (listFaceMat[c]) for the ears; the head without an emotion (GameConfig.baseHead).
  // Left empty: the builder's own, the first skin tone.
  std::shared_ptr<engine::Material> skin{}, skinFace{}, baseHead{};
};

inline constexpr int kSkinLayerCount = 14;

struct FigureParts {
  engine::Handle<engine::SceneObject> root, model, body;
  engine::Handle<engine::Figure> figure;
  engine::Handle<engine::Animator> anim;
  engine::Handle<engine::SceneObject> leftFoot, rightFoot;
  engine::Handle<engine::SceneObject> hatHolder, shirtHolder, skirtHolder, hairHolder, neckHolder, wingHolder,
      glassHolder, bagHolder;
  engine::Handle<engine::SceneObject> advancedShirt, advancedDress, advancedSkirt, advancedShoe,
      advancedScarf;
  engine::Handle<engine::MeshRenderer> headMesh, skinHeadMesh, bodyTopMesh;
  engine::Handle<engine::MeshRenderer> rightArmUpMesh, rightArmDownMesh, leftArmUpMesh, leftArmDownMesh;
  engine::Handle<engine::MeshRenderer> leftLegUpMesh, leftLegDownMesh, rightLegUpMesh, rightLegDownMesh;
  // Every skin mesh in skin-layer order, whatever the kind (opponents do not register them).
  std::vector<engine::Handle<engine::MeshRenderer>> skinMeshes;
  std::shared_ptr<engine::Material> hairMaterial;

  // Player and opponent.
  engine::Handle<engine::NavMeshAgent> agent;
  engine::Handle<engine::Collider> collider;
  engine::Handle<engine::SceneObject> textHolder;
  engine::Handle<engine::TextMesh> titTxt;
  // Opponent.
  engine::Handle<engine::TextMesh> nameTxt;
  // Player.
  engine::Handle<engine::ui::Image> backupCircle, mainCircle;
  engine::Handle<engine::ui::CanvasGroup> rateGroup;
  engine::Handle<engine::ui::Image> rateicon, rateBg;
  engine::Handle<engine::ui::Text> rateTxt;
  engine::Handle<engine::SceneObject> rateRot;
  engine::Handle<engine::SceneObject> effectTopHold, effectBackHold;
};

FigureParts BuildFigureBody(engine::Runtime& runtime, const FigureOptions& options);

// Fill a figure's fields from the parts (the Character's, and the kind's own).
void AssignFigure(Character& character, const FigureParts& parts, bool withSkinLayer = true);
void AssignFigure(PlayerController& player, const FigureParts& parts);
void AssignFigure(Enemy& enemy, const FigureParts& parts);
void AssignFigure(AchieModel& model, const FigureParts& parts);

// Adds the figure's Character (PlayerController, Enemy or AchieModel) to the root, fills it and
// activates the root. The caller includes the class's header.
template <class C>
C* AttachCharacter(const FigureParts& parts, bool activate = true) {
  engine::SceneObject* root = parts.root.get();
  if (!root) return nullptr;
  C* c = root->AddComponent<C>();
  AssignFigure(*c, parts);
  if (activate) root->SetActive(true);
  return c;
}

#include "characters/CharacterFigure.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "catalogue/BodyShape.h"
#include "catalogue/ItemTemplates.h"
#include "characters/AchieModel.h"
#include "characters/Character.h"
#include "characters/Enemy.h"
#include "characters/FeedbackArt.h"
#include "characters/PlayerController.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Figure.h"
#include "engine/Navigation.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapePainter.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::Vector2;
using engine::Vector3;
using B = engine::FigureBone;
using MeshPtr = std::shared_ptr<engine::Mesh>;
using MaterialPtr = std::shared_ptr<engine::Material>;

using body_shape::kClothGap;
using body_shape::kTorsoDepth;
// Degrees the face layer is tipped down.
constexpr float kFaceTilt = 9.0f;
// Opponents stroll and shop a little slower than the player walks at full stick.
constexpr float kOpponentSpeed = 3.2f;
// The head is drawn larger than life, the look of the game; scaling the bone scales what is worn on it
// (hats, hairs, glasses are made for a 10 cm head) with it.
constexpr float kHeadScale = 1.2f;
// Where the torso's clothing mesh changes from the upper-body slot to the lower-body one (spine space).
constexpr float kHipLine = -0.03f;

// Profiles walk upwards (radius, height) from a closed bottom to a closed top, in the bone's space.
// Limbs: the side of the profile, bottom to top; Rounded closes both ends with round caps.
const std::vector<Vector2> kUpperArm{
    {0.036f, -0.272f}, {0.040f, -0.20f}, {0.044f, -0.10f}, {0.049f, -0.03f}, {0.051f, 0.0f}};
const std::vector<Vector2> kLowerArm{{0.029f, -0.232f}, {0.035f, -0.14f}, {0.038f, -0.05f}, {0.038f, 0.0f}};
const std::vector<Vector2> kHand{{0.030f, -0.075f}, {0.034f, -0.04f}, {0.030f, -0.01f}};
const std::vector<Vector2> kUpperLeg{
    {0.049f, -0.372f}, {0.053f, -0.32f}, {0.063f, -0.20f}, {0.073f, -0.08f}, {0.079f, 0.0f}};
const std::vector<Vector2> kLowerLeg{
    {0.030f, -0.355f}, {0.036f, -0.27f}, {0.048f, -0.15f}, {0.051f, -0.07f}, {0.050f, 0.0f}};

// Adds a dome of `steps` rings at each end, as high as the end is wide (times `squash`).
std::vector<Vector2> Rounded(const std::vector<Vector2>& side, float squash = 0.8f, int steps = 6) {
  std::vector<Vector2> out;
  const Vector2 lo = side.front(), hi = side.back();
  for (int i = 0; i < steps; ++i) {
    float a = 1.5707963f * static_cast<float>(i) / steps;  // from the pole outwards
    out.push_back({lo.x * std::sin(a), lo.y - lo.x * squash * std::cos(a)});
  }
  out.insert(out.end(), side.begin(), side.end());
  for (int i = steps - 1; i >= 0; --i) {
    float a = 1.5707963f * static_cast<float>(i) / steps;
    out.push_back({hi.x * std::sin(a), hi.y + hi.x * squash * std::cos(a)});
  }
  return out;
}

std::vector<Vector2> Widened(const std::vector<Vector2>& profile, float by) {
  std::vector<Vector2> out = profile;
  for (Vector2& p : out)
    if (p.x > 0) p.x += by;
  return out;
}

MeshPtr Turned(const std::vector<Vector2>& profile, int segments, const engine::Matrix4& shape,
               const std::string& name) {
  MeshPtr lathe = MeshBuilder::Lathe(profile, segments, 75.0f);
  return MeshBuilder::Combine({{lathe.get(), shape, std::nullopt}}, true, name);
}

// The torso, one smooth surface; with two slots its triangles above the hip line are sub-mesh 0 and
// those below sub-mesh 1, so a shirt and a skirt meet there without a seam in the shading.
MeshPtr Torso(float widen, bool twoSlots) {
  std::vector<Vector2> p;
  for (const Vector2& a : Widened(body_shape::TorsoProfile(), widen)) {
    if (!p.empty() && p.back().y < kHipLine && a.y > kHipLine) {
      const Vector2 b = p.back();
      float t = (kHipLine - b.y) / (a.y - b.y);
      p.push_back({b.x + (a.x - b.x) * t, kHipLine});
    }
    p.push_back(a);
  }
  const engine::Matrix4 flat = glm::scale(engine::Matrix4(1.0f), Vector3(1, 1, kTorsoDepth));
  MeshPtr lathe = MeshBuilder::Lathe(p, 32, 75.0f);
  MeshPtr torso =
      MeshBuilder::Combine({{lathe.get(), flat, std::nullopt}}, true, twoSlots ? "BodyTop" : "TorsoSkin");
  if (!twoSlots) return torso;
  const std::vector<uint32_t> all = torso->GetTriangles(0);
  std::vector<uint32_t> upper, lower;
  for (size_t i = 0; i + 2 < all.size(); i += 3) {
    const auto& v = torso->vertices();
    float y = (v[all[i]].y + v[all[i + 1]].y + v[all[i + 2]].y) / 3;
    auto& into = y > kHipLine ? upper : lower;
    into.insert(into.end(), {all[i], all[i + 1], all[i + 2]});
  }
  torso->SetSubMeshCount(2);
  torso->SetTriangles(std::move(upper), 0);
  torso->SetTriangles(std::move(lower), 1);
  return torso;
}

// A printed garment's picture repeats round each clothing part as often as keeps its spots round,
// and runs once along it, bottom to top, so that a print's top band (a collar) comes at the part's
// top. The torso's upper slot is one picture from the hip line to the neck, the hips' slot the top
// of the one below: a collar sits at the neck and a waistband at the hip line.
void TilePrint(engine::Mesh& mesh, float bottom, float top) {
  const engine::Bounds b = mesh.bounds();
  const float around = 3.14159f * (b.size().x + b.size().z) / 2;
  const float u = std::max(1.0f, std::round(around / (top - bottom)));
  std::vector<Vector2> uv = mesh.uv();
  const auto& v = mesh.vertices();
  for (size_t i = 0; i < uv.size(); ++i) uv[i] = {uv[i].x * u, 1 + (v[i].y - top) / (top - bottom)};
  mesh.SetUVs(std::move(uv));
}
void TilePrint(engine::Mesh& mesh) { TilePrint(mesh, mesh.bounds().min().y, mesh.bounds().max().y); }

std::shared_ptr<engine::Sprite> Painted(engine::ShapePainter& p, const std::string& name) {
  return engine::Sprite::FromTexture(p.ToTexture(name), name);
}

// The shared pieces of every figure of a runtime.
class FigureArt {
 public:
  explicit FigureArt(engine::Runtime&) {
    const engine::Matrix4 one(1.0f);
    torsoSkin = Torso(0, false);
    bodyTop = Torso(kClothGap, true);
    const engine::Matrix4 flatHand = glm::scale(one, Vector3(0.62f, 1, 1));
    for (int cloth = 0; cloth < 2; ++cloth) {
      const float w = cloth ? kClothGap : 0.0f;
      const std::string suffix = cloth ? "Cloth" : "Skin";
      upperArm[cloth] = Turned(Rounded(Widened(kUpperArm, w), 1.0f), 18, one, "UpperArm" + suffix);
      lowerArm[cloth] = Turned(Rounded(Widened(kLowerArm, w)), 18, one, "LowerArm" + suffix);
      upperLeg[cloth] = Turned(Rounded(Widened(kUpperLeg, w), 0.7f), 20, one, "UpperLeg" + suffix);
      lowerLeg[cloth] = Turned(Rounded(Widened(kLowerLeg, w)), 20, one, "LowerLeg" + suffix);
    }
    TilePrint(*bodyTop, kHipLine, bodyTop->bounds().max().y);
    for (const MeshPtr& m : {upperArm[1], lowerArm[1], upperLeg[1], lowerLeg[1]}) TilePrint(*m);
    hand = Turned(Rounded(kHand, 0.9f), 16, flatHand, "Hand");
    foot = MeshBuilder::RoundedBox({0.072f, 0.054f, 0.19f}, 0.026f, 4);
    foot->name = "Foot";
    neck = MeshBuilder::Frustum(body_shape::kNeckBottomRadius, body_shape::kNeckTopRadius,
                                body_shape::kNeckHeight, 20);
    neck->name = "Neck";
    // The face is a see-through layer just over the skull, so the skin tone shows round its features.
    face = MeshBuilder::Sphere(0.1012f, 36, 24);
    face->name = "Face";
    MeshPtr skull = MeshBuilder::Sphere(0.1f, 36, 24), ear = MeshBuilder::Sphere(0.03f, 12, 8);
    std::vector<engine::CombineInstance> parts{{skull.get(), one, std::nullopt}};
    for (float side : {-1.0f, 1.0f}) {
      engine::Matrix4 m = glm::translate(one, Vector3(side * 0.097f, -0.008f, -0.005f));
      m = glm::scale(m, Vector3(0.42f, 0.72f, 0.55f));
      parts.push_back({ear.get(), m, std::nullopt});
    }
    head = MeshBuilder::Combine(parts, true, "Skull");

    skin = std::make_shared<engine::Material>("Standard", "Skin");
    skin->SetColor({1.0f, 0.86f, 0.76f, 1});
    skin->SetFloat("_Glossiness", 0.25f);
    skinFace = std::make_shared<engine::Material>("Standard", "Face");
    skinFace->SetColor({1.0f, 0.86f, 0.76f, 1});
    baseHead = BuildPlainFace();

    controller = engine::StandardAnimations::CharacterController();

    engine::ShapePainter ring(128, 24);
    ring.Ring({12, 12}, 10.2f, 2.6f, Color::White());
    ringSprite = Painted(ring, "buy ring");
    engine::ShapePainter badge(256, 64, 96);
    badge.RoundRect({2, 2}, {62, 22}, 10, Color::White());
    badgeSprite = Painted(badge, "verdict badge");
    starSprite = DrawFeedbackArt(FeedbackArt::Star);
  }

  MeshPtr torsoSkin, bodyTop, upperArm[2], lowerArm[2], upperLeg[2], lowerLeg[2], hand, foot, neck, head,
      face;
  MaterialPtr skin, skinFace, baseHead;
  std::shared_ptr<engine::AnimatorController> controller;
  std::shared_ptr<engine::Sprite> ringSprite, badgeSprite, starSprite;
};

engine::SceneObject* Child(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                           const Vector3& at = {0, 0, 0}) {
  engine::SceneObject* o = rt.CreateObject(name, parent);
  o->transform().SetLocalPosition(at);
  return o;
}

engine::MeshRenderer* Part(engine::Runtime& rt, const std::string& name, engine::Transform* bone,
                           const MeshPtr& mesh, MaterialPtr material, const Vector3& at = {0, 0, 0}) {
  engine::SceneObject* o = Child(rt, name, bone, at);
  return o->AddComponent<engine::MeshRenderer>(mesh, std::move(material));
}

// A world-space canvas of `units` canvas units a side, one unit a centimetre.
engine::ui::RectTransform* WorldCanvas(engine::Runtime& rt, const std::string& name,
                                       engine::Transform& parent, const Vector3& at, Vector2 units) {
  engine::ui::Canvas* canvas = engine::ui::CreateCanvas(rt, name, engine::ui::RenderMode::WorldSpace);
  canvas->transform().SetParent(&parent, false);
  canvas->transform().SetLocalPosition(at);
  canvas->transform().SetLocalScale(Vector3(0.01f));
  engine::ui::RectTransform* rect = engine::ui::CanvasRect(*canvas);
  rect->SetSizeDelta(units);
  return rect;
}

engine::TextMesh* WorldText(engine::Runtime& rt, const std::string& name, engine::Transform& parent,
                            const Vector3& at, float lineHeight, const Color& color) {
  engine::SceneObject* o = Child(rt, name, &parent, at);
  auto* text = o->AddComponent<engine::TextMesh>();
  text->fontSize = 10;
  text->characterSize = lineHeight;
  text->anchor = engine::TextAnchor::MiddleCenter;
  text->alignment = engine::TextAlignment::Center;
  text->color = color;
  text->castShadows = false;
  return text;
}

void AddMover(engine::SceneObject& root, FigureParts& p, float speed, const std::string& tag) {
  root.tag = tag;
  auto* collider = root.AddComponent<engine::CapsuleCollider>(0.24f, 1.62f);
  collider->center = {0, 0.81f, 0};
  p.collider = collider;
  auto* agent = root.AddComponent<engine::NavMeshAgent>();
  agent->speed = speed;
  agent->acceleration = 16;
  agent->angularSpeed = 720;
  agent->radius = 0.3f;
  agent->height = 1.7f;
  p.agent = agent;
}

void AddPlayerParts(engine::Runtime& rt, FigureArt& art, FigureParts& p) {
  engine::Transform& root = p.root->transform();
  namespace ui = engine::ui;

  // The buy ring at the feet: a faint full ring and the one that fills while the player stands on a shelf.
  ui::RectTransform* rings = WorldCanvas(rt, "RingCanvas", root, {0, 0.32f, 0}, {70, 70});
  ui::Image* back = ui::CreateImage("backupCircle", *rings, {.size = {70, 70}}, {1, 1, 1, 0.45f});
  back->sprite = art.ringSprite;
  ui::Image* main = ui::CreateImage("mainCircle", *rings, {.size = {70, 70}}, {0.35f, 0.95f, 0.55f, 1});
  main->sprite = art.ringSprite;
  main->type = ui::Image::Type::Filled;
  main->fillMethod = ui::Image::FillMethod::Radial360;
  main->fillOrigin = ui::Image::Top360;
  main->SetFillAmount(0);
  back->gameObject()->SetActive(false);
  main->gameObject()->SetActive(false);
  p.backupCircle = back;
  p.mainCircle = main;

  // The verdict that floats over the head: a badge, an icon and the word.
  engine::SceneObject* rateRot = Child(rt, "rateRot", &root, {0, 2.2f, 0});
  p.rateRot = rateRot;
  ui::RectTransform* label = WorldCanvas(rt, "RateCanvas", rateRot->transform(), {0, 0, 0}, {90, 30});
  // rateRot looks at the camera; a canvas shows its front along -z, so it turns half a turn inside.
  label->transform().SetLocalRotation(engine::math::AngleAxis(180, engine::math::Up));
  auto* group = label->gameObject()->AddComponent<ui::CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  p.rateGroup = group;
  ui::Image* bg = ui::CreateImage("rateBg", *label, {.size = {90, 30}}, {0.98f, 0.36f, 0.62f, 1});
  bg->sprite = art.badgeSprite;
  p.rateBg = bg;
  ui::Image* icon = ui::CreateImage("rateicon", *label, {.position = {-33, 0}, .size = {24, 24}});
  icon->sprite = art.starSprite;
  p.rateicon = icon;
  ui::Text* word = ui::CreateText("rateTxt", *label, "PERFECT", {.position = {8, 0}, .size = {66, 28}}, 15);
  word->alignment = ui::TextAnchor::MiddleCenter;
  word->color = Color::White();
  p.rateTxt = word;

  engine::SceneObject* text = Child(rt, "textHolder", &root, {0, 2.0f, 0});
  p.textHolder = text;
  p.titTxt = WorldText(rt, "titTxt", text->transform(), {0, 0, 0}, 0.11f, Color::White());

  engine::Transform& model = p.model->transform();
  p.effectTopHold = Child(rt, "effectTopHold", &model, {0, 1.0f, 0});
  p.effectBackHold = Child(rt, "effectBackHold", &model, {0, 1.2f, -0.16f});
}

void AddOpponentParts(engine::Runtime& rt, FigureParts& p) {
  engine::Transform& root = p.root->transform();
  engine::SceneObject* text = Child(rt, "textHolder", &root, {0, 2.0f, 0});
  p.textHolder = text;
  p.nameTxt = WorldText(rt, "nameTxt", text->transform(), {0, 0.07f, 0}, 0.11f, Color::White());
  p.titTxt = WorldText(rt, "titTxt", text->transform(), {0, -0.05f, 0}, 0.085f, Color::White());
}

}  // namespace

FigureParts BuildFigureBody(engine::Runtime& rt, const FigureOptions& o) {
  FigureArt& art = rt.Extension<FigureArt>();
  const MaterialPtr skin = o.skin ? o.skin : art.skin;
  const MaterialPtr skinFace = o.skinFace ? o.skinFace : art.skinFace;
  const MaterialPtr baseHead = o.baseHead ? o.baseHead : art.baseHead;

  FigureParts p;
  engine::SceneObject* root = rt.CreateObject(o.name, o.parent);
  root->SetActive(false);
  root->transform().SetLocalPosition(o.position);
  p.root = root;
  // Grounds the figure wherever it stands; the root stays at the feet while the model moves.
  root->AddComponent<engine::BlobShadow>();
  engine::SceneObject* model = Child(rt, "model", &root->transform());
  p.model = model;
  engine::SceneObject* body = Child(rt, "body", &model->transform());
  p.body = body;
  engine::Figure* figure = engine::Figure::Build(body->transform());
  p.figure = figure;
  auto* anim = body->AddComponent<engine::Animator>();
  anim->controller = art.controller;
  p.anim = anim;
  auto bone = [&](B b) { return figure->bone(b); };
  bone(B::Head)->SetLocalScale(Vector3(kHeadScale));
  p.leftFoot = bone(B::FootL)->gameObject();
  p.rightFoot = bone(B::FootR)->gameObject();

  p.hatHolder = Child(rt, "hatHolder", bone(B::Head));
  p.hairHolder = Child(rt, "hairHolder", bone(B::Head));
  p.glassHolder = Child(rt, "glassHolder", bone(B::Head));
  p.shirtHolder = Child(rt, "shirtHolder", bone(B::Chest));
  p.wingHolder = Child(rt, "wingHolder", bone(B::Chest));
  p.skirtHolder = Child(rt, "skirtHolder", bone(B::Hips));
  p.bagHolder = Child(rt, "bagHolder", bone(B::HandR));
  p.neckHolder = Child(rt, "neckHolder", bone(B::Neck));
  for (auto [slot, name] : {std::pair{&p.advancedShirt, "advancedShirt"},
                            {&p.advancedDress, "advancedDress"},
                            {&p.advancedSkirt, "advancedSkirt"},
                            {&p.advancedShoe, "advancedShoe"},
                            {&p.advancedScarf, "advancedScarf"}})
    *slot = Child(rt, name, &body->transform());

  // Skin, in skin-layer order.
  auto skinPart = [&](const std::string& name, B b, const MeshPtr& mesh, const Vector3& at = {0, 0, 0}) {
    p.skinMeshes.push_back(Part(rt, name, bone(b), mesh, skin, at));
  };
  skinPart("TorsoSkin", B::Spine, art.torsoSkin);
  skinPart("UpperArmSkin.R", B::UpperArmR, art.upperArm[0]);
  skinPart("LowerArmSkin.R", B::LowerArmR, art.lowerArm[0]);
  skinPart("HandSkin.R", B::HandR, art.hand);
  skinPart("NeckSkin", B::Neck, art.neck, {0, body_shape::kNeckCentre, 0});
  skinPart("UpperLegSkin.R", B::UpperLegR, art.upperLeg[0]);
  skinPart("LowerLegSkin.R", B::LowerLegR, art.lowerLeg[0]);
  skinPart("UpperArmSkin.L", B::UpperArmL, art.upperArm[0]);
  skinPart("LowerArmSkin.L", B::LowerArmL, art.lowerArm[0]);
  skinPart("HandSkin.L", B::HandL, art.hand);
  skinPart("UpperLegSkin.L", B::UpperLegL, art.upperLeg[0]);
  skinPart("LowerLegSkin.L", B::LowerLegL, art.lowerLeg[0]);
  skinPart("FootSkin.R", B::FootR, art.foot, {0, -0.034f, 0.058f});
  skinPart("FootSkin.L", B::FootL, art.foot, {0, -0.034f, 0.058f});

  // Clothing: bare at first (no shirt: the upper slot and the arms draw nothing; no skirt: skin).
  engine::MeshRenderer* top = Part(rt, "bodyTopMesh", bone(B::Spine), art.bodyTop, nullptr);
  top->SetSharedMaterials({nullptr, skin});
  p.bodyTopMesh = top;
  p.rightArmUpMesh = Part(rt, "rightArmUpMesh", bone(B::UpperArmR), art.upperArm[1], nullptr);
  p.rightArmDownMesh = Part(rt, "rightArmDownMesh", bone(B::LowerArmR), art.lowerArm[1], nullptr);
  p.leftArmUpMesh = Part(rt, "leftArmUpMesh", bone(B::UpperArmL), art.upperArm[1], nullptr);
  p.leftArmDownMesh = Part(rt, "leftArmDownMesh", bone(B::LowerArmL), art.lowerArm[1], nullptr);
  p.leftLegUpMesh = Part(rt, "leftLegUpMesh", bone(B::UpperLegL), art.upperLeg[1], skin);
  p.leftLegDownMesh = Part(rt, "leftLegDownMesh", bone(B::LowerLegL), art.lowerLeg[1], skin);
  p.rightLegUpMesh = Part(rt, "rightLegUpMesh", bone(B::UpperLegR), art.upperLeg[1], skin);
  p.rightLegDownMesh = Part(rt, "rightLegDownMesh", bone(B::LowerLegR), art.lowerLeg[1], skin);
  for (auto* arm :
       {p.rightArmUpMesh.get(), p.rightArmDownMesh.get(), p.leftArmUpMesh.get(), p.leftArmDownMesh.get()})
    arm->SetSharedMaterials({nullptr});

  // The head: its centre 9 cm above the head joint, as hats and hairs are made for.
  p.skinHeadMesh = Part(rt, "skinHeadMesh", bone(B::Head), art.head, skinFace, {0, 0.09f, 0});
  p.headMesh = Part(rt, "headMesh", bone(B::Head), art.face, baseHead, {0, 0.09f, 0});
  // The features a little lower on the face than the faces are drawn, clear of a fringe.
  p.headMesh->transform().SetLocalEulerAngles({kFaceTilt, 0, 0});

  p.hairMaterial = std::make_shared<engine::Material>("Standard", o.name + " hair");
  p.hairMaterial->SetFloat("_Glossiness", 0.3f);

  switch (o.kind) {
    case FigureKind::Player:
      AddMover(*root, p, PlayerController::kWalkSpeed, "Player");
      AddPlayerParts(rt, art, p);
      break;
    case FigureKind::Opponent:
      AddMover(*root, p, kOpponentSpeed, "Enemy");
      AddOpponentParts(rt, p);
      break;
    case FigureKind::Display: break;
  }
  return p;
}

void AssignFigure(Character& c, const FigureParts& p, bool withSkinLayer) {
  c.anim = p.anim;
  c.leftFoot = p.leftFoot;
  c.rightFoot = p.rightFoot;
  c.hatHolder = p.hatHolder;
  c.shirtHolder = p.shirtHolder;
  c.skirtHolder = p.skirtHolder;
  c.hairHolder = p.hairHolder;
  c.neckHolder = p.neckHolder;
  c.wingHolder = p.wingHolder;
  c.glassHolder = p.glassHolder;
  c.bagHolder = p.bagHolder;
  c.advancedShirt = p.advancedShirt;
  c.advancedDress = p.advancedDress;
  c.advancedSkirt = p.advancedSkirt;
  c.advancedShoe = p.advancedShoe;
  c.advancedScarf = p.advancedScarf;
  c.headMesh = p.headMesh;
  c.bodyTopMesh = p.bodyTopMesh;
  c.rightArmUpMesh = p.rightArmUpMesh;
  c.rightArmDownMesh = p.rightArmDownMesh;
  c.leftArmUpMesh = p.leftArmUpMesh;
  c.leftArmDownMesh = p.leftArmDownMesh;
  c.leftLegUpMesh = p.leftLegUpMesh;
  c.leftLegDownMesh = p.leftLegDownMesh;
  c.rightLegUpMesh = p.rightLegUpMesh;
  c.rightLegDownMesh = p.rightLegDownMesh;
  if (withSkinLayer)
    c.listSkinMesh = p.skinMeshes;
  else
    c.listSkinMesh.clear();
}

void AssignFigure(PlayerController& c, const FigureParts& p) {
  AssignFigure(static_cast<Character&>(c), p, true);
  c.agent = p.agent;
  c.model = p.model;
  c.trans = p.root;
  c.skinHeadMesh = p.skinHeadMesh;
  c.hairMaterial = p.hairMaterial;
  c.backupCircle = p.backupCircle;
  c.mainCircle = p.mainCircle;
  c.rateGroup = p.rateGroup;
  c.rateicon = p.rateicon;
  c.rateBg = p.rateBg;
  c.rateTxt = p.rateTxt;
  c.titTxt = p.titTxt;
  c.rateRot = p.rateRot;
  c.textHolder = p.textHolder;
  c.effectTopHold = p.effectTopHold;
  c.effectBackHold = p.effectBackHold;
}

void AssignFigure(Enemy& c, const FigureParts& p) {
  AssignFigure(static_cast<Character&>(c), p, false);
  c.agent = p.agent;
  c.model = p.model;
  c.nameTxt = p.nameTxt;
  c.titTxt = p.titTxt;
  c.textHolder = p.textHolder;
}

void AssignFigure(AchieModel& c, const FigureParts& p) {
  AssignFigure(static_cast<Character&>(c), p, true);
  c.hairMaterial = p.hairMaterial;
}

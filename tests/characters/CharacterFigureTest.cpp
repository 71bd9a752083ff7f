/*
 * Checks the bodies that BuildFigureBody makes for the player, opponents and display models, and
 * the characters that AttachCharacter sets up from them. The first fixture owns a runtime and
 * builds a body as a FigureParts, whose handles the tests read to check bones, meshes, materials,
 * animation and the fit of item templates. The second fixture extends it for tests that attach a
 * character class and look at the fields of the result. A built root comes back inactive, so tests
 * that drive the animator or put on templates activate it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "catalogue/ItemTemplates.h"
#include "catalogue/TemplateDesigns.h"
#include "catalogue/TemplateGeometry.h"
#include "characters/AchieModel.h"
#include "characters/CharacterFigure.h"
#include "characters/Enemy.h"
#include "characters/PlayerController.h"
#include "core/ItemTypes.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Figure.h"
#include "engine/Navigation.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct FigureBody : testing::Test {
  Runtime rt{3};

  FigureParts Build(FigureKind kind) { return BuildFigureBody(rt, {.kind = kind, .name = "Figure"}); }
  // Gives an empty string for a null object or one without a parent, so a missing part shows up as
  // a name mismatch instead of a crash.
  static std::string ParentName(const SceneObject* o) {
    Transform* p = o ? o->transform().parent() : nullptr;
    return p ? p->gameObject()->name : "";
  }
  // World-space bounds of a renderer's mesh.
  static Bounds WorldBounds(const MeshRenderer& r) { return r.bounds(); }
};

TEST_F(FigureBody, EachHolderHangsOnTheBoneItsTemplatesAreLaidOutIn) {
  FigureParts p = Build(FigureKind::Display);
  struct Case {
    const char* holder;
    // A pointer to member lets each row name the field it checks, so a holder stored in the wrong
    // field fails as well as one hung on the wrong bone.
    Handle<SceneObject> FigureParts::*field;
    const char* parent;
  };
  const Case cases[] = {
      {"hatHolder", &FigureParts::hatHolder, "Head"},
      {"hairHolder", &FigureParts::hairHolder, "Head"},
      {"glassHolder", &FigureParts::glassHolder, "Head"},
      {"shirtHolder", &FigureParts::shirtHolder, "Chest"},
      {"wingHolder", &FigureParts::wingHolder, "Chest"},
      {"skirtHolder", &FigureParts::skirtHolder, "Hips"},
      {"bagHolder", &FigureParts::bagHolder, "Hand.R"},
      {"neckHolder", &FigureParts::neckHolder, "Neck"},
      {"advancedShirt", &FigureParts::advancedShirt, "body"},
      {"advancedDress", &FigureParts::advancedDress, "body"},
      {"advancedSkirt", &FigureParts::advancedSkirt, "body"},
      {"advancedShoe", &FigureParts::advancedShoe, "body"},
      {"advancedScarf", &FigureParts::advancedScarf, "body"},
  };
  for (const Case& c : cases) {
    SceneObject* h = (p.*c.field).get();
    ASSERT_NE(h, nullptr) << c.holder;
    EXPECT_EQ(h->name, c.holder);
    EXPECT_EQ(ParentName(h), c.parent) << c.holder;
    // Templates are laid out in the space of the holder's parent, so a holder must add no offset
    // or turn of its own; any would shift every garment hung on it.
    EXPECT_EQ(h->transform().localPosition(), Vector3(0, 0, 0)) << c.holder;
    EXPECT_EQ(h->transform().localRotation(), math::Identity()) << c.holder;
  }
  // The animated garments stand on the figure's origin: the object whose Figure holds the bones.
  EXPECT_EQ(p.figure->gameObject(), p.body.get());
  EXPECT_EQ(p.anim->gameObject(), p.body.get());
  EXPECT_EQ(p.leftFoot->name, "Foot.L");
  EXPECT_EQ(p.rightFoot->name, "Foot.R");
}

TEST_F(FigureBody, SkinLayerIsInTheOrderTheHidingAndColouringRelyOn) {
  FigureParts p = Build(FigureKind::Player);
  // The position in this list is the contract, since other code picks skin parts by index: 0 is
  // the torso, 1 to 3 the right arm down to the hand, 7 to 9 the left arm, 12 and 13 the feet.
  const char* bones[kSkinLayerCount] = {"Spine",      "UpperArm.R", "LowerArm.R", "Hand.R",     "Neck",
                                        "UpperLeg.R", "LowerLeg.R", "UpperArm.L", "LowerArm.L", "Hand.L",
                                        "UpperLeg.L", "LowerLeg.L", "Foot.R",     "Foot.L"};
  // An ASSERT, because the loop and the checks after it index the list up to kSkinLayerCount.
  ASSERT_EQ(p.skinMeshes.size(), static_cast<size_t>(kSkinLayerCount));
  for (int i = 0; i < kSkinLayerCount; ++i) {
    ASSERT_TRUE(p.skinMeshes[i]) << i;
    EXPECT_EQ(ParentName(p.skinMeshes[i]->gameObject()), bones[i]) << "skin layer entry " << i;
  }
  // Each clothing mesh rides the same bone as the skin it covers (1/7 upper arms, 2/8 lower arms).
  EXPECT_EQ(ParentName(p.rightArmUpMesh->gameObject()), ParentName(p.skinMeshes[1]->gameObject()));
  EXPECT_EQ(ParentName(p.rightArmDownMesh->gameObject()), ParentName(p.skinMeshes[2]->gameObject()));
  EXPECT_EQ(ParentName(p.leftArmUpMesh->gameObject()), ParentName(p.skinMeshes[7]->gameObject()));
  EXPECT_EQ(ParentName(p.leftArmDownMesh->gameObject()), ParentName(p.skinMeshes[8]->gameObject()));
  EXPECT_EQ(ParentName(p.bodyTopMesh->gameObject()), ParentName(p.skinMeshes[0]->gameObject()));
}

TEST_F(FigureBody, ClothingMeshesCoverTheSkinUnderThem) {
  FigureParts p = Build(FigureKind::Player);
  struct Case {
    const char* name;
    MeshRenderer* cloth;
    MeshRenderer* skin;
  };
  // The skin indices follow the skin layer order. Entries 3, 4, 9, 12 and 13 (hands, neck and
  // feet) are absent because no clothing mesh is compared with them here.
  const Case cases[] = {
      {"torso", p.bodyTopMesh.get(), p.skinMeshes[0].get()},
      {"right upper arm", p.rightArmUpMesh.get(), p.skinMeshes[1].get()},
      {"right lower arm", p.rightArmDownMesh.get(), p.skinMeshes[2].get()},
      {"right upper leg", p.rightLegUpMesh.get(), p.skinMeshes[5].get()},
      {"right lower leg", p.rightLegDownMesh.get(), p.skinMeshes[6].get()},
      {"left upper arm", p.leftArmUpMesh.get(), p.skinMeshes[7].get()},
      {"left lower arm", p.leftArmDownMesh.get(), p.skinMeshes[8].get()},
      {"left upper leg", p.leftLegUpMesh.get(), p.skinMeshes[10].get()},
      {"left lower leg", p.leftLegDownMesh.get(), p.skinMeshes[11].get()},
  };
  for (const Case& c : cases) {
    // Extents are half sizes, so the x and z differences are the gap on one side of the limb.
    // Local bounds can be compared directly because cloth and skin ride the same bone at the same
    // local position, which the last check confirms.
    Bounds cloth = c.cloth->localBounds(), skin = c.skin->localBounds();
    EXPECT_GT(cloth.extents.x, skin.extents.x) << c.name;
    EXPECT_GT(cloth.extents.z, skin.extents.z) << c.name;
    EXPECT_LT(cloth.extents.x - skin.extents.x, 0.01f) << c.name << ": close over the skin, not a tube";
    EXPECT_EQ(c.cloth->transform().localPosition(), c.skin->transform().localPosition()) << c.name;
  }
}

TEST_F(FigureBody, TorsoClothingHasAnUpperAndALowerSlotSplitAtTheHipLine) {
  FigureParts p = Build(FigureKind::Opponent);
  const Mesh& top = *p.bodyTopMesh->mesh;
  ASSERT_EQ(top.subMeshCount(), 2);
  // Finds the lowest and highest y among the vertices that one submesh's triangles use. Going
  // through the indices matters because both submeshes share one vertex list, whose overall bounds
  // would hide the split.
  auto heights = [&](int sub) {
    float lo = 1e9f, hi = -1e9f;
    for (uint32_t i : top.GetTriangles(sub)) {
      lo = std::min(lo, top.vertices()[i].y);
      hi = std::max(hi, top.vertices()[i].y);
    }
    return std::pair{lo, hi};
  };
  auto [upperLo, upperHi] = heights(0);
  auto [lowerLo, lowerHi] = heights(1);
  // The bottom of the upper slot must equal the top of the lower one. A gap would show a strip of
  // skin at the waist, and an overlap would make shirt and skirt materials compete for the same
  // surface.
  EXPECT_NEAR(upperLo, lowerHi, 1e-4f) << "the two slots meet without a gap";
  EXPECT_GT(upperHi, 0.3f) << "slot 0 reaches the shoulders";
  EXPECT_LT(lowerLo, -0.15f) << "slot 1 covers the hips";
  // Bare: no shirt draws nothing over the skin, the hips and legs show the skin material.
  const auto& slots = p.bodyTopMesh->sharedMaterials();
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_EQ(slots[1], p.skinMeshes[0]->sharedMaterial());
  // Sleeves behave like the torso's upper slot and start with no material, while the trouser legs
  // behave like the lower slot and start with the skin material.
  EXPECT_EQ(p.rightArmUpMesh->sharedMaterial(), nullptr);
  EXPECT_EQ(p.leftLegDownMesh->sharedMaterial(), p.skinMeshes[0]->sharedMaterial());
}

TEST_F(FigureBody, TheFaceOfAnEmotionLooksForward) {
  FigureParts p = Build(FigureKind::Display);
  // Emotion faces put the middle of the face at u = 0.25: that vertex must point along +z, the way
  // the figure faces.
  const Mesh& head = *p.headMesh->mesh;
  // Directions are compared in world space, so any turn of the bones above the head is counted
  // too.
  const Matrix4 toWorld = p.headMesh->transform().localToWorldMatrix();
  const Vector3 centre = p.headMesh->transform().position();
  // Holds the best cosine so far; -1 is the lowest a cosine can be, so a vertex facing any other
  // way replaces it.
  float bestZ = -1;
  Vector2 uv{};
  for (int i = 0; i < head.vertexCount(); ++i) {
    Vector3 w = Vector3(toWorld * Vector4(head.vertices()[i], 1)) - centre;
    // This is the cosine of the angle between the vertex's direction and +z: a vertex straight
    // ahead gives 1, one at the side 0. The lower limit on the length avoids dividing by zero for
    // a vertex at the centre.
    float z = w.z / std::max(glm::length(w), 1e-6f);
    if (z > bestZ) {
      bestZ = z;
      uv = head.uv()[i];
    }
  }
  EXPECT_NEAR(uv.x, 0.25f, 0.03f);
  EXPECT_NEAR(uv.y, 0.5f, 0.1f);
  // The head sits where hats and hairs expect it: centre 9 cm over the head joint, 10 cm round; the
  // face lies just over the skull's skin and lets it show round the features.
  EXPECT_NEAR(p.skinHeadMesh->transform().localPosition().y, 0.09f, 1e-6f);
  EXPECT_EQ(p.headMesh->transform().localPosition(), p.skinHeadMesh->transform().localPosition());
  EXPECT_NEAR(p.skinHeadMesh->mesh->bounds().extents.y, 0.1f, 1e-3f);
  const float over = head.bounds().extents.y - p.skinHeadMesh->mesh->bounds().extents.y;
  // The face must lie strictly outside the skull, by less than 3 mm. At zero the two surfaces
  // would coincide and flicker; much more and the face would visibly float.
  EXPECT_GT(over, 0);
  EXPECT_LT(over, 0.003f);
  // Without a transparent mode the face mesh would cover the skin colour with its own background.
  EXPECT_EQ(p.headMesh->sharedMaterial()->renderMode(), RenderMode::Transparent);
}

TEST_F(FigureBody, KindsGetTheirOwnParts) {
  FigureParts player = Build(FigureKind::Player);
  FigureParts rival = Build(FigureKind::Opponent);
  FigureParts display = Build(FigureKind::Display);

  // ASSERTs guard the groups of handles that are dereferenced right after them; the plain checks
  // use EXPECT so that one run reports as many differences as possible.
  ASSERT_TRUE(player.agent && player.collider);
  EXPECT_EQ(player.root->tag, "Player");
  EXPECT_FALSE(player.collider->isTrigger);
  EXPECT_EQ(player.agent->gameObject(), player.root.get())
      << "the agent moves trans, the joystick's transform";
  for (auto* ring : {player.backupCircle.get(), player.mainCircle.get()}) {
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->gameObject()->activeSelf()) << "rings show only on a shelf";
    // A graphic draws only as part of a canvas, so a ring without one would stay invisible even
    // when switched on.
    EXPECT_NE(ring->canvas(), nullptr);
  }
  EXPECT_EQ(player.mainCircle->type, ui::Image::Type::Filled);
  // A filled image at 0 shows nothing, so the ring starts empty and can be filled up as progress
  // is made.
  EXPECT_EQ(player.mainCircle->fillAmount(), 0);
  ASSERT_TRUE(player.rateGroup && player.rateBg && player.rateicon && player.rateTxt && player.rateRot);
  EXPECT_EQ(player.rateGroup->alpha, 0) << "the verdict is hidden until given";
  {
    // The controller turns rateRot to look at the camera; the verdict's front (a canvas's -z) must
    // then face the camera too, or the word reads mirrored.
    engine::Transform& rot = player.rateRot->transform();
    // A point off every axis, so a canvas that faces the right way only along one axis does not
    // pass.
    const engine::Vector3 eye = rot.position() + engine::Vector3(3, 1, 5);
    rot.LookAt(eye);
    const engine::Transform& canvas = player.rateBg->canvas()->transform();
    // 0.9 allows about 26 degrees between the canvas's front and the eye. Some slack is needed
    // because the canvas need not sit exactly at the point that was turned.
    EXPECT_GT(glm::dot(-canvas.forward(), glm::normalize(eye - canvas.position())), 0.9f);
  }
  ASSERT_TRUE(player.titTxt && player.textHolder);
  EXPECT_EQ(ParentName(player.titTxt->gameObject()), "textHolder");
  ASSERT_TRUE(player.effectTopHold && player.effectBackHold);
  // Outside the animated body, so restarting its animation leaves a running effect alone.
  EXPECT_EQ(ParentName(player.effectTopHold.get()), "model");
  EXPECT_EQ(ParentName(player.effectBackHold.get()), "model");
  EXPECT_FALSE(player.nameTxt);

  ASSERT_TRUE(rival.agent && rival.collider && rival.nameTxt && rival.titTxt && rival.textHolder);
  EXPECT_EQ(rival.root->tag, "Enemy");
  // The handles are joined with "or", so a single part that belongs to the player alone is enough
  // to fail.
  EXPECT_FALSE(rival.backupCircle || rival.rateGroup || rival.effectTopHold);

  EXPECT_FALSE(display.agent || display.collider || display.titTxt || display.backupCircle);
  // These hold for all three kinds alike, whatever extra parts each one carries.
  for (const FigureParts* p : {&player, &rival, &display}) {
    EXPECT_FALSE(p->root->activeSelf()) << "left inactive so the Character wakes with its fields set";
    EXPECT_TRUE(p->hairMaterial);
    EXPECT_TRUE(p->headMesh->sharedMaterial()) << "the blink starts from the head's material";
  }
}

TEST_F(FigureBody, TheControllerHasEveryStateTheGameNamesAndSpeedBlendsIdleIntoWalk) {
  FigureParts p = Build(FigureKind::Opponent);
  p.root->SetActive(true);
  Animator& a = *p.anim;
  // States are looked up by their exact string, so "Dancing" and "Dacing" are two separate entries
  // and both must exist.
  for (const char* state : {"Move", "Show", "Dance", "Excited", "Jump", "Cheer", "Cute", "Dancing", "Dacing"})
    EXPECT_TRUE(a.HasState(state)) << state;
  ASSERT_NE(a.controller->FindParameter("Speed"), nullptr);
  ASSERT_NE(a.controller->FindParameter("StandTrigger"), nullptr);

  Transform* thigh = p.figure->bone(FigureBone::UpperLegL);
  // Samples the thigh at a given speed. Restarting at the same point of the cycle and evaluating
  // with zero elapsed time means that the speed is the only thing that differs between samples.
  auto swingAt = [&](float speed) {
    a.Play("Move", 0.25f);  // a quarter into the cycle: the walk's passing pose, far from idle
    a.SetFloat("Speed", speed);
    a.Evaluate(0);
    return math::ToEuler(thigh->localRotation());
  };
  // Euler angles can come back as 0 to 360, so a small backward swing may read as 350. Mapping it
  // to -10 keeps the difference from an idle angle of 2 at 12 degrees rather than 348.
  auto angle = [](float degrees) { return degrees > 180 ? degrees - 360 : degrees; };
  const auto idle = swingAt(0), half = swingAt(0.5f), walk = swingAt(1);
  EXPECT_GT(std::fabs(angle(walk.x) - angle(idle.x)), 2.0f) << "walking swings the leg";
  EXPECT_GT(std::fabs(angle(half.x) - angle(idle.x)), 0.5f);
  // At half speed the leg must lie between the two poses. Together with the check above, this
  // tells a real blend from a switch at some threshold.
  EXPECT_LT(std::fabs(angle(half.x) - angle(idle.x)), std::fabs(angle(walk.x) - angle(idle.x)));

  // The trigger brings any pose back to walking.
  a.Play("Cheer");
  a.SetTrigger("StandTrigger");
  // Thirty steps of 1/30 make one second, which leaves time for the transition to finish before
  // the state is read.
  for (int i = 0; i < 30; ++i) a.Evaluate(1.0f / 30);
  EXPECT_TRUE(a.IsInState("Move"));
}

// The item templates are built for this body: a worn vest and skirt enclose the torso, shoes the feet.
TEST_F(FigureBody, WornTemplatesFitAroundTheBody) {
  // Comes before the first template is built, since the templates draw on the assets registered
  // here.
  RegisterTemplateAssets(rt);
  FigureParts p = Build(FigureKind::Display);
  p.root->SetActive(true);
  // Puts a garment on the way the game's holders expect: a copy parented to the holder with its
  // local pose cleared, so that the holder alone decides where it sits. The null check is an
  // EXPECT because a gtest ASSERT cannot be used in a lambda that returns a value.
  auto wear = [&](ItemType category, int type, SceneObject* holder) {
    SceneObject* t = BuildItemTemplate(rt, DesignTemplate(category, type, TemplateKind::Item));
    EXPECT_NE(t, nullptr);
    SceneObject* copy = rt.Instantiate(*t, &holder->transform());
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalRotation(math::Identity());
    return copy;
  };
  // Joins the world bounds of all renderers under the object, since a template may consist of
  // several meshes.
  auto boundsOf = [](SceneObject* o) {
    Bounds b;
    for (MeshRenderer* r : o->GetComponentsInChildren<MeshRenderer>()) b.Encapsulate(r->bounds());
    return b;
  };
  SceneObject* head = wear(ItemType::Hat, static_cast<int>(HatType::Hat1), p.hatHolder.get());
  Bounds hat = boundsOf(head), skull = p.skinHeadMesh->bounds();
  EXPECT_GT(hat.max().y, skull.max().y - 0.03f) << "a hat sits on top of the head";
  // The hat's lower edge may go down to half the skull's half height below its centre: 5 cm for a
  // half height of 10 cm.
  EXPECT_GT(hat.min().y, skull.center.y - skull.extents.y * 0.5f) << "not around the neck";
  EXPECT_NEAR(hat.center.x, skull.center.x, 0.02f) << "centred on it";

  SceneObject* skirt = wear(ItemType::Skirt, static_cast<int>(SkirtType::Skirt1), p.skirtHolder.get());
  Bounds s = boundsOf(skirt), hips = p.skinMeshes[0]->bounds();
  // The torso skin stands in for the hips. The skirt may be up to 5 percent narrower than it, and
  // its hem must come lower than 10 cm above the torso's lower edge.
  EXPECT_GE(s.extents.x, hips.extents.x * 0.95f);
  EXPECT_LT(s.min().y, hips.min().y + 0.1f) << "the skirt reaches down past the hips";
}

// A pump's feet are hidden, so the leg itself must end inside it: no point of the lower leg lies
// under the sole where the sole rises off the ground towards the heel.
TEST_F(FigureBody, TheLegEndsInsideAPumpAboveItsRaisedSole) {
  FigureParts p = Build(FigureKind::Display);
  MeshRenderer* leg = nullptr;
  for (const auto& m : p.skinMeshes)
    if (m->gameObject()->name == "LowerLegSkin.R") leg = m.get();
  ASSERT_TRUE(leg && leg->mesh);
  // Moves a point from the leg's space into the foot's by taking away the foot's rest offset: a
  // point at the ankle, which lies at that offset, becomes (0, 0, 0). A shift is enough because
  // only the rest pose is compared.
  const Vector3 toFoot = -Figure::Skeleton()[static_cast<int>(FigureBone::FootR)].restOffset;
  TemplateGeometry geometry;
  int pumps = 0;
  for (int v = 1; v < static_cast<int>(TypeCountInCategory(ItemType::Shoe)); ++v) {
    const TemplateDescription d = DesignTemplate(ItemType::Shoe, v, TemplateKind::Item);
    // Only this family has the raised sole in question; other shoes are passed over.
    if (d.family != "heel") continue;
    SCOPED_TRACE(d.type);
    ++pumps;
    const TemplatePlan plan = geometry.Plan(d);
    // The sole's underside, in 5 mm steps along the foot.
    std::map<int, float> under;
    for (const PlanNode& n : plan.nodes)
      if (n.name == "Sole" && n.mesh && plan.nodes[n.parent].name == "Foot.R")
        for (const Vector3& s : n.mesh->vertices()) {
          // Sorts sole vertices into bins by z: 0.012 falls in bin 2 and -0.001 in bin -1. The
          // floor matters, as a bare cast would round towards zero and merge the bins on either
          // side of it.
          auto [it, fresh] = under.try_emplace(static_cast<int>(std::floor(s.z / 0.005f)), s.y);
          // Each bin keeps its lowest y, which is the underside; the upper face of the sole shares
          // the same bins.
          if (!fresh) it->second = std::min(it->second, s.y);
        }
    // Without sole vertices the comparison below would have nothing to compare with and would pass
    // unnoticed.
    ASSERT_FALSE(under.empty());
    float worst = 1e9f;
    for (const Vector3& v : leg->mesh->vertices()) {
      const Vector3 at = v + toFoot;  // in the foot bone's space
      auto it = under.find(static_cast<int>(std::floor(at.z / 0.005f)));
      // Tracks the smallest clearance over all leg vertices above the sole. A vertex at 0.030 over
      // an underside at 0.028 gives 0.002; a negative value means that the leg pokes through.
      if (it != under.end()) worst = std::min(worst, at.y - it->second);
    }
    // One millimetre of slack covers the coarseness of the 5 mm bins.
    EXPECT_GT(worst, -0.001f) << "the leg comes out under the sole";
  }
  // Keeps the test from passing with nothing checked, should no shoe carry the "heel" family any
  // more.
  EXPECT_GT(pumps, 0);
}

}  // namespace

namespace {

// Every field a figure's code reads is set by the builder, for each kind of figure.
struct FigureCharacters : FigureBody {
  // Takes the base class, so the same checks serve all three kinds and cover only what they share;
  // fields of a single kind are checked by the caller. The trace adds the kind to each failure.
  static void ExpectCharacterFilled(const Character& c, const char* kind) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(c.anim);
    EXPECT_TRUE(c.leftFoot && c.rightFoot);
    for (const auto* h : {&c.hatHolder, &c.shirtHolder, &c.skirtHolder, &c.hairHolder, &c.neckHolder,
                          &c.wingHolder, &c.glassHolder, &c.bagHolder, &c.advancedShirt, &c.advancedDress,
                          &c.advancedSkirt, &c.advancedShoe, &c.advancedScarf})
      EXPECT_TRUE(*h);
    for (const auto* m :
         {&c.headMesh, &c.bodyTopMesh, &c.rightArmUpMesh, &c.rightArmDownMesh, &c.leftArmUpMesh,
          &c.leftArmDownMesh, &c.leftLegUpMesh, &c.leftLegDownMesh, &c.rightLegUpMesh, &c.rightLegDownMesh})
      EXPECT_TRUE(*m);
    EXPECT_TRUE(c.eyeMatCurrent) << "awake with the head's material as the open eyes";
  }
};

TEST_F(FigureCharacters, PlayerOpponentAndDisplayModelWakeWithEveryFieldSet) {
  // All three live in one runtime at the same time, so the test also shows that making a rival and
  // a display model does not disturb the player.
  auto* player = AttachCharacter<PlayerController>(Build(FigureKind::Player));
  auto* rival = AttachCharacter<Enemy>(Build(FigureKind::Opponent));
  auto* display = AttachCharacter<AchieModel>(Build(FigureKind::Display));
  ASSERT_TRUE(player && rival && display);
  ExpectCharacterFilled(*player, "player");
  ExpectCharacterFilled(*rival, "opponent");
  ExpectCharacterFilled(*display, "display");

  EXPECT_EQ(player->listSkinMesh.size(), static_cast<size_t>(kSkinLayerCount));
  EXPECT_EQ(display->listSkinMesh.size(), static_cast<size_t>(kSkinLayerCount));
  // The body does have skin meshes for an opponent; they are just not handed to its character, so
  // code that recolours by listSkinMesh finds nothing to paint there.
  EXPECT_TRUE(rival->listSkinMesh.empty()) << "opponents have no skin layer";

  EXPECT_TRUE(player->agent && player->model && player->skinHeadMesh && player->hairMaterial);
  EXPECT_EQ(player->trans.get(), player->gameObject()) << "the joystick moves the player's own object";
  EXPECT_TRUE(player->backupCircle && player->mainCircle && player->rateGroup && player->rateicon &&
              player->rateBg && player->rateTxt && player->titTxt && player->rateRot && player->textHolder &&
              player->effectTopHold && player->effectBackHold);
  EXPECT_TRUE(rival->agent && rival->model && rival->nameTxt && rival->titTxt && rival->textHolder);
  EXPECT_TRUE(display->hairMaterial);
  // The global accessor must return this very component once it is awake, even with other
  // characters made after it.
  EXPECT_EQ(PlayerController::ins(), player);
}

// The skin colour reaches every skin mesh of the player and the head's skin, and nothing else.
TEST_F(FigureCharacters, ChangingThePlayersColourPaintsTheWholeSkinLayer) {
  auto* player = AttachCharacter<PlayerController>(Build(FigureKind::Player));
  auto dark = std::make_shared<Material>("Standard", "dark");
  auto darkFace = std::make_shared<Material>("Standard", "dark face");
  // Two separate materials, so that a mix-up between body and head would show. The checks compare
  // pointers, which means that the meshes must share the given material and not hold a copy.
  player->ChangePlayerColor(dark, darkFace);
  for (size_t i = 0; i < player->listSkinMesh.size(); ++i)
    EXPECT_EQ(player->listSkinMesh[i]->sharedMaterial(), dark) << "skin layer entry " << i;
  EXPECT_EQ(player->skinHeadMesh->sharedMaterial(), darkFace);
  EXPECT_NE(player->headMesh->sharedMaterial(), dark) << "the face keeps its emotion";
}

}  // namespace

namespace {

// A printed garment's pattern keeps its spots round on every part, where one picture stretched round
// the whole torso makes them wide; and it runs once along each part, so a print's collar band comes
// only at the part's top: at the neck for the shirt's slot, never across the chest.
TEST_F(FigureBody, PrintsRepeatAtOneSizeOverEveryClothingPart) {
  FigureParts p = Build(FigureKind::Display);
  // One mesh of each sort stands for the rest: torso, upper and lower arm, upper and lower leg.
  for (MeshRenderer* r : {p.bodyTopMesh.get(), p.rightArmUpMesh.get(), p.leftArmDownMesh.get(),
                          p.rightLegUpMesh.get(), p.leftLegDownMesh.get()}) {
    const Mesh& m = *r->mesh;
    float uMax = 0, vMax = 0;
    // The largest u tells how many times the picture goes round the part, and the largest v how
    // many times it runs along it.
    for (const Vector2& uv : m.uv()) {
      uMax = std::max(uMax, uv.x);
      vMax = std::max(vMax, uv.y);
    }
    const Vector3 size = m.bounds().size();
    // Size of one picture in each direction. The way round is taken as pi times the mean of width
    // and depth: a part 0.3 wide and 0.2 deep is about 0.785 round, so with uMax at 2 one picture
    // spans about 0.39.
    const float around = 3.14159f * (size.x + size.z) / 2 / uMax, along = size.y / vMax;
    EXPECT_NEAR(along, around, 0.2f) << m.name << ": spots stay round";
    // Looks only at vertices on the part's upper edge, within 1e-5 of the highest point, and takes
    // the largest v found there.
    float vTop = -1e9f;
    for (int i = 0; i < m.vertexCount(); ++i)
      if (m.vertices()[i].y >= m.bounds().max().y - 1e-5f) vTop = std::max(vTop, m.uv()[i].y);
    EXPECT_NEAR(vTop, 1, 1e-4f) << m.name << ": the picture's top at the part's top";
    // A v above 1 would start the picture again, and its collar band would appear a second time
    // along the part.
    EXPECT_LE(vMax, 1 + 1e-4f) << m.name << ": no second top band further down";
  }
  // The shirt's slot is one picture from the hip line up: its bottom edge is the picture's bottom.
  const Mesh& top = *p.bodyTopMesh->mesh;
  // Together with the upper limit checked in the loop, this keeps the shirt's slot within a single
  // picture, v from 0 to 1.
  for (uint32_t i : top.GetTriangles(0)) EXPECT_GE(top.uv()[i].y, -1e-4f);
}

}  // namespace

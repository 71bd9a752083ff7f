/*
 * Exercises scene objects end to end on a real Runtime: rotation conventions, transform
 * composition, handles, deferred destruction and component lookup. The destruction tests attach
 * components that write their hook calls to a shared journal, ask the runtime to destroy
 * something, and run a frame, because the target goes only at the end of that frame. Handles and
 * the journal then show what went and in which order. Raw pointers to a destroyed object must not
 * be used after that frame, so the checks go through handles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HookRecorder.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;
using testing::ElementsAre;
using testing_support::HookRecorder;
using testing_support::NewJournal;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Runs `onDestroy` from its OnDestroy.
class OnDestroyAction : public Component {
 public:
  explicit OnDestroyAction(std::function<void()> f) : onDestroy(std::move(f)) {}
  std::function<void()> onDestroy;

 protected:
  // An empty std::function would throw std::bad_function_call here, so each action needs a
  // callable.
  void OnDestroy() override { onDestroy(); }
};

// The tolerance is absolute and applies to each component on its own, so larger values such as
// angles in degrees pass a wider eps.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(EulerConvention, AppliesZThenXThenY) {
  // Turning 90 about z takes +x to +y; then 90 about x takes +y to +z; then 90 about y takes +z to +x.
  Quaternion q = math::Euler(90, 90, 90);
  ExpectNear(q * Vector3(1, 0, 0), Vector3(1, 0, 0));
  // Positive yaw turns forward toward right, positive pitch turns forward down (left-handed, y up).
  ExpectNear(math::Euler(0, 90, 0) * math::Forward, math::Right);
  ExpectNear(math::Euler(90, 0, 0) * math::Forward, Vector3(0, -1, 0));
}

TEST(EulerConvention, RoundTripsThroughQuaternions) {
  // The list includes the identity, angles above 180 and a pitch of 350, which must come back as
  // 350 or an equivalent triple and not as -10.
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 300, 170}, {350, 10, 0}, {0, 180, 0}, {80, 45, 270}};
  for (const Vector3& e : cases) {
    Vector3 back = math::ToEuler(math::Euler(e));
    // Compare rotations, not numbers: several triples name the same rotation.
    EXPECT_LT(math::Angle(math::Euler(back), math::Euler(e)), 0.01f) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // The triple (170, 200, 210) names the same rotation, so this pins down which one ToEuler picks
  // when the pitch is small.
  ExpectNear(math::ToEuler(math::Euler(10, 20, 30)), Vector3(10, 20, 30), 1e-3f);
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
  Runtime rt;
  SceneObject* parent = rt.CreateObject("parent");
  SceneObject* child = rt.CreateObject("child", &parent->transform());
  parent->transform().SetLocalPosition({1, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});
  // The child's offset (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0),
  // then moved by the parent's (1, 0, 0).
  ExpectNear(child->transform().position(), Vector3(3, 0, 0));
  ExpectNear(child->transform().forward(), math::Right);

  child->transform().SetPosition({1, 5, 0});
  // The inverse path: (1, 5, 0) less the parent's (1, 0, 0) is (0, 5, 0), which the yaw leaves
  // alone and the scale of 2 halves to 2.5.
  ExpectNear(child->transform().localPosition(), Vector3(0, 2.5f, 0));

  // Reparenting keeps the world pose by default, the local values on request.
  child->transform().SetParent(nullptr);
  ExpectNear(child->transform().position(), Vector3(1, 5, 0));
  // The child's own scale was 1, so keeping the world pose means it takes over the factor 2 it had
  // from the parent.
  ExpectNear(child->transform().lossyScale(), Vector3(2, 2, 2));
  child->transform().SetParent(&parent->transform(), false);
  // As a root its local position equalled its world position, (1, 5, 0). That value is kept as it
  // is, so the child moves in the world.
  ExpectNear(child->transform().localPosition(), Vector3(1, 5, 0));
}

TEST(TransformTest, LookAtAndFind) {
  Runtime rt;
  SceneObject* a = rt.CreateObject("a");
  SceneObject* b = rt.CreateObject("b", &a->transform());
  SceneObject* c = rt.CreateObject("c", &b->transform());
  a->transform().LookAt({0, 0, -5});
  ExpectNear(a->transform().forward(), Vector3(0, 0, -1));
  // Find follows a path of names from the transform's own children, one level for each part. A
  // bare "c" is a grandchild here and is not found.
  EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
  EXPECT_EQ(a->transform().Find("c"), nullptr);
  EXPECT_EQ(a->transform().Find("b/x"), nullptr);
  // A parent cannot become the child of its own child.
  TestLogSink log;
  a->transform().SetParent(&c->transform());
  // The refused call changes nothing: a stays a root, and the hierarchy has no cycle.
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "its own child"), 1);
}

TEST(HandleTest, ReadsEmptyOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
  Runtime rt;
  SceneObject* o = rt.CreateObject("o");
  auto* c = o->AddComponent<HookRecorder>(NewJournal(), "o");
  Handle<SceneObject> ho(o);
  Handle<HookRecorder> hc(c);
  // A handle to a derived type converts to one of its base, and both must go empty with the
  // component.
  Handle<Component> hbase = hc;
  rt.Destroy(o);
  EXPECT_TRUE(ho);  // still there during the frame
  EXPECT_TRUE(o->IsDestroyPending());
  rt.Frame(kFrame);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hbase);
  EXPECT_EQ(ho.get(), nullptr);
  // A handle whose target is gone compares equal to one that was never set.
  EXPECT_TRUE(ho == Handle<SceneObject>());
}

TEST(HandleTest, DestroyingAParentDestroysItsChildrenAndTheirComponents) {
  Runtime rt;
  auto journal = NewJournal();
  SceneObject* p = rt.CreateObject("p");
  SceneObject* c = rt.CreateObject("c", &p->transform());
  Handle<SceneObject> hc(c);
  c->AddComponent<HookRecorder>(journal, "c");
  rt.Destroy(p);
  rt.Frame(kFrame);
  EXPECT_FALSE(hc);
  EXPECT_EQ(rt.ObjectCount(), 0);
  // The child was not destroyed by name, yet its component gets the full sequence, with OnDisable
  // before OnDestroy and each once.
  EXPECT_THAT(testing_support::Only(journal, "c:OnD"), ElementsAre("c:OnDisable", "c:OnDestroy"));
}

TEST(HandleTest, ComponentDestroyRemovesOnlyThatComponent) {
  Runtime rt;
  SceneObject* o = rt.CreateObject("o");
  auto* a = o->AddComponent<HookRecorder>(NewJournal(), "a");
  auto* b = o->AddComponent<HookRecorder>(NewJournal(), "b");
  Handle<HookRecorder> ha(a), hb(b);
  rt.Destroy(a);
  EXPECT_EQ(o->GetComponent<HookRecorder>(), b);  // a pending destroy no longer counts
  rt.Frame(kFrame);
  EXPECT_FALSE(ha);
  EXPECT_TRUE(hb);
  // Only b is left in the list, so the transform does not count as one of the components.
  EXPECT_EQ(o->components().size(), 1u);
}

// Two objects destroyed in one frame, the first one's OnDestroy destroying part of the second (which
// the end of the frame frees anyway) or an object of its own: everything goes exactly once.
TEST(HandleTest, AnOnDestroyMayDestroyPartsOfAnotherDyingObject) {
  // Adopted: a live object is put under the other, so it goes with it.
  enum class Target {
    ComponentOfOther,
    ChildOfOther,
    ComponentOfOthersChild,
    OtherItself,
    Bystander,
    Adopted
  };
  struct Case {
    const char* name;
    Target target;
    bool otherFirst;  // the other object is queued before the one whose OnDestroy acts
  };
  const Case cases[] = {
      {"a component of the other", Target::ComponentOfOther, false},
      {"a component of the other, queued first", Target::ComponentOfOther, true},
      {"a child of the other", Target::ChildOfOther, false},
      {"a component of the other's child", Target::ComponentOfOthersChild, false},
      {"the other itself", Target::OtherItself, false},
      {"an object nobody destroyed", Target::Bystander, false},
      {"a live object put under the other", Target::Adopted, false},
      {"a live object put under the other, already gone", Target::Adopted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    auto journal = NewJournal();
    SceneObject* other = rt.CreateObject("other");
    auto* part = other->AddComponent<HookRecorder>(journal, "part");
    other->AddComponent<HookRecorder>(journal, "rest");
    SceneObject* child = rt.CreateObject("child", &other->transform());
    auto* childPart = child->AddComponent<HookRecorder>(journal, "childPart");
    SceneObject* bystander = rt.CreateObject("bystander");
    bystander->AddComponent<HookRecorder>(journal, "bystander");
    SceneObject* actor = rt.CreateObject("actor");
    // The action looks its target up through these handles when it runs, which may be after the
    // other object's own destruction has begun.
    Handle<Component> hpart(part), hchildPart(childPart);
    Handle<SceneObject> hother(other), hchild(child), hbystander(bystander);
    actor->AddComponent<OnDestroyAction>([&] {
      switch (c.target) {
        case Target::ComponentOfOther: rt.Destroy(hpart.get()); break;
        case Target::ChildOfOther: rt.Destroy(hchild.get()); break;
        case Target::ComponentOfOthersChild: rt.Destroy(hchildPart.get()); break;
        case Target::OtherItself: rt.Destroy(hother.get()); break;
        case Target::Bystander: rt.Destroy(hbystander.get()); break;
        case Target::Adopted: hbystander->transform().SetParent(&hother->transform()); break;
      }
    });
    rt.Frame(kFrame);
    // The queue order decides whether the other object is handled before or after the actor's
    // OnDestroy acts on it.
    if (c.otherFirst) rt.Destroy(other);
    rt.Destroy(actor);
    if (!c.otherFirst) rt.Destroy(other);
    rt.Frame(kFrame);
    bool bystanderGoes = c.target == Target::Bystander || c.target == Target::Adopted;
    // Of the four objects, the actor, the other and its child go in each case. Only the bystander
    // can be left.
    EXPECT_EQ(rt.ObjectCount(), bystanderGoes ? 0 : 1);
    std::vector<std::string> destroyed;
    // An entry such as "part:OnDestroy" is cut at the colon to "part". A component destroyed twice
    // would appear twice and fail the match below.
    for (const std::string& entry : *journal)
      if (entry.ends_with(":OnDestroy")) destroyed.push_back(entry.substr(0, entry.find(':')));
    std::vector<std::string> expected = {"part", "rest", "childPart"};
    if (bystanderGoes) expected.push_back("bystander");
    EXPECT_THAT(destroyed, testing::UnorderedElementsAreArray(expected));
  }
}

TEST(ComponentLookup, FindsInChildrenAndParents) {
  Runtime rt;
  SceneObject* root = rt.CreateObject("root");
  SceneObject* mid = rt.CreateObject("mid", &root->transform());
  SceneObject* leaf = rt.CreateObject("leaf", &mid->transform());
  auto* r = leaf->AddComponent<HookRecorder>(NewJournal(), "leaf");
  EXPECT_EQ(root->GetComponentInChildren<HookRecorder>(), r);
  // The search upwards begins at the object itself, so leaf finds its own component.
  EXPECT_EQ(leaf->GetComponentInParent<HookRecorder>(), r);
  // Leaf's own flag is untouched, but an inactive ancestor makes it inactive too. The lookups
  // below then skip it unless they are passed true, and Find by name skips it as well.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<HookRecorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<HookRecorder>(true), r);
  EXPECT_EQ(rt.FindObjectOfType<HookRecorder>(), nullptr);
  EXPECT_EQ(rt.FindObjectOfType<HookRecorder>(true), r);
  EXPECT_EQ(rt.Find("leaf"), nullptr);
  mid->SetActive(true);
  EXPECT_EQ(rt.Find("leaf"), leaf);
}

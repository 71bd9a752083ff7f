/*
 * Runs the physics world one fixed step at a time and checks which trigger hooks are sent, in what
 * order and at which step, and what ray casts and overlap queries find. For triggers, listener
 * components write into one shared journal, and tests compare its lines with lists worked out from
 * shapes and speeds. Queries work on the poses the world last took in, so tests that move or scale
 * a shape after adding it run a step or call SyncTransforms() first. The last tests cover layer
 * names and masks, which are reached through static calls and not through a runtime.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"

using namespace engine;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one fixed step

using Journal = std::shared_ptr<std::vector<std::string>>;
// One list is shared by all listeners of a test, so the order of lines also shows the order of
// delivery between objects.
Journal NewJournal() { return std::make_shared<std::vector<std::string>>(); }

// Writes "label:Hook:other@step" for every trigger hook; the step is the fixed step that sent it (or
// the last one, for exits sent between steps).
class TriggerLog : public Component {
 public:
  TriggerLog(Journal j, std::string name) : journal(std::move(j)), label(std::move(name)) {}
  Journal journal;
  std::string label;
  // Kept for comparing addresses; after the other collider is destroyed it must not be followed.
  Collider* lastOther = nullptr;
  // Optional callbacks through which a test can act, or throw, in the middle of delivery.
  std::function<void(Collider&)> onEnter, onStay;

 protected:
  void Note(const char* hook, Collider& other) {
    lastOther = &other;
    // Rounded and not cut off, since a quotient such as 2.9999 would otherwise name the wrong
    // step.
    int step = static_cast<int>(std::lround(time().fixedTime / time().fixedDeltaTime));
    journal->push_back(label + ":" + hook + ":" + other.gameObject()->name + "@" + std::to_string(step));
  }
  void OnTriggerEnter(Collider& other) override {
    // The journal line is written before the callback runs, so a callback that throws still leaves
    // its trace.
    Note("Enter", other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(Collider& other) override {
    Note("Stay", other);
    if (onStay) onStay(other);
  }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }
};

// Moves its object by a fixed amount every fixed step, as a walking figure would.
class Walker : public Component {
 public:
  explicit Walker(Vector3 step) : perStep(step) {}
  Vector3 perStep;

 protected:
  // Moves are made in the fixed step itself, so the trigger check of that step already sees the
  // new position.
  void FixedUpdate() override { transform().Translate(perStep); }
};

// Entries of the journal that start with `prefix`.
std::vector<std::string> Only(const Journal& j, const std::string& prefix) {
  std::vector<std::string> out;
  // The prefix must stand at position 0; a name that appears later in a line does not count.
  for (auto& s : *j)
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

// Enter at `enter`, a stay on every later step up to `lastStay`, exit at `exit`.
std::vector<std::string> Visit(const std::string& who, const std::string& other, int enter, int lastStay,
                               int exit) {
  std::vector<std::string> out{who + ":Enter:" + other + "@" + std::to_string(enter)};
  // Visit("w", "box", 6, 17, 18) gives one enter at 6, eleven stays from 7 to 17 and one exit at
  // 18. When lastStay is not above enter, there are no stays.
  for (int s = enter + 1; s <= lastStay; ++s) out.push_back(who + ":Stay:" + other + "@" + std::to_string(s));
  out.push_back(who + ":Exit:" + other + "@" + std::to_string(exit));
  return out;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

struct PhysicsFixture : testing::Test {
  Runtime rt{1};
  Journal journal = NewJournal();
  // A reference into rt, so rt has to be declared first: members are initialised in order of
  // declaration.
  PhysicsWorld& physics = rt.Extension<PhysicsWorld>();

  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }
  // Sets the world position, so the given point holds even under a parent that stands elsewhere.
  SceneObject* Object(const std::string& name, const Vector3& position, Transform* parent = nullptr) {
    SceneObject* o = rt.CreateObject(name, parent);
    o->transform().SetPosition(position);
    return o;
  }
  template <class C, class... Args>
  C* Shape(SceneObject* o, bool trigger, Args&&... args) {
    // The collider exists before its trigger flag is set. That works because the flag is read
    // again at each step, and tests run no step in between.
    C* c = o->AddComponent<C>(std::forward<Args>(args)...);
    c->isTrigger = trigger;
    return c;
  }
  TriggerLog* Listen(SceneObject* o, const std::string& label) {
    return o->AddComponent<TriggerLog>(journal, label);
  }
};

}  // namespace

// ---- triggers --------------------------------------------------------------------------------------

enum class WalkerShape { Capsule, Sphere };

// One crossing: the two shapes, the speed and the steps at which the hooks are due. Step numbers
// count from 1.
struct WalkCase {
  const char* name;
  WalkerShape shape;
  bool walkerTrigger;
  bool boxTrigger;
  float boxYaw;   // degrees about y
  float perStep;  // metres along x per fixed step
  int enter;      // 0: no events at all
  int lastStay;
  int exit;
};

class TriggerWalk : public PhysicsFixture, public testing::WithParamInterface<WalkCase> {};

// A walker of radius 0.5 starts at x = -2.95 and crosses a 2 m box at the origin. It overlaps the
// square box while |x| < 1.5, and the box turned by 45 degrees (a corner towards the walker) while
// |x| < sqrt(2) + 0.5.
TEST_P(TriggerWalk, EntersStaysAndLeavesAtFixedStepGranularity) {
  const WalkCase& c = GetParam();
  SceneObject* walker = Object("walker", {-2.95f, 0, 0});
  if (c.shape == WalkerShape::Capsule)
    Shape<CapsuleCollider>(walker, c.walkerTrigger, 0.5f, 2.0f);
  else
    Shape<SphereCollider>(walker, c.walkerTrigger, 0.5f);
  // After n steps the walker is at x = -2.95 + 0.25 n. At step 5 it is at -1.7, at step 6 at -1.45
  // and so inside 1.5; at step 17 it is at 1.3 and at 18, with 1.55, outside again.
  walker->AddComponent<Walker>(Vector3(c.perStep, 0, 0));
  Listen(walker, "w");
  SceneObject* box = Object("box", {0, 0, 0});
  box->transform().SetEulerAngles({0, c.boxYaw, 0});
  Shape<BoxCollider>(box, c.boxTrigger, Vector3(2, 2, 2));
  Listen(box, "b");

  // The latest exit among the cases is at step 20, so 25 steps also show that nothing follows it.
  Steps(25);

  if (c.enter == 0) {
    EXPECT_THAT(*journal, IsEmpty());
    return;
  }
  EXPECT_THAT(Only(journal, "w:"), ElementsAreArray(Visit("w", "box", c.enter, c.lastStay, c.exit)));
  EXPECT_THAT(Only(journal, "b:"), ElementsAreArray(Visit("b", "walker", c.enter, c.lastStay, c.exit)));
  // After the exit the world must have dropped the pair as well as reported it.
  EXPECT_EQ(physics.triggerPairCount(), 0);
}

// The turned box reaches out to about 1.91, so the walker enters earlier, at step 5 (-1.7), and
// leaves later, at step 20 (2.05). A walker doing 4.5 m a step is at 1.55 after its first move and
// has jumped the box without ever overlapping it at a step. A pair needs at least one trigger;
// which of the two it is makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerWalk,
    testing::Values(
        WalkCase{"CapsuleThroughTriggerBox", WalkerShape::Capsule, false, true, 0, 0.25f, 6, 17, 18},
        WalkCase{"CapsuleThroughTurnedBox", WalkerShape::Capsule, false, true, 45, 0.25f, 5, 19, 20},
        WalkCase{"TriggerSphereThroughSolidBox", WalkerShape::Sphere, true, false, 0, 0.25f, 6, 17, 18},
        WalkCase{"TriggerThroughTrigger", WalkerShape::Capsule, true, true, 0, 0.25f, 6, 17, 18},
        WalkCase{"TwoSolidsSendNothing", WalkerShape::Capsule, false, false, 0, 0.25f, 0, 0, 0},
        // Steps are discrete: a walker that never lands inside is never seen.
        WalkCase{"TooFastToLandInside", WalkerShape::Capsule, false, true, 0, 4.5f, 0, 0, 0}),
    [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST_F(PhysicsFixture, EveryActiveEnabledComponentOfBothObjectsHearsTheOtherCollider) {
  SceneObject* walker = Object("walker", {0.5f, 0, 0});
  auto* walkerShape = Shape<CapsuleCollider>(walker, false, 0.5f, 2.0f);
  Listen(walker, "w");
  SceneObject* shelf = Object("shelf", {0, 0, 0});
  auto* ring = Shape<BoxCollider>(shelf, true, Vector3(2, 0.2f, 2));
  auto* first = Listen(shelf, "s1");
  Listen(shelf, "s2");
  // A disabled listener sits beside the two active ones and must stay silent.
  Listen(shelf, "off")->SetEnabled(false);
  // A child's components belong to another object and hear nothing.
  Listen(Object("child", {0, 0, 0}, &shelf->transform()), "child");
  // Two colliders of one object never pair with each other.
  Shape<SphereCollider>(shelf, false, 0.3f);

  Steps(2);

  EXPECT_THAT(*journal, ElementsAre("w:Enter:shelf@1", "s1:Enter:walker@1", "s2:Enter:walker@1",
                                    "w:Stay:shelf@2", "s1:Stay:walker@2", "s2:Stay:walker@2"));
  // Each side is given the collider it met. The shelf also has a solid sphere that overlaps the
  // walker, but two solids form no trigger pair, so the walker must have been given the ring.
  EXPECT_EQ(first->lastOther, walkerShape);
  EXPECT_EQ(walker->GetComponent<TriggerLog>()->lastOther, ring);
  EXPECT_EQ(physics.triggerPairCount(), 1);
}

TEST_F(PhysicsFixture, SteppingOntoTheNextTriggerReadsAsLeaveThenEnter) {
  // Two rings side by side; a walker steps from the first straight onto the second.
  SceneObject* walker = Object("walker", {-1, 0, 0});
  Shape<SphereCollider>(walker, false, 0.2f);
  // Stands still for the first step, so the enter on the left ring is out of the way before the
  // jump.
  auto* walk = walker->AddComponent<Walker>(Vector3(0, 0, 0));
  Listen(walker, "w");
  Shape<BoxCollider>(Object("left", {-1, 0, 0}), true, Vector3(1, 1, 1));
  Shape<BoxCollider>(Object("right", {1, 0, 0}), true, Vector3(1, 1, 1));
  Steps(1);
  // From x = -1 to x = 1 in one step: both changes fall into step 2, and the exit has to be sent
  // before the enter.
  walk->perStep = {2, 0, 0};
  Steps(1);
  EXPECT_THAT(*journal, ElementsAre("w:Enter:left@1", "w:Exit:left@2", "w:Enter:right@2"));
}

// What the walker and the trigger hear when one of them leaves the world while they overlap.
struct LeaveCase {
  const char* name;
  // Acts between two steps, when the pair has been overlapping for two of them.
  std::function<void(Runtime&, SceneObject* walker, SceneObject* box)> leave;
  std::function<void(Runtime&, SceneObject* walker, SceneObject* box)> comeBack;  // empty: gone for good
  std::vector<std::string> expected;  // after the two steps of overlap
};

class TriggerLeave : public PhysicsFixture, public testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeave, LeavingTheWorldSendsExit) {
  const LeaveCase& c = GetParam();
  SceneObject* holder = Object("holder", {0, 0, 0});
  SceneObject* walker = Object("walker", {0.2f, 0, 0});
  Shape<CapsuleCollider>(walker, false, 0.5f, 2.0f);
  Listen(walker, "w");
  SceneObject* box = Object("box", {0, 0, 0}, &holder->transform());
  Shape<BoxCollider>(box, true, Vector3(2, 2, 2));
  Listen(box, "b");
  Steps(2);
  // Drops the enter and the stays, so the expected lists begin with what leaving causes.
  journal->clear();

  c.leave(rt, walker, box);
  // Steps 3 and 4 pass with the pair apart; anything sent during them would show up in the
  // journal. A return is then noticed at step 5.
  Steps(2);
  if (c.comeBack) {
    c.comeBack(rt, walker, box);
    Steps(1);
  }
  EXPECT_THAT(*journal, ElementsAreArray(c.expected));
}

// Switching off sends exits at once, so they still carry step 2, and the side that stays hears
// before the side that leaves. Destroying takes effect at the end of the frame, so step 3 brings
// one more stay and the exit is marked 3. If just the collider is destroyed, its object lives on
// and its listener hears the exit too.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerLeave,
    testing::Values(
        // Hooks of a pair go to the collider that joined first, then to the other; one that comes back
        // has joined anew.
        LeaveCase{"DeactivatedWalker",
                  [](Runtime&, SceneObject* w, SceneObject*) { w->SetActive(false); },
                  [](Runtime&, SceneObject* w, SceneObject*) { w->SetActive(true); },
                  {"b:Exit:walker@2", "w:Exit:box@2", "b:Enter:walker@5", "w:Enter:box@5"}},
        LeaveCase{"DeactivatedTriggerParent",
                  [](Runtime&, SceneObject*, SceneObject* b) {
                    // Switches off the holder, so the box becomes inactive through its parent and
                    // its own flag is not touched.
                    b->transform().parent()->gameObject()->SetActive(false);
                  },
                  [](Runtime&, SceneObject*, SceneObject* b) {
                    b->transform().parent()->gameObject()->SetActive(true);
                  },
                  {"w:Exit:box@2", "b:Exit:walker@2", "w:Enter:box@5", "b:Enter:walker@5"}},
        LeaveCase{
            "DisabledWalkerCollider",
            [](Runtime&, SceneObject* w, SceneObject*) { w->GetComponent<Collider>()->SetEnabled(false); },
            [](Runtime&, SceneObject* w, SceneObject*) { w->GetComponent<Collider>()->SetEnabled(true); },
            {"b:Exit:walker@2", "w:Exit:box@2", "b:Enter:walker@5", "w:Enter:box@5"}},
        // A destroyed object still has the rest of its frame (one more stay); its exit goes only to the
        // object that stays behind.
        LeaveCase{"DestroyedWalker",
                  [](Runtime& rt, SceneObject* w, SceneObject*) { rt.Destroy(w); },
                  nullptr,
                  {"w:Stay:box@3", "b:Stay:walker@3", "b:Exit:walker@3"}},
        LeaveCase{"DestroyedTriggerCollider",
                  [](Runtime& rt, SceneObject*, SceneObject* b) { rt.Destroy(b->GetComponent<Collider>()); },
                  nullptr,
                  {"w:Stay:box@3", "b:Stay:walker@3", "w:Exit:box@3", "b:Exit:walker@3"}}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

TEST_F(PhysicsFixture, HooksThatDeactivateOrDestroyMidDeliveryAreSafe) {
  // Collider order decides event order: the gate's pair with the walker is delivered first, and its
  // enter hook takes the walker out and destroys the second trigger before their enter is sent.
  SceneObject* gate = Object("gate", {0.6f, 0, 0});
  Shape<BoxCollider>(gate, true, Vector3(1, 1, 1));
  TriggerLog* gateLog = Listen(gate, "g");
  SceneObject* walker = Object("walker", {0, 0, 0});
  Shape<SphereCollider>(walker, false, 0.5f);
  Listen(walker, "w");
  SceneObject* mat = Object("mat", {-0.6f, 0, 0});  // touches the walker, not the gate
  Shape<BoxCollider>(mat, true, Vector3(1, 1, 1));
  Listen(mat, "m");
  // Runs inside the delivery of step 1, while the enters for the walker and for the mat are still
  // waiting to be sent.
  gateLog->onEnter = [&](Collider& other) {
    other.gameObject()->SetActive(false);
    rt.Destroy(mat);
  };

  Steps(3);

  // The walker never heard its enters, so it hears no exits; the gate heard its enter and gets the exit.
  EXPECT_THAT(*journal, ElementsAre("g:Enter:walker@1", "g:Exit:walker@1"));
  EXPECT_EQ(rt.Find("mat"), nullptr);
  // The gate is the one collider left: the walker is inactive and the mat destroyed.
  EXPECT_EQ(physics.colliderCount(), 1);
  EXPECT_EQ(physics.triggerPairCount(), 0);

  // The hook has to go before the walker returns: it would take the walker out again and call
  // Destroy on a mat that no longer exists.
  gateLog->onEnter = nullptr;
  walker->SetActive(true);
  Steps(1);
  EXPECT_THAT(Only(journal, "w:"), ElementsAre("w:Enter:gate@4"));
}

TEST_F(PhysicsFixture, AThrowingHookIsLoggedAndTheOthersStillHearTheirs) {
  TestLogSink log;
  SceneObject* walker = Object("walker", {0, 0, 0});
  Shape<SphereCollider>(walker, false, 0.5f);
  // The walker joined first and so hears first; its exception must not keep the box from getting
  // its own enter.
  Listen(walker, "w")->onEnter = [](Collider&) { throw std::runtime_error("boom"); };
  SceneObject* box = Object("box", {0, 0, 0});
  Shape<BoxCollider>(box, true, Vector3(1, 1, 1));
  Listen(box, "b");
  Steps(2);
  // Stays at step 2 show that the pair was kept in spite of the exception.
  EXPECT_THAT(*journal, ElementsAre("w:Enter:box@1", "b:Enter:walker@1", "w:Stay:box@2", "b:Stay:walker@2"));
  EXPECT_EQ(log.Count(LogLevel::Error, "OnTriggerEnter of"), 1);
  EXPECT_TRUE(log.Contains("on 'walker' threw: boom"));
}

TEST_F(PhysicsFixture, NoTriggerHooksWhileTheTimeScaleIsZero) {
  SceneObject* walker = Object("walker", {0, 0, 0});
  Shape<SphereCollider>(walker, false, 0.5f);
  Listen(walker, "w");
  Shape<BoxCollider>(Object("box", {0, 0, 0}), true, Vector3(1, 1, 1));
  // With no time passing no fixed step runs, so the overlap is first noticed at step 1 after the
  // clock resumes, however many frames went by.
  rt.time.timeScale = 0;
  Steps(10);
  EXPECT_THAT(*journal, IsEmpty());
  rt.time.timeScale = 1;
  Steps(2);
  EXPECT_THAT(*journal, ElementsAre("w:Enter:box@1", "w:Stay:box@2"));

  // Walking out while paused goes unheard until the steps resume.
  journal->clear();
  rt.time.timeScale = 0;
  walker->transform().SetPosition({5, 0, 0});
  Steps(10);
  EXPECT_THAT(*journal, IsEmpty());
  rt.time.timeScale = 1;
  Steps(1);
  // The exit comes with the first step after the pause, which is number 3 because the frames of
  // the pause did not count.
  EXPECT_THAT(*journal, ElementsAre("w:Exit:box@3"));
}

TEST_F(PhysicsFixture, ShapeFieldsAndTriggerFlagAreReadEveryStep) {
  SceneObject* walker = Object("walker", {3, 0, 0});
  Shape<SphereCollider>(walker, false, 0.5f);
  Listen(walker, "w");
  SceneObject* box = Object("box", {0, 0, 0});
  auto* shape = Shape<BoxCollider>(box, true, Vector3(1, 1, 1));
  Steps(1);
  EXPECT_THAT(*journal, IsEmpty());

  // The sphere spans x = 2.5 to 3.5; scale and size together stretch the box to x = 3.
  box->transform().SetLocalScale({5, 1, 1});
  // The box is now 1.2 * 5 = 6 m wide and reaches x = 3, past the sphere's near side at 2.5: an
  // enter at step 2.
  shape->size = {1.2f, 1, 1};
  Steps(1);
  shape->isTrigger = false;  // two solid colliders: the pair ends
  Steps(1);
  shape->isTrigger = true;
  // An offset of -1 becomes -5 m, so the box spans -8 to -2. The flag is back on, but step 4 stays
  // silent because nothing overlaps.
  shape->center = {-1, 0, 0};  // scaled with the object: 5 m back, out of reach
  Steps(1);
  // Back in reach with the flag set: the pair starts anew with an enter at step 5.
  shape->center = {0, 0, 0};
  Steps(1);
  EXPECT_THAT(*journal, ElementsAre("w:Enter:box@2", "w:Exit:box@3", "w:Enter:box@5"));
}

// Colliders that stood still are skipped, so a move anywhere up the parent chain must still reach
// them: moved twice between steps, read by a renderer in between or not.
TEST_F(PhysicsFixture, AColliderFollowsMovesOfItsParentsWhoeverReadTheirPoseFirst) {
  SceneObject* walker = Object("walker", {0, 0, 0});
  Shape<SphereCollider>(walker, false, 0.5f);
  Listen(walker, "w");
  // Cart, arm and box form a chain of three, so a move of the cart has to reach the collider
  // through two levels.
  SceneObject* cart = Object("cart", {10, 0, 0});
  SceneObject* arm = Object("arm", {10, 0, 0}, &cart->transform());
  Object("box", {10, 0, 0}, &arm->transform());
  Shape<BoxCollider>(arm->transform().GetChild(0)->gameObject(), true, Vector3(1, 1, 1));
  Steps(1);

  cart->transform().SetPosition({5, 0, 0});
  // The second move comes before anyone has read the pose after the first. A world that took the
  // box as already noted for update must still end up with the last position, x = 0.
  cart->transform().SetPosition({0, 0, 0});  // the box's pose is still unread from the first move
  Steps(1);
  arm->transform().localToWorldMatrix();  // a reader cleans the chain between steps
  cart->transform().SetPosition({10, 0, 0});
  // Reading the box's matrix after the move brings its pose up to date before physics looks. The
  // step must notice the change all the same, or the exit at step 3 would be missing.
  arm->transform().GetChild(0)->localToWorldMatrix();
  Steps(1);
  // This time the middle of the chain moves: the cart is at 10 and the arm at -10 from it, which
  // puts the box back on the walker.
  arm->transform().SetLocalPosition({-10, 0, 0});
  Steps(1);
  EXPECT_THAT(*journal, ElementsAre("w:Enter:box@2", "w:Exit:box@3", "w:Enter:box@4"));
}

// ---- ray casts -------------------------------------------------------------------------------------

struct ScaleCase {
  const char* name;
  std::function<Collider*(SceneObject*)> make;
  Vector3 scale;        // of the collider's object
  Vector3 parentScale;  // of its parent
  Vector3 rayOrigin;    // the ray runs along +z; the collider sits at z = 10
  float distance;       // expected; negative: no hit
};

class RayScale : public PhysicsFixture, public testing::WithParamInterface<ScaleCase> {};

TEST_P(RayScale, ShapesFollowTheLossyScale) {
  const ScaleCase& c = GetParam();
  SceneObject* parent = Object("parent", {0, 0, 10});
  SceneObject* o = Object("shape", {0, 0, 10}, &parent->transform());
  // The collider joins while the scales are still 1, and they are changed afterwards; the sync
  // below is what makes the query see them.
  c.make(o);
  parent->transform().SetLocalScale(c.parentScale);
  o->transform().SetLocalScale(c.scale);
  physics.SyncTransforms();
  auto hit = physics.Raycast(c.rayOrigin, {0, 0, 1});
  if (c.distance < 0) {
    // The streamed text is evaluated just when the expectation fails, that is, when there is a hit
    // to read the distance from.
    EXPECT_FALSE(hit.has_value()) << hit->distance;
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  EXPECT_EQ(hit->transform(), &o->transform());
}

// Distances are 10 minus the scaled extent toward the ray. A unit box with z scale 4 reaches 2 m
// forward: 8. A sphere takes the largest scale on all sides: 0.5 * 3 = 1.5 gives 8.5. An upright
// capsule takes its radius from the x and z scales and its height from y: at y scale 3 it is 6 m
// tall, so a ray at y = 2.4 still meets the straight side at 9.5, where the unscaled capsule would
// end at y = 1.
INSTANTIATE_TEST_SUITE_P(
    Physics, RayScale,
    testing::Values(ScaleCase{"BoxAlongItsOwnAxis",
                              [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                              {1, 1, 4},
                              {1, 1, 1},
                              {0, 0, 0},
                              8},
                    ScaleCase{"BoxWidenedReachesTheRay",
                              [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                              {4, 1, 1},
                              {1, 1, 1},
                              {1.5f, 0, 0},
                              9.5f},
                    ScaleCase{"BoxUnscaledMisses",
                              [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                              {1, 1, 1},
                              {1, 1, 1},
                              {1.5f, 0, 0},
                              -1},
                    ScaleCase{"SphereTakesTheLargestAxis",
                              [](SceneObject* o) { return o->AddComponent<SphereCollider>(0.5f); },
                              {1, 3, 1},
                              {1, 1, 1},
                              {0, 0, 0},
                              8.5f},
                    ScaleCase{"SphereUnderAScaledParent",
                              [](SceneObject* o) { return o->AddComponent<SphereCollider>(0.5f); },
                              {1, 1, 1},
                              {2, 2, 2},
                              {0, 0, 0},
                              9},
                    ScaleCase{"SphereCenterScalesToo",
                              [](SceneObject* o) {
                                auto* s = o->AddComponent<SphereCollider>(0.5f);
                                // Under a parent scale of 2 the offset becomes -2 and the radius
                                // 1, so the near side is at 10 - 2 - 1 = 7.
                                s->center = {0, 0, -1};
                                return s;
                              },
                              {1, 1, 1},
                              {2, 2, 2},
                              {0, 0, 0},
                              7},
                    ScaleCase{"CapsuleRadiusFromTheCrossAxes",
                              [](SceneObject* o) { return o->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1); },
                              {1, 1, 2},
                              {1, 1, 1},
                              {0, 0, 0},
                              9},
                    ScaleCase{"CapsuleHeightFromItsAxis",
                              [](SceneObject* o) { return o->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1); },
                              {1, 3, 1},
                              {1, 1, 1},
                              {0, 2.4f, 0},
                              9.5f},
                    ScaleCase{"CapsuleAlongX",
                              [](SceneObject* o) { return o->AddComponent<CapsuleCollider>(0.5f, 4.0f, 0); },
                              {1, 1, 1},
                              {1, 1, 1},
                              {1.4f, 0, 0},
                              9.5f}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// A single shape at z = 10 and the exact place where the ray should meet it.
struct ShapeHitCase {
  const char* name;
  std::function<void(SceneObject*)> make;  // on an object at (0, 0, 10)
  Vector3 origin, direction;
  float distance;  // negative: no hit
  Vector3 normal;
};

class RayShapes : public PhysicsFixture, public testing::WithParamInterface<ShapeHitCase> {};

TEST_P(RayShapes, HitsTheExactSurface) {
  const ShapeHitCase& c = GetParam();
  SceneObject* o = Object("shape", {0, 0, 10});
  // No sync is needed before the query: the shape is finished when its collider joins and does not
  // move afterwards.
  c.make(o);
  auto hit = physics.Raycast(c.origin, c.direction);
  if (c.distance < 0) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  // The direction is normalised here because distance is in metres, whatever the length of the
  // vector given.
  ExpectNear(hit->point, c.origin + glm::normalize(c.direction) * c.distance, 1e-4f);
  ExpectNear(hit->normal, c.normal, 1e-4f);
}

// Off-centre hits follow from Pythagoras. At x = 0.6 a unit sphere is 0.8 deep, so the hit is at
// 9.2. The capsule's upper cap is centred at y = 1.5 - 0.5 = 1; a ray at 1.3 passes 0.3 above it,
// where the cap is 0.4 deep, giving 9.6 and the normal (0, 0.6, -0.8). The turned box has its edge
// at 10 - 0.707, and at x = 0.2 its face lies 0.2 farther back.
INSTANTIATE_TEST_SUITE_P(
    Physics, RayShapes,
    testing::Values(ShapeHitCase{"SphereHeadOn",
                                 [](SceneObject* o) { o->AddComponent<SphereCollider>(1.0f); },
                                 {0, 0, 0},
                                 {0, 0, 1},
                                 9,
                                 {0, 0, -1}},
                    ShapeHitCase{"SphereOffCentre",
                                 [](SceneObject* o) { o->AddComponent<SphereCollider>(1.0f); },
                                 {0.6f, 0, 0},
                                 {0, 0, 1},
                                 9.2f,
                                 {0.6f, 0, -0.8f}},
                    ShapeHitCase{"SphereGrazedPast",
                                 [](SceneObject* o) { o->AddComponent<SphereCollider>(1.0f); },
                                 {1.01f, 0, 0},
                                 {0, 0, 1},
                                 -1,
                                 {}},
                    ShapeHitCase{"CapsuleSide",
                                 [](SceneObject* o) { o->AddComponent<CapsuleCollider>(0.5f, 3.0f); },
                                 {0, 0.3f, 0},
                                 {0, 0, 1},
                                 9.5f,
                                 {0, 0, -1}},
                    ShapeHitCase{"CapsuleCap",
                                 [](SceneObject* o) { o->AddComponent<CapsuleCollider>(0.5f, 3.0f); },
                                 {0, 1.3f, 0},
                                 {0, 0, 1},
                                 9.6f,
                                 {0, 0.6f, -0.8f}},
                    ShapeHitCase{"CapsuleAlongItsAxis",
                                 [](SceneObject* o) { o->AddComponent<CapsuleCollider>(0.5f, 3.0f); },
                                 {0, 5, 10},
                                 {0, -1, 0},
                                 3.5f,
                                 {0, 1, 0}},
                    ShapeHitCase{"TurnedBoxFace",
                                 [](SceneObject* o) {
                                   // Turned before the collider is added, so it joins with its
                                   // final pose; the test makes no sync.
                                   o->transform().SetEulerAngles({0, 45, 0});
                                   o->AddComponent<BoxCollider>();
                                 },
                                 {0.2f, 0, 0},
                                 {0, 0, 1},
                                 10 - std::sqrt(0.5f) + 0.2f,
                                 {std::sqrt(0.5f), 0, -std::sqrt(0.5f)}}),
    [](const testing::TestParamInfo<ShapeHitCase>& info) { return info.param.name; });

TEST_F(PhysicsFixture, OffsetCentreFollowsTheRotation) {
  SceneObject* o = Object("turned", {0, 0, 10});
  o->transform().SetEulerAngles({0, 0, 90});
  o->transform().SetLocalScale({2, 2, 2});
  auto* s = o->AddComponent<SphereCollider>(0.25f);
  // Scaled by 2 and turned a quarter about z, the offset (1, 0, 0) becomes (0, 2, 0), and the
  // sphere gets a radius of 0.5.
  s->center = {1, 0, 0};
  physics.SyncTransforms();
  Vector3 centre = o->transform().TransformPoint(s->center);
  auto hit = physics.Raycast(centre - Vector3(0, 0, 10), {0, 0, 1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  // The sphere covers y from 1.5 to 2.5, so a ray at y = 0 must miss.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());  // nothing left at the pivot
}

TEST_F(PhysicsFixture, QueriesSeeMovesAfterTheNextStepOrAnExplicitSync) {
  SceneObject* o = Object("box", {0, 0, 10});
  o->AddComponent<BoxCollider>();
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());  // seen where it joined
  o->transform().SetPosition({5, 0, 10});
  // Still a hit although the box has moved: the query uses the pose from when the collider joined.
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
  Steps(1);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
  // At x = 5 and 20 m wide the box spans -5 to 15, so it covers the ray again without having moved
  // back.
  o->transform().SetLocalScale({20, 1, 1});
  physics.SyncTransforms();
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
}

// Four unit boxes in a row along +z, each on a known layer, so the name of the first hit shows
// which of them a query let through. Their front faces are at 1.5, 2.5, 4.5 and 9.5 m.
struct RayMaskFixture : PhysicsFixture {
  SceneObject* glass = nullptr;
  SceneObject* wall = nullptr;
  SceneObject* mist = nullptr;
  SceneObject* ignored = nullptr;
  // These hold masks, 1 << 8 and 1 << 9, while Box() below takes the layer's number; the two must
  // not be mixed up.
  int wallLayer = 0, glassLayer = 0;

  void SetUp() override {
    // SetUp runs for each test of the fixture, which works because registering the same number and
    // name again succeeds.
    ASSERT_TRUE(LayerMask::RegisterLayer(8, "Wall"));
    ASSERT_TRUE(LayerMask::RegisterLayer(9, "Glass"));
    wallLayer = LayerMask::GetMask("Wall");
    glassLayer = LayerMask::GetMask("Glass");
    ignored = Box("ignored", 2, LayerMask::NameToLayer("Ignore Raycast"), false);
    // A trigger on the same layer as the wall and nearer than it, so a wall query shows whether
    // triggers were counted.
    mist = Box("mist", 3, 8, true);
    glass = Box("glass", 5, 9, false);
    wall = Box("wall", 10, 8, false);
  }
  SceneObject* Box(const std::string& name, float z, int layer, bool trigger) {
    SceneObject* o = Object(name, {0, 0, z});
    o->layer = layer;
    Shape<BoxCollider>(o, trigger, Vector3(1, 1, 1));
    return o;
  }
  // Casts from the origin along +z and turns the result into a name, with "none" for a miss.
  std::string FirstHit(int mask, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                       float maxDistance = PhysicsWorld::kInfinity) {
    auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, maxDistance, mask, q);
    return hit ? hit->transform()->gameObject()->name : "none";
  }
};

TEST_F(RayMaskFixture, HitsOnlyTheMaskedLayers) {
  using Q = QueryTriggerInteraction;
  EXPECT_EQ(FirstHit(wallLayer, Q::Ignore), "wall");  // the nearer glass is on another layer
  EXPECT_EQ(FirstHit(glassLayer), "glass");
  EXPECT_EQ(FirstHit(LayerMask::GetMask("Wall", "Glass"), Q::Ignore), "glass");
  EXPECT_EQ(FirstHit(LayerMask::kDefaultRaycastLayers), "mist");  // passes the Ignore Raycast box
  EXPECT_EQ(FirstHit(LayerMask::kAllLayers), "ignored");
  // An empty mask selects no layer at all and must not be read as no restriction.
  EXPECT_EQ(FirstHit(0), "none");
  // These two lengths sit on either side of the face at 9.5 m, so the limit is measured to the
  // surface and not to the centre at 10.
  EXPECT_EQ(FirstHit(wallLayer, Q::Ignore, 9.4f), "none");  // the wall's face is 9.5 m away
  EXPECT_EQ(FirstHit(wallLayer, Q::Ignore, 9.6f), "wall");
}

TEST_F(RayMaskFixture, TriggersAreHitAsAsked) {
  using Q = QueryTriggerInteraction;
  EXPECT_EQ(FirstHit(wallLayer, Q::Collide), "mist");
  EXPECT_EQ(FirstHit(wallLayer, Q::Ignore), "wall");
  EXPECT_EQ(FirstHit(wallLayer), "mist");
  // The world's setting decides for queries that use the default; one that asks for Collide gets
  // triggers in spite of it.
  physics.queriesHitTriggers = false;
  EXPECT_EQ(FirstHit(wallLayer), "wall");
  EXPECT_EQ(FirstHit(wallLayer, Q::Collide), "mist");
}

TEST_F(RayMaskFixture, HitCarriesPointNormalAndDistance) {
  auto hit =
      physics.Raycast({0.2f, 0.1f, 0}, {0, 0, 5}, PhysicsWorld::kInfinity, glassLayer);  // not unit length
  ASSERT_TRUE(hit.has_value());
  // A direction of length 5 must still give 4.5 metres, not 4.5 / 5 = 0.9 lengths of the vector.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  ExpectNear(hit->point, {0.2f, 0.1f, 4.5f});
  ExpectNear(hit->normal, {0, 0, -1});
  EXPECT_EQ(hit->collider.get(), glass->GetComponent<Collider>());

  // From the far side the normal faces the other way.
  auto back = physics.Raycast({0, 0, 20}, {0, 0, -1}, PhysicsWorld::kInfinity, glassLayer);
  ASSERT_TRUE(back.has_value());
  ExpectNear(back->normal, {0, 0, 1});
  // The glass ends at z = 5.5, so the distance from z = 20 is 14.5. The wall stands in between but
  // is masked out.
  EXPECT_NEAR(back->distance, 14.5f, 1e-3f);
}

TEST_F(RayMaskFixture, RaycastAllReturnsEveryHitNearestFirst) {
  auto hits = physics.RaycastAll({0, 0, 0}, {0, 0, 1}, PhysicsWorld::kInfinity, LayerMask::kAllLayers,
                                 QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  std::vector<float> distances;
  for (auto& h : hits) {
    names.push_back(h.transform()->gameObject()->name);
    distances.push_back(h.distance);
  }
  // Creation order happens to match distance here, so the distances below are checked along with
  // the names.
  EXPECT_THAT(names, ElementsAre("ignored", "mist", "glass", "wall"));
  EXPECT_THAT(distances,
              testing::Pointwise(testing::FloatNear(1e-3f), std::vector<float>{1.5f, 2.5f, 4.5f, 9.5f}));
  // Within 4 m the wall layer has just the mist, which is ignored as a trigger; the wall itself is
  // too far away.
  EXPECT_THAT(physics.RaycastAll({0, 0, 0}, {0, 0, 1}, 4, wallLayer, QueryTriggerInteraction::Ignore),
              IsEmpty());
}

TEST_F(RayMaskFixture, DegenerateRaysHitNothing) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Ray {
    Vector3 origin, direction;
    float maxDistance;
  };
  // In order: no direction, a negative length, NaN in the direction, in the length and in the
  // origin, and a start inside a box. Each must come back empty instead of failing or giving a NaN
  // hit.
  for (const Ray& r : {Ray{{0, 0, 0}, {0, 0, 0}, PhysicsWorld::kInfinity}, Ray{{0, 0, 0}, {0, 0, 1}, -1},
                       Ray{{0, 0, 0}, {nan, 0, 1}, PhysicsWorld::kInfinity}, Ray{{0, 0, 0}, {0, 0, 1}, nan},
                       Ray{{nan, 0, 0}, {0, 0, 1}, PhysicsWorld::kInfinity},
                       Ray{{0, 0, 10}, {0, 0, 1}, PhysicsWorld::kInfinity}}) {  // starts inside the wall
    EXPECT_FALSE(physics.Raycast(r.origin, r.direction, r.maxDistance, LayerMask::kAllLayers).has_value());
    // Both kinds of query are checked, so a guard present in just one of them would be noticed.
    EXPECT_THAT(physics.RaycastAll(r.origin, r.direction, r.maxDistance, wallLayer), IsEmpty());
  }
}

TEST_F(RayMaskFixture, AKeptHitLetsGoOfADestroyedCollider) {
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, PhysicsWorld::kInfinity, wallLayer,
                             QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(hit.has_value());
  rt.Destroy(wall);
  // The wall's destruction is carried out in this frame; after it the kept hit must read as empty
  // and must not point at a dead collider.
  Steps(1);
  EXPECT_EQ(hit->transform(), nullptr);
  EXPECT_FALSE(hit->collider);
  EXPECT_EQ(FirstHit(wallLayer, QueryTriggerInteraction::Ignore), "none");
}

// ---- overlap and membership ------------------------------------------------------------------------

TEST_F(PhysicsFixture, OverlapSphereFindsTouchingCollidersByLayerAndTriggerRule) {
  ASSERT_TRUE(LayerMask::RegisterLayer(8, "Wall"));
  SceneObject* near = Object("near", {1, 0, 0});
  Shape<BoxCollider>(near, false, Vector3(1, 1, 1));  // face at x = 0.5
  // Its nearest point is 0.8 - 0.3 = 0.5 m from the origin, the same as the box's face.
  SceneObject* ring = Object("ring", {0, 0, 0.8f});
  Shape<SphereCollider>(ring, true, 0.3f);
  SceneObject* wall = Object("wall", {-1.2f, 0, 0});
  wall->layer = 8;
  // The nearest point is 1.2 - 0.5 = 0.7 m away, so a radius of 0.55 misses it and 0.8 reaches it.
  Shape<CapsuleCollider>(wall, false, 0.5f, 2.0f);
  Shape<SphereCollider>(Object("far", {3, 0, 0}), false, 0.5f);

  // Names are compared in order: colliders are expected in the order in which they were added, not
  // sorted by distance.
  auto names = [&](std::vector<Collider*> found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject()->name);
    return out;
  };
  EXPECT_THAT(names(physics.OverlapSphere({0, 0, 0}, 0.55f)), ElementsAre("near", "ring"));
  EXPECT_THAT(names(physics.OverlapSphere({0, 0, 0}, 0.8f)), ElementsAre("near", "ring", "wall"));
  EXPECT_THAT(names(physics.OverlapSphere({0, 0, 0}, 0.8f, LayerMask::GetMask("Wall"))), ElementsAre("wall"));
  EXPECT_THAT(
      names(physics.OverlapSphere({0, 0, 0}, 0.8f, LayerMask::kAllLayers, QueryTriggerInteraction::Ignore)),
      ElementsAre("near", "wall"));
  // All the nearest points are at 0.5 m or more, so 0.4 finds nothing; a negative radius gives an
  // empty list as well.
  EXPECT_THAT(physics.OverlapSphere({0, 0, 0}, 0.4f), IsEmpty());
  EXPECT_THAT(physics.OverlapSphere({0, 0, 0}, -1), IsEmpty());
}

TEST_F(PhysicsFixture, TemplatesStayOutAndTheirCopiesJoin) {
  SceneObject* prefab = rt.CreateTemplate("shelf");
  auto* ring = prefab->AddComponent<BoxCollider>(Vector3(2, 0.2f, 2));
  // Set on the template, so that the checks on the copy show whether plain fields come along.
  ring->isTrigger = true;
  ring->center = {0, 0.1f, 0};
  EXPECT_EQ(physics.colliderCount(), 0);

  // Instantiating is what brings a collider into the world; the template's own one must still be
  // out of it afterwards.
  SceneObject* copy = rt.Instantiate(*prefab, Vector3(0, 0, 10), math::Identity());
  auto* copied = copy->GetComponent<BoxCollider>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->inWorld());
  EXPECT_FALSE(ring->inWorld());
  EXPECT_TRUE(copied->isTrigger);
  EXPECT_EQ(copied->center, ring->center);
  EXPECT_EQ(physics.colliderCount(), 1);
  auto hit = physics.Raycast({0, 5, 10}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.get(), copied);
  // The copy's top is at 0.1 + 0.2 / 2 = 0.2, and the ray starts at y = 5, hence 4.8. A lost
  // offset would give 4.9.
  EXPECT_NEAR(hit->distance, 4.8f, 1e-3f);
}

TEST_F(PhysicsFixture, BadShapeValuesAreReportedOnceAndNothingBreaks) {
  TestLogSink log;
  SceneObject* o = Object("odd", {0, 0, 10});
  // The third argument picks the axis. The error is due as soon as the component is added, before
  // any step has run.
  auto* capsule = o->AddComponent<CapsuleCollider>(0.5f, 2.0f, 7);
  EXPECT_EQ(log.Count(LogLevel::Error, "direction 7 is not 0 (x), 1 (y) or 2 (z); taking y"), 1);
  // A trigger at the same place gives the steps a pair to work on, so the odd capsule is used and
  // not merely stored.
  Shape<SphereCollider>(Object("probe", {0, 0, 10}), true, 0.2f);
  Steps(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "direction 7"), 1);
  // Upright, the capsule reaches y = 1, so a ray at 0.9 hits it. Lying along x or z it would end
  // at 0.5, and the small probe does not reach that high either.
  EXPECT_TRUE(physics.Raycast({0, 0.9f, 0}, {0, 0, 1}).has_value());  // taken as an upright capsule

  o->transform().SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 10});
  Steps(3);
  // Three steps see the bad pose but one warning is logged. The collider keeps its last good pose,
  // which is why the ray below still hits.
  EXPECT_EQ(log.Count(LogLevel::Warning, "the collider on 'odd' has a non-finite pose or size"), 1);
  EXPECT_TRUE(physics.Raycast({0, 0.9f, 0}, {0, 0, 1}).has_value());  // stays where it was
  (void)capsule;
}

// ---- layer names -----------------------------------------------------------------------------------

TEST(PhysicsLayers, BuiltInNamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(5), "UI");
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  // Default is layer 0 and UI layer 5, so bits 0 and 5 are set: 1 + 32 = 33.
  EXPECT_EQ(LayerMask::GetMask("Default", "UI"), 0b100001);
  ASSERT_TRUE(LayerMask::RegisterLayer(31, "Top"));
  // Layer 31 uses the sign bit of the int mask, so the value is compared as unsigned.
  EXPECT_EQ(static_cast<unsigned>(LayerMask::GetMask("Top")), 0x80000000u);

  TestLogSink log;
  // An unknown name is left out with a warning while the known ones still count.
  EXPECT_EQ(LayerMask::GetMask("UI", "Nowhere"), 1 << 5);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no layer is named 'Nowhere'"), 1);
}

TEST(PhysicsLayers, RegisterRefusesWhatWouldBreakTheTable) {
  ASSERT_TRUE(LayerMask::RegisterLayer(12, "Occluder"));
  // Repeating the same pair must succeed, since fixtures and tests in this program register their
  // layers again and again.
  ASSERT_TRUE(LayerMask::RegisterLayer(12, "Occluder"));  // again: no change
  struct Bad {
    int layer;
    const char* name;
    const char* message;
  };
  // The cases cover a number above and below the range, a built-in layer, a missing name and a
  // name already given to another layer.
  for (const Bad& b : {Bad{32, "Sky", "is outside 0-31"}, Bad{-1, "Sky", "is outside 0-31"},
                       Bad{2, "Sky", "is built in as 'Ignore Raycast'"}, Bad{13, "", "needs a name"},
                       Bad{13, "Occluder", "'Occluder' already names layer 12"}}) {
    // A new sink for each case, so the count of 1 refers to that case's message alone.
    TestLogSink log;
    EXPECT_FALSE(LayerMask::RegisterLayer(b.layer, b.name)) << b.layer << " " << b.name;
    EXPECT_EQ(log.Count(LogLevel::Error, b.message), 1) << b.message;
  }
  // After five refusals the earlier entry, the built-in one and the still unnamed layer 13 must be
  // unchanged.
  EXPECT_EQ(LayerMask::NameToLayer("Occluder"), 12);
  EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
  EXPECT_EQ(LayerMask::LayerToName(13), "");
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "HookRecorder.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::HookRecorder;
using testing_support::Journal;
using testing_support::NewJournal;
using testing_support::Only;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class Throwing : public Component {
 protected:
  void Update() override { throw std::runtime_error("boom"); }
};

// Finds its partner in Awake, which only works when the whole scene exists by then.
class Seeker : public Component {
 public:
  bool foundPartner = false;

 protected:
  void Awake() override { foundPartner = runtime().Find("partner") != nullptr; }
};

class Pointer : public Component {
 public:
  Handle<SceneObject> inside;   // points into its own tree
  Handle<SceneObject> outside;  // points elsewhere
  int value = 0;

 protected:
  void OnRemap(const Remap& remap) override {
    remap(inside);
    remap(outside);
  }
};

class NoCopy : public Component {
 public:
  NoCopy() = default;
  NoCopy(const NoCopy&) = delete;
};
}  // namespace

TEST(Lifecycle, HookOrderOverAFullLife) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* o = rt.CreateObject("o");
  auto* c = o->AddComponent<HookRecorder>(j, "c");
  EXPECT_THAT(*j, ElementsAre("c:Awake", "c:OnEnable"));  // at once on an active object
  j->clear();
  rt.Frame(0.02f);  // exactly one fixed step
  EXPECT_THAT(*j, ElementsAre("c:Start", "c:FixedUpdate", "c:Update", "c:LateUpdate"));
  j->clear();
  rt.SendApplicationPause(true);
  rt.SendApplicationPause(false);
  rt.SendApplicationQuit();
  rt.SendApplicationQuit();  // a second quit notice is not sent
  rt.Destroy(o);
  rt.Frame(0.0f);
  // The destroyed object still gets this frame's updates; it goes at the frame's end.
  EXPECT_THAT(*j, ElementsAre("c:Pause", "c:Resume", "c:Quit", "c:Update", "c:LateUpdate", "c:OnDisable",
                              "c:OnDestroy"));
  (void)c;
}

TEST(Lifecycle, InactiveObjectsGetNoHooksUntilActivated) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* parent = rt.CreateObject("parent");
  parent->SetActive(false);
  SceneObject* child = rt.CreateObject("child", &parent->transform());
  child->AddComponent<HookRecorder>(j, "c");
  rt.Frame(0.005f);  // short frames: no fixed step in this test
  EXPECT_THAT(*j, IsEmpty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_THAT(*j, ElementsAre("c:Awake", "c:OnEnable"));
  j->clear();
  parent->SetActive(false);
  parent->SetActive(true);
  rt.Frame(0.005f);
  // Awake and Start are once in a life; enable and disable follow every change.
  EXPECT_THAT(*j, ElementsAre("c:OnDisable", "c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"));

  // An object destroyed without ever being active gets no OnDestroy.
  Journal k = NewJournal();
  SceneObject* never = rt.CreateObject("never");
  never->SetActive(false);
  never->AddComponent<HookRecorder>(k, "n");
  rt.Destroy(never);
  rt.Frame(kFrame);
  EXPECT_THAT(*k, IsEmpty());
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndStartWaitsForEnable) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* o = rt.CreateObject("o");
  auto* c = o->AddComponent<HookRecorder>(j, "c");
  c->SetEnabled(false);
  rt.Frame(0.005f);  // short frames: no fixed step in this test
  EXPECT_THAT(*j, ElementsAre("c:Awake", "c:OnEnable", "c:OnDisable"));
  j->clear();
  c->SetEnabled(true);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
  struct Spawner : Component {
    Journal j;
    bool done = false;
    explicit Spawner(Journal jj) : j(std::move(jj)) {}
    void Update() override {
      if (done) return;
      done = true;
      gameObject()->AddComponent<HookRecorder>(j, "late");
    }
  };
  Runtime rt;
  Journal j = NewJournal();
  rt.CreateObject("o")->AddComponent<Spawner>(j);
  rt.Frame(0.005f);  // short frames: no fixed step in this test
  EXPECT_THAT(Only(j, "late"), ElementsAre("late:Awake", "late:OnEnable"));
  j->clear();
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("late:Start", "late:Update", "late:LateUpdate"));
}

TEST(Lifecycle, AThrowingHookIsLoggedAndTheLoopGoesOn) {
  Runtime rt;
  TestLogSink log;
  Journal j = NewJournal();
  SceneObject* o = rt.CreateObject("o");
  o->AddComponent<Throwing>();
  auto* rec = o->AddComponent<HookRecorder>(j, "c");
  rt.Frame(kFrame);
  rt.Frame(kFrame);
  EXPECT_EQ(rec->updates, 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 2);
}

TEST(FrameLoop, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  Runtime rt;
  Journal j = NewJournal();
  rt.CreateObject("o")->AddComponent<HookRecorder>(j, "c");
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);  // one second
  EXPECT_EQ(Only(j, "c:FixedUpdate").size(), 50u);
  EXPECT_NEAR(rt.time.time, 1.0, 1e-5);
  EXPECT_NEAR(rt.time.fixedTime, 1.0, 1e-5);

  j->clear();
  rt.time.timeScale = 0;
  for (int i = 0; i < 60; ++i) rt.Frame(kFrame);
  EXPECT_THAT(Only(j, "c:FixedUpdate"), IsEmpty());
  EXPECT_EQ(Only(j, "c:Update").size(), 60u);  // frames still run
  EXPECT_NEAR(rt.time.time, 1.0, 1e-5);
  EXPECT_NEAR(rt.time.unscaledTime, 2.0, 1e-5);
  EXPECT_EQ(rt.time.deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(rt.time.unscaledDeltaTime, kFrame);

  rt.time.timeScale = 2;
  rt.Frame(0.1f);
  EXPECT_FLOAT_EQ(rt.time.deltaTime, 0.2f);
  EXPECT_EQ(rt.time.frameCount, 121);
}

TEST(FrameLoop, ALongStallIsClampedToTheMaximumDeltaTime) {
  Runtime rt;
  Journal j = NewJournal();
  rt.CreateObject("o")->AddComponent<HookRecorder>(j, "c");
  rt.Frame(10.0f);
  EXPECT_LE(Only(j, "c:FixedUpdate").size(), 17u);
  EXPECT_NEAR(rt.time.unscaledTime, 10.0, 1e-5);
}

TEST(FrameHooks, RunByTheirSlotWhateverOrderTheyWereAddedIn) {
  Runtime rt;
  Journal j = NewJournal();
  rt.CreateObject("o")->AddComponent<HookRecorder>(j, "c");
  const std::pair<HookSlot, const char*> added[] = {
      {HookSlot::Draw, "Draw"},
      {HookSlot::Audio, "Audio"},
      {HookSlot::Layout, "Layout"},
      {HookSlot::Animation, "Animation"},
      {HookSlot::Navigation, "Navigation"},
      {HookSlot::Physics, "Physics"},
      {HookSlot::Localization, "Localization"},
      {HookSlot::Content, "Content"},
      {HookSlot::Clocks, "Clocks"},
      {HookSlot::Input, "Input"},
      {HookSlot::Input, "Input again"},  // one slot: in the order added
  };
  for (auto [slot, name] : added) rt.AddHook(slot, [j, name = std::string(name)] { j->push_back(name); });
  rt.Frame(0.02f);  // exactly one fixed step
  EXPECT_THAT(*j, ElementsAre("c:Awake", "c:OnEnable", "Input", "Input again", "Clocks", "Content",
                              "Localization", "c:Start", "c:FixedUpdate", "Physics", "c:Update", "Navigation",
                              "Animation", "c:LateUpdate", "Layout", "Audio", "Draw"));
}

// The headless run and the window run connect their pieces in different orders; a frame runs them in
// the same order either way.
TEST(FrameHooks, BackEndEventsComeBeforeContentCompletionsWhicheverWasConnectedFirst) {
  for (bool contentFirst : {false, true}) {
    SCOPED_TRACE(contentFirst ? "content first" : "back end first");
    Runtime rt;
    rt.application.contentPath = std::string(RUNWAY_FIXTURES) + "/content";
    HeadlessBackend backend;
    std::vector<std::string> seen;
    auto attach = [&] { AttachBackend(rt, backend, [&](const PlatformEvent&) { seen.push_back("input"); }); };
    if (!contentFirst) attach();
    rt.content().SetWaitForWorkers(true);  // the completion arrives in the next frame, always
    if (contentFirst) attach();
    rt.content().LoadAsync<TextAsset>("hello.txt",
                                      [&](std::shared_ptr<TextAsset>) { seen.push_back("content"); });
    backend.Inject({.type = PlatformEvent::Type::PointerDown});
    rt.Frame(kFrame);
    EXPECT_THAT(seen, ElementsAre("input", "content"));
  }
}

namespace {
class HierarchyRecorder : public Component {
 public:
  explicit HierarchyRecorder(Journal j) : journal(std::move(j)) {}
  Journal journal;

 protected:
  void OnTransformParentChanged() override { journal->push_back(gameObject()->name + ":parent"); }
  void OnTransformChildrenChanged() override { journal->push_back(gameObject()->name + ":children"); }
};
}  // namespace

TEST(Lifecycle, HierarchyChangesAreHeardByTheObjectsWhosePlaceOrChildrenChanged) {
  struct Case {
    const char* name;
    std::function<void(Runtime&, SceneObject& a, SceneObject& b, SceneObject& child)> change;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"a child made",
       [](Runtime& rt, SceneObject& a, SceneObject&, SceneObject&) {
         rt.CreateObject("new", &a.transform());
       },
       {"a:children"}},
      {"a child moved",
       [](Runtime&, SceneObject&, SceneObject& b, SceneObject& child) {
         child.transform().SetParent(&b.transform());
       },
       {"a:children", "b:children", "child:parent"}},
      {"a child made a root",
       [](Runtime&, SceneObject&, SceneObject&, SceneObject& child) { child.transform().SetParent(nullptr); },
       {"a:children", "child:parent"}},
      {"a child reordered",
       [](Runtime& rt, SceneObject& a, SceneObject&, SceneObject& child) {
         rt.CreateObject("second", &a.transform());
         child.transform().SetAsLastSibling();
       },
       {"a:children", "a:children"}},
      {"a child left where it was",
       [](Runtime&, SceneObject&, SceneObject&, SceneObject& child) { child.transform().SetSiblingIndex(0); },
       {}},
      {"a child destroyed",
       [](Runtime& rt, SceneObject&, SceneObject&, SceneObject& child) { rt.Destroy(&child); },
       {"a:children"}},
      {"an inactive parent",
       [](Runtime& rt, SceneObject& a, SceneObject&, SceneObject&) {
         a.SetActive(false);
         rt.CreateObject("new", &a.transform());
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    Journal j = NewJournal();
    SceneObject* a = rt.CreateObject("a");
    SceneObject* b = rt.CreateObject("b");
    SceneObject* child = rt.CreateObject("child", &a->transform());
    for (SceneObject* o : {a, b, child}) o->AddComponent<HierarchyRecorder>(j);
    c.change(rt, *a, *b, *child);
    rt.Frame(kFrame);
    EXPECT_EQ(*j, c.heard);
  }
}

TEST(Scenes, LoadByIndexReplacesTheSceneButKeepsSurvivors) {
  Runtime rt;
  Journal j = NewJournal();
  rt.RegisterScene(0, "First", [&](Runtime& r) {
    SceneObject* keep = r.CreateObject("keeper");
    keep->AddComponent<HookRecorder>(j, "keeper");
    r.DontDestroyOnLoad(keep);
    r.CreateObject("temporary")->AddComponent<HookRecorder>(j, "temporary");
  });
  rt.RegisterScene(1, "Second", [&](Runtime& r) {
    r.CreateObject("partner");
    r.CreateObject("seeker")->AddComponent<Seeker>();
  });
  rt.LoadScene(0);
  EXPECT_EQ(rt.activeScene()->name(), "First");
  Handle<SceneObject> keeper(rt.Find("keeper"));
  Handle<SceneObject> temporary(rt.Find("temporary"));
  rt.Frame(kFrame);

  // A load asked for inside a frame happens at its end.
  struct Loader : Component {
    void Update() override { runtime().LoadScene(1); }
  };
  rt.CreateObject("loader")->AddComponent<Loader>();
  rt.Frame(kFrame);
  EXPECT_EQ(rt.activeScene()->buildIndex(), 1);
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(temporary);
  EXPECT_THAT(Only(j, "temporary:OnDestroy"), ElementsAre("temporary:OnDestroy"));
  EXPECT_THAT(Only(j, "keeper:OnD"), IsEmpty());
  // Awake ran after the whole scene was built.
  EXPECT_TRUE(rt.FindObjectOfType<Seeker>()->foundPartner);

  TestLogSink log;
  rt.LoadScene(7);
  EXPECT_EQ(rt.activeScene()->buildIndex(), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "build index 7"), 1);
}

TEST(Templates, AreNeverActiveAndInstantiateRemapsHandlesInsideTheCopy) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* tpl = rt.CreateTemplate("Shelf");
  SceneObject* ring = rt.CreateObject("Ring", &tpl->transform());
  SceneObject* elsewhere = rt.CreateObject("Elsewhere");
  ring->transform().SetLocalPosition({0, 0.1f, 0});
  auto* p = tpl->AddComponent<Pointer>();
  p->inside = ring;
  p->outside = elsewhere;
  p->value = 42;
  tpl->AddComponent<HookRecorder>(j, "tpl");
  EXPECT_TRUE(ring->IsTemplate());
  EXPECT_FALSE(tpl->activeInHierarchy());
  rt.Frame(kFrame);
  EXPECT_THAT(*j, IsEmpty());

  SceneObject* copy = rt.Instantiate(*tpl, Vector3(5, 0, 0), math::Identity());
  EXPECT_EQ(copy->name, "Shelf(Clone)");
  EXPECT_FALSE(copy->IsTemplate());
  EXPECT_TRUE(copy->activeInHierarchy());
  auto* cp = copy->GetComponent<Pointer>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->value, 42);
  EXPECT_EQ(cp->inside.get(), copy->transform().GetChild(0)->gameObject());
  EXPECT_NE(cp->inside.get(), ring);
  EXPECT_EQ(cp->outside.get(), elsewhere);
  EXPECT_NEAR(copy->transform().GetChild(0)->position().x, 5.0f, 1e-5f);
  EXPECT_THAT(*j, ElementsAre("tpl:Awake", "tpl:OnEnable"));

  // The copy lives on when the template goes.
  rt.Destroy(tpl);
  rt.Frame(kFrame);
  EXPECT_TRUE(cp->inside);

  // A component that cannot be copied is left out with an error; the rest is copied.
  TestLogSink log;
  SceneObject* odd = rt.CreateTemplate("Odd");
  odd->AddComponent<NoCopy>();
  odd->AddComponent<Pointer>();
  SceneObject* oddCopy = rt.Instantiate(*odd);
  EXPECT_EQ(oddCopy->GetComponent<NoCopy>(), nullptr);
  EXPECT_NE(oddCopy->GetComponent<Pointer>(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot be copied"), 1);
}

TEST(Templates, InstantiateKeepsInactiveChildrenInactive) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* tpl = rt.CreateTemplate("T");
  SceneObject* hidden = rt.CreateObject("Hidden", &tpl->transform());
  hidden->SetActive(false);
  hidden->AddComponent<HookRecorder>(j, "hidden");
  SceneObject* copy = rt.Instantiate(*tpl);
  Transform* hiddenCopy = copy->transform().Find("Hidden");
  ASSERT_NE(hiddenCopy, nullptr);
  EXPECT_FALSE(hiddenCopy->gameObject()->activeInHierarchy());
  EXPECT_THAT(*j, IsEmpty());
}

// Components that override only some of the per-frame hooks; the others stay the base ones.
namespace {
class PassNoter : public Component {
 public:
  PassNoter(Journal j, std::string name) : journal(std::move(j)), label(std::move(name)) {}
  PassNoter(const PassNoter&) = default;
  Journal journal;
  std::string label;

 protected:
  void Note(const char* hook) { journal->push_back(label + ":" + hook); }
};
class FixedOnly : public PassNoter {
 public:
  using PassNoter::PassNoter;

 protected:
  void FixedUpdate() override { Note("FixedUpdate"); }
};
class UpdateOnly : public PassNoter {
 public:
  using PassNoter::PassNoter;

 protected:
  void Update() override { Note("Update"); }
};
class LateOnly : public PassNoter {
 public:
  using PassNoter::PassNoter;

 protected:
  void LateUpdate() override { Note("LateUpdate"); }
};
class NoPass : public PassNoter {
 public:
  using PassNoter::PassNoter;
};
// Calls its parent class's override, which is not the base hook: both keep running.
class UpdateOnTop : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;

 protected:
  void Update() override {
    UpdateOnly::Update();
    Note("UpdateOnTop");
  }
};
}  // namespace

TEST(FramePasses, EachHookReachesItsOverridersInTheOrderTheyWereAdded) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* o = rt.CreateObject("o");
  o->AddComponent<LateOnly>(j, "a");
  o->AddComponent<NoPass>(j, "b");
  rt.CreateObject("p")->AddComponent<HookRecorder>(j, "c");
  o->AddComponent<UpdateOnTop>(j, "d");
  o->AddComponent<FixedOnly>(j, "e");
  o->AddComponent<UpdateOnly>(j, "f");
  const std::vector<std::string> frame = {"c:FixedUpdate", "e:FixedUpdate", "c:Update",     "d:Update",
                                          "d:UpdateOnTop", "f:Update",      "a:LateUpdate", "c:LateUpdate"};
  rt.Frame(0.02f);  // exactly one fixed step a frame
  j->clear();
  // The same calls on every later frame, once the passes know who overrides what.
  for (int i = 0; i < 3; ++i) {
    rt.Frame(0.02f);
    EXPECT_EQ(*j, frame) << "frame " << i;
    j->clear();
  }
}

TEST(FramePasses, SkipRulesHoldForComponentsThatOverrideOnlySomeHooks) {
  struct Spawner : Component {
    Journal j;
    bool done = false;
    explicit Spawner(Journal jj) : j(std::move(jj)) {}
    void Update() override {
      if (done) return;
      done = true;
      gameObject()->AddComponent<LateOnly>(j, "late");
    }
  };
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* o = rt.CreateObject("o");
  o->AddComponent<Spawner>(j);
  auto* a = o->AddComponent<LateOnly>(j, "a");
  auto* b = o->AddComponent<UpdateOnly>(j, "b");
  rt.Frame(0.005f);  // short frames: no fixed step
  // Added during Update: nothing this frame, not even LateUpdate, which comes after.
  EXPECT_THAT(*j, ElementsAre("b:Update", "a:LateUpdate"));
  j->clear();
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("b:Update", "a:LateUpdate", "late:LateUpdate"));
  j->clear();

  // Disabled ones are skipped and resume when enabled again; so do those on a deactivated object.
  a->SetEnabled(false);
  b->SetEnabled(false);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("late:LateUpdate"));
  j->clear();
  a->SetEnabled(true);
  b->SetEnabled(true);
  o->SetActive(false);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, IsEmpty());
  o->SetActive(true);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("b:Update", "a:LateUpdate", "late:LateUpdate"));
  j->clear();

  // A destroyed component is not called again; the others keep their order, and one added after it
  // comes last.
  rt.Destroy(a);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("b:Update", "late:LateUpdate"));
  j->clear();
  o->AddComponent<UpdateOnly>(j, "c");
  rt.Frame(0.005f);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("b:Update", "c:Update", "late:LateUpdate", "b:Update", "c:Update",
                              "late:LateUpdate"));
}

TEST(FramePasses, CopiesOfTemplatesAndOfLiveObjectsGetTheHooksTheyOverride) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* t = rt.CreateTemplate("t");
  t->AddComponent<LateOnly>(j, "t");
  SceneObject* live = rt.CreateObject("live");
  live->AddComponent<UpdateOnly>(j, "u");
  live->AddComponent<LateOnly>(j, "l");
  rt.Frame(0.005f);  // the live object's passes now know what it overrides
  j->clear();
  rt.Instantiate(*live);
  rt.Instantiate(*t);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("u:Update", "u:Update", "l:LateUpdate", "l:LateUpdate", "t:LateUpdate"));
}

// Whether a type overrides a hook is learnt from the first of its components that runs the pass;
// the others of that type leave it too, those on objects never active among them, and so do
// later ones, so a scene full of hidden panels costs its passes nothing.
TEST(FramePasses, ATypeSeenWithoutAHookLeavesThatPassForAllItsComponents) {
  Runtime rt;
  Journal j = NewJournal();
  SceneObject* hidden = rt.CreateObject("hidden");
  hidden->SetActive(false);
  for (int i = 0; i < 20; ++i) hidden->AddComponent<NoPass>(j, "n");
  hidden->AddComponent<UpdateOnly>(j, "hiddenUpdate");
  SceneObject* shown = rt.CreateObject("shown");
  shown->AddComponent<NoPass>(j, "n");
  EXPECT_EQ(rt.passLengths().update, 22);
  rt.Frame(0.03f);  // one fixed step too
  // The hidden UpdateOnly stays: its type was never seen running a base hook.
  Runtime::PassLengths after = rt.passLengths();
  EXPECT_EQ(after.fixedUpdate, 1);
  EXPECT_EQ(after.update, 1);
  EXPECT_EQ(after.lateUpdate, 1);
  shown->AddComponent<NoPass>(j, "later");
  EXPECT_EQ(rt.passLengths().update, 1);
  hidden->SetActive(true);
  rt.Frame(0.005f);
  EXPECT_THAT(*j, ElementsAre("hiddenUpdate:Update"));
}

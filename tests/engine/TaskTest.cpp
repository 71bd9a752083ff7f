/*
 * Tests coroutine tasks that a component starts and Runtime::Frame resumes. StartTask runs a task
 * up to its first suspension, and later frames carry it on once its wait is over. Most tests
 * append to the shared steps list, whose order shows when each part ran. The others watch the
 * handle or what the coroutine holds to see how a task ends: by returning, by throwing, by being
 * stopped, or with its owner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;
using testing::ElementsAre;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct Host : Component {};

// Member order matters: object and host are initialised from rt, so rt must be declared first.
struct TaskFixture : testing::Test {
  Runtime rt;
  std::vector<std::string> steps;
  SceneObject* object = rt.CreateObject("host");
  Host* host = object->AddComponent<Host>();

  // Suspends count times, so Steps(2) writes step0 at the start, step1 in the first frame and done
  // in the second.
  Task Steps(int count) {
    for (int i = 0; i < count; ++i) {
      steps.push_back("step" + std::to_string(i));
      co_await NextFrame();
    }
    steps.push_back("done");
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
};
}  // namespace

TEST_F(TaskFixture, RunsAtOnceToItsFirstSuspensionThenOnceAFrame) {
  TaskHandle h = host->StartTask(Steps(2));
  EXPECT_THAT(steps, ElementsAre("step0"));
  EXPECT_TRUE(h.IsRunning());
  Frames(1);
  EXPECT_THAT(steps, ElementsAre("step0", "step1"));
  Frames(1);
  EXPECT_THAT(steps, ElementsAre("step0", "step1", "done"));
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(host->RunningTaskCount(), 0);
}

TEST_F(TaskFixture, ScaledWaitsHoldAtTimeScaleZeroAndRealWaitsDoNot) {
  // A coroutine lambda reaches its captures through the lambda object, which must outlive the
  // task. That is why these lambdas are named locals and not temporaries.
  auto scaled = [&]() -> Task {
    co_await WaitForSeconds(0.5f);
    steps.push_back("scaled");
  };
  auto real = [&]() -> Task {
    co_await WaitForSecondsRealtime(0.5f);
    steps.push_back("real");
  };
  host->StartTask(scaled());
  host->StartTask(real());
  rt.time.timeScale = 0;
  // 60 frames are 1 s of real time, twice what the real wait needs, while scaled time stands
  // still.
  Frames(60);
  EXPECT_THAT(steps, ElementsAre("real"));
  rt.time.timeScale = 1;
  // 29 frames make about 0.483 s of scaled time, just short of 0.5. Two more bring it to about
  // 0.517.
  Frames(29);
  EXPECT_THAT(steps, ElementsAre("real"));
  Frames(2);
  EXPECT_THAT(steps, ElementsAre("real", "scaled"));
}

TEST_F(TaskFixture, AReusedWaitMeasuresFromEachSuspension) {
  WaitForSeconds wait(0.1f);
  int ticks = 0;
  auto loop = [&]() -> Task {
    for (;;) {
      co_await wait;
      ++ticks;
    }
  };
  host->StartTask(loop());
  Frames(60, 0.05f);  // 3 s
  // Each 0.1 s wait takes two frames of 0.05 s, so 60 frames give 30 ticks, with some slack for
  // rounding. If the reused object measured from its first use, nearly every frame would tick.
  EXPECT_GE(ticks, 28);
  EXPECT_LE(ticks, 30);
}

TEST_F(TaskFixture, EndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
  struct Late : Component {
    std::vector<std::string>* out;
    explicit Late(std::vector<std::string>* o) : out(o) {}
    void LateUpdate() override { out->push_back("late"); }
  };
  object->AddComponent<Late>(&steps);
  auto t = [&]() -> Task {
    co_await NextFrame();
    steps.push_back("task");
    co_await EndOfFrame();
    steps.push_back("end");
  };
  host->StartTask(t());
  Frames(1);
  EXPECT_THAT(steps, ElementsAre("task", "late", "end"));
}

TEST_F(TaskFixture, WaitUntilAndWaitingForAnotherTask) {
  bool flag = false;
  auto waiter = [&]() -> Task {
    co_await WaitUntil([&] { return flag; });
    steps.push_back("flag");
  };
  TaskHandle w = host->StartTask(waiter());
  auto other = [&](TaskHandle target) -> Task {
    co_await target;
    steps.push_back("after");
  };
  host->StartTask(other(w));
  Frames(3);
  EXPECT_TRUE(steps.empty());
  flag = true;
  // Two frames leave room for the waiter to finish in one and the task waiting on it to resume in
  // the next.
  Frames(2);
  EXPECT_THAT(steps, ElementsAre("flag", "after"));
  // A condition that already holds does not wait.
  host->StartTask(waiter());
  // No frame runs in between, and the last entry before was "after", so this "flag" was written
  // inside StartTask.
  EXPECT_EQ(steps.back(), "flag");
}

TEST_F(TaskFixture, SubTasksRunInlineAndTheirExceptionsReachTheCaller) {
  auto child = [&](bool fail) -> Task {
    steps.push_back("child");
    co_await NextFrame();
    if (fail) throw std::runtime_error("child failed");
    steps.push_back("child done");
  };
  auto parent = [&]() -> Task {
    co_await child(false);
    steps.push_back("parent");
    try {
      co_await child(true);
    } catch (const std::exception& e) {
      steps.push_back(std::string("caught ") + e.what());
    }
  };
  host->StartTask(parent());
  EXPECT_THAT(steps, ElementsAre("child"));
  // The first frame ends the first child, returns to the parent and starts the second child. The
  // second frame makes that child throw into the parent's try block.
  Frames(2);
  EXPECT_THAT(steps, ElementsAre("child", "child done", "parent", "child", "caught child failed"));
}

TEST_F(TaskFixture, AThrowingTaskIsLoggedAndEndsWhileTheLoopGoesOn) {
  TestLogSink log;
  auto bad = [&]() -> Task {
    co_await NextFrame();
    throw std::runtime_error("bad data");
  };
  TaskHandle b = host->StartTask(bad());
  TaskHandle g = host->StartTask(Steps(3));
  Frames(5);
  EXPECT_TRUE(b.IsDone());
  EXPECT_TRUE(g.IsDone());
  EXPECT_EQ(steps.back(), "done");
  EXPECT_EQ(log.Count(LogLevel::Error, "bad data"), 1);
}

TEST_F(TaskFixture, StopByHandleAndStopAll) {
  TaskHandle a = host->StartTask(Steps(10));
  TaskHandle b = host->StartTask(Steps(10));
  host->StopTask(a);
  EXPECT_TRUE(a.IsDone());
  EXPECT_TRUE(b.IsRunning());
  host->StopAllTasks();
  EXPECT_TRUE(b.IsDone());
  // Both tasks wrote step0 when they started, so the list is emptied to show that nothing more is
  // added.
  steps.clear();
  Frames(3);
  EXPECT_TRUE(steps.empty());

  // A task that stops itself ends at its next suspension.
  TaskHandle self;
  auto selfStop = [&]() -> Task {
    // self is assigned only when StartTask returns, so the task must suspend once before it can
    // use the handle to stop itself.
    co_await NextFrame();
    host->StopTask(self);
    steps.push_back("after stop");
    co_await NextFrame();
    steps.push_back("never");
  };
  self = host->StartTask(selfStop());
  Frames(3);
  EXPECT_THAT(steps, ElementsAre("after stop"));
  EXPECT_TRUE(self.IsDone());
}

TEST_F(TaskFixture, DeactivationStopsTasksOfTheObjectAndItsChildrenButDisablingDoesNot) {
  SceneObject* child = rt.CreateObject("child", &object->transform());
  Host* childHost = child->AddComponent<Host>();
  TaskHandle mine = host->StartTask(Steps(100));
  TaskHandle childs = childHost->StartTask(Steps(100));

  // Disabling the component leaves its tasks running. Only deactivating the object, below, stops
  // them.
  host->SetEnabled(false);
  Frames(2);
  EXPECT_TRUE(mine.IsRunning());

  object->SetActive(false);
  EXPECT_TRUE(mine.IsDone());
  EXPECT_TRUE(childs.IsDone());
  object->SetActive(true);
  EXPECT_TRUE(mine.IsDone());  // nothing comes back

  // A task on an inactive object does not start.
  TestLogSink log;
  child->SetActive(false);
  TaskHandle none = childHost->StartTask(Steps(1));
  EXPECT_FALSE(none);
  EXPECT_EQ(log.Count(LogLevel::Error, "inactive"), 1);
}

// Outside a frame a scene load destroys at once, so a task can outlive its owner up to its next
// suspension; a throw there is still logged, without the owner.
TEST_F(TaskFixture, ATaskThatThrowsAfterItsOwnerWentIsLogged) {
  TestLogSink log;
  rt.RegisterScene(0, "empty", [](Runtime&) {});
  auto leave = [&]() -> Task {
    // This runs inside StartTask, outside a frame, so the fixture's object and host are gone when
    // the call returns and must not be used afterwards.
    rt.LoadScene(0);
    throw std::runtime_error("after the owner");
    // Never reached, but it makes the lambda a coroutine. Without it the throw would leave the
    // plain call leave() before any task existed.
    co_return;
  };
  TaskHandle h = host->StartTask(leave());
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(rt.ObjectCount(), 0);
  EXPECT_EQ(log.Count(LogLevel::Error, "after the owner"), 1);
}

TEST_F(TaskFixture, DestroyingTheObjectStopsItsTasksAndDestroysTheirFrames) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  // The parameter lives in the coroutine frame, and the move makes it the only owner, so watch
  // expires exactly when that frame is destroyed.
  auto holder = [](std::shared_ptr<int> p) -> Task {
    for (;;) co_await NextFrame();
  };
  TaskHandle h = host->StartTask(holder(std::move(alive)));
  EXPECT_FALSE(watch.expired());
  rt.Destroy(object);
  Frames(1);
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(watch.expired());  // the coroutine frame and what it held are gone
}

TEST_F(TaskFixture, ATaskCanDestroyItsOwnObject) {
  auto suicide = [&]() -> Task {
    co_await NextFrame();
    // Destruction waits for the end of the frame, so the coroutine can run on to its next
    // suspension. It is not resumed from there.
    rt.Destroy(object);
    co_await NextFrame();
    steps.push_back("never");
  };
  TaskHandle h = host->StartTask(suicide());
  Frames(3);
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(steps.empty());
}

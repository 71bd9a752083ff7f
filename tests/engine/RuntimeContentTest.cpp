/*
 * Checks how asynchronous content loads reach their callbacks through Runtime::Frame. The first
 * test keeps calling Frame with short sleeps until one good and one missing key have both called
 * back, then compares thread ids. The second makes the frame wait for its worker, so one call is
 * enough.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace engine;

TEST(RuntimeContent, CompletionsArriveInTheFrameLoopOnTheMainThread) {
  Runtime rt(1);
  rt.application.contentPath = std::string(RUNWAY_FIXTURES) + "/content";
  std::shared_ptr<TextAsset> got;
  std::thread::id where;
  bool missingDone = false;
  TestLogSink log;
  rt.content().LoadAsync<TextAsset>("hello.txt", [&](std::shared_ptr<TextAsset> a) {
    got = std::move(a);
    where = std::this_thread::get_id();
  });
  rt.content().LoadAsync<TextAsset>("no/such/key", [&](std::shared_ptr<TextAsset> a) {
    missingDone = true;
    EXPECT_EQ(a, nullptr);
  });
  for (int i = 0; i < 20000 && (!got || !missingDone); ++i) {  // a bound for a broken test only
    rt.Frame(1 / 60.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_TRUE(missingDone);
  // A missing key still calls back, with null, and logs one error that names it.
  EXPECT_EQ(log.Count(LogLevel::Error, "no/such/key"), 1);
}

TEST(RuntimeContent, AHeadlessRunGetsEachLoadOnTheNextFrameWhateverTheWorkersSpeed) {
  Runtime rt(1);
  rt.application.contentPath = std::string(RUNWAY_FIXTURES) + "/content";
  // Without this the single Frame below could finish before the worker does, leaving frameDone at
  // -1.
  rt.content().SetWaitForWorkers(true);
  int frameDone = -1;
  rt.content().LoadAsync<TextAsset>("hello.txt", [&](std::shared_ptr<TextAsset> a) {
    ASSERT_NE(a, nullptr);
    frameDone = rt.time.frameCount;
  });
  rt.Frame(1 / 60.f);  // no sleeping: the pump waits for the worker
  EXPECT_EQ(frameDone, 1);
}

// Costs of the frame loop's busiest phases: component updates, frame tasks, tweens and the end-of-frame
// destroys. Each benchmark reports the whole frame (or frames) per iteration and, as a counter, the
// share of one unit of work.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Tween.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The cheapest update that still does real work on its object.
class Drifter : public engine::Component {
 protected:
  void Update() override {
    engine::Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + engine::Vector3(0, time().deltaTime, 0));
  }
};

class Holder : public engine::Component {};

engine::Task ie_Hop(int frames) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
}

// Time per unit when a benchmark does `units` of work per iteration.
benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameWithActiveComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime rt(1);
  for (int i = 0; i < count; ++i) rt.CreateObject("drifter " + std::to_string(i))->AddComponent<Drifter>();
  rt.Frame(kFrame);  // Start runs once, outside the measurement
  for (auto _ : state) rt.Frame(kFrame);
  state.counters["per_component"] = PerUnit(count);
}
BENCHMARK(BM_FrameWithActiveComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Starting the tasks and the frames that resume them until the last one ends. Args: tasks, frames each
// task waits, owners the tasks are spread over (one owner holding them all, or a hundred).
void BM_StartAndFinishFrameTasks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int hops = static_cast<int>(state.range(1));
  const int ownerCount = static_cast<int>(state.range(2));
  engine::Runtime rt(1);
  std::vector<Holder*> owners;
  for (int i = 0; i < ownerCount; ++i)
    owners.push_back(rt.CreateObject("owner " + std::to_string(i))->AddComponent<Holder>());
  rt.Frame(kFrame);
  int frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) owners[i % ownerCount]->StartTask(ie_Hop(hops));
    frames = 0;
    while (rt.tasks().RunningCount() > 0 && frames < hops + 2) {
      rt.Frame(kFrame);
      ++frames;
    }
  }
  if (rt.tasks().RunningCount() > 0) state.SkipWithError("frame tasks did not finish");
  state.counters["per_task"] = PerUnit(count);
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartAndFinishFrameTasks)
    ->Args({10000, 3, 1})
    ->Args({10000, 3, 100})
    ->Unit(benchmark::kMillisecond);

void BM_FrameWithRunningTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime rt(1);
  for (int i = 0; i < count; ++i) {
    engine::Transform& t = rt.CreateObject("mover " + std::to_string(i))->transform();
    // Endless, so every measured frame steps all of them.
    engine::DOMove(t, engine::Vector3(1, 2, 3), 5).SetEase(engine::Ease::InOutCubic).SetLoops(-1);
  }
  rt.Frame(kFrame);
  for (auto _ : state) rt.Frame(kFrame);
  if (rt.tweens().Count() != count) state.SkipWithError("tweens ended early");
  state.counters["per_tween"] = PerUnit(count);
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The frame that destroys `count` objects, each with a component: roots (a scene change), or the
// children of one parent (a list emptied). The cost per object should not grow with the count.
void DestroyInOneFrame(benchmark::State& state, bool children) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime rt(1);
  for (auto _ : state) {
    state.PauseTiming();
    engine::SceneObject* parent = children ? rt.CreateObject("list") : nullptr;
    std::vector<engine::SceneObject*> made;
    made.reserve(count);
    for (int i = 0; i < count; ++i) {
      engine::SceneObject* o = rt.CreateObject("item", parent ? &parent->transform() : nullptr);
      o->AddComponent<Holder>();
      made.push_back(o);
    }
    rt.Frame(kFrame);
    state.ResumeTiming();
    for (engine::SceneObject* o : made) rt.Destroy(o);
    rt.Frame(kFrame);
    state.PauseTiming();
    if (parent) rt.Destroy(parent);
    rt.Frame(kFrame);
    state.ResumeTiming();
  }
  if (rt.ObjectCount() != 0) state.SkipWithError("objects left over");
  state.counters["per_object"] = PerUnit(count);
}
void BM_DestroyRootsInOneFrame(benchmark::State& state) { DestroyInOneFrame(state, false); }
void BM_DestroyChildrenInOneFrame(benchmark::State& state) { DestroyInOneFrame(state, true); }
BENCHMARK(BM_DestroyRootsInOneFrame)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyChildrenInOneFrame)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

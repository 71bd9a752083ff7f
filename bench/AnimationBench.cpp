// Costs of animating figures: a frame of many walking figures (a two-clip blend), a frame of figures in
// the middle of a cross-fade between two poses (two states sampled and blended), and building the
// character controller. Per-figure costs are reported as counters.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Figure.h"
#include "engine/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<engine::Animator*> MakeFigures(engine::Runtime& rt, int count) {
  auto controller = engine::StandardAnimations::CharacterController();
  std::vector<engine::Animator*> out;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* model = rt.CreateObject("figure " + std::to_string(i));
    engine::Figure::Build(model->transform());
    auto* a = model->AddComponent<engine::Animator>();
    a->controller = controller;
    out.push_back(a);
  }
  return out;
}

void BM_FrameOfWalkingFigures(benchmark::State& state) {
  engine::Runtime rt(1);
  const int count = static_cast<int>(state.range(0));
  for (engine::Animator* a : MakeFigures(rt, count)) a->SetFloat("Speed", 0.6f);
  rt.Frame(kFrame);  // bones are bound outside the measurement
  for (auto _ : state) rt.Frame(kFrame);
  state.counters["per_figure"] = PerUnit(count);
}
BENCHMARK(BM_FrameOfWalkingFigures)->Arg(12)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FrameOfCrossFadingFigures(benchmark::State& state) {
  engine::Runtime rt(1);
  const int count = static_cast<int>(state.range(0));
  auto figures = MakeFigures(rt, count);
  for (engine::Animator* a : figures) a->Play("Dance");
  rt.Frame(kFrame);
  for (engine::Animator* a : figures) a->CrossFade("Cheer", 1e6f);  // stays mid-fade while measured
  rt.Frame(kFrame);
  for (auto _ : state) rt.Frame(kFrame);
  state.counters["per_figure"] = PerUnit(count);
}
BENCHMARK(BM_FrameOfCrossFadingFigures)->Arg(12)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_BuildCharacterController(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::StandardAnimations::CharacterController());
}
BENCHMARK(BM_BuildCharacterController)->Unit(benchmark::kMicrosecond);

}  // namespace

// The dressed figure's body: building one (the game builds six when its scene starts, the lobby one
// display figure per screen) and a frame of six bare contestants walking, bodies and every part they
// carry, no rendering.
#include <benchmark/benchmark.h>

#include <vector>

#include "characters/CharacterFigure.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_BuildFigureBody(benchmark::State& state) {
  engine::TestLogSink quiet;
  engine::Runtime rt(1);
  const auto kind = static_cast<FigureKind>(state.range(0));
  BuildFigureBody(rt, {.kind = kind});  // the shared meshes and pictures are made once per runtime
  rt.Frame(kFrame);
  for (auto _ : state) {
    FigureParts p = BuildFigureBody(rt, {.kind = kind});
    state.PauseTiming();
    rt.Destroy(p.root.get());
    rt.Frame(kFrame);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildFigureBody)
    ->Arg(static_cast<int>(FigureKind::Player))
    ->Arg(static_cast<int>(FigureKind::Opponent))
    ->Arg(static_cast<int>(FigureKind::Display))
    ->Unit(benchmark::kMicrosecond);

void BM_FrameOfSixWalkingFigures(benchmark::State& state) {
  engine::TestLogSink quiet;
  engine::Runtime rt(1);
  for (int i = 0; i < 6; ++i) {
    FigureParts p = BuildFigureBody(rt, {.kind = FigureKind::Display, .position = {i * 1.0f, 0, 0}});
    p.root->SetActive(true);
    p.anim->SetFloat("Speed", 1);
  }
  rt.Frame(kFrame);  // bones are bound outside the measurement
  if (rt.Extension<engine::AnimationSystem>().count() != 6)
    state.SkipWithError("the bodies are not animated");
  for (auto _ : state) rt.Frame(kFrame);
}
BENCHMARK(BM_FrameOfSixWalkingFigures)->Unit(benchmark::kMicrosecond);

}  // namespace

// Costs of navigation in a store-sized level: 30 x 40 m of floor with 40 shelf-like obstacle boxes.
// The crowd benchmarks time one crowd step (the after-update phase of a frame) with every agent
// walking to a far destination; the build benchmarks time Build from scratch and Build of geometry
// identical to the last one, which the cache answers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Box(engine::Runtime& rt, engine::NavMeshSourceKind kind, engine::Vector3 centre, engine::Vector3 size,
         float yaw = 0) {
  engine::SceneObject* o = rt.CreateObject("box");
  o->transform().SetPosition(centre);
  o->transform().SetEulerAngles({0, yaw, 0});
  auto* s = o->AddComponent<engine::NavMeshSource>();
  s->kind = kind;
  s->size = size;
}

// Eight rows of five shelves (2.4 x 0.6 m), a few of them turned, with aisles between them.
void Store(engine::Runtime& rt) {
  Box(rt, engine::NavMeshSourceKind::Walkable, {0, -0.1f, 0}, {30, 0.2f, 40});
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 5; ++col) {
      float x = -11.0f + col * 5.5f, z = -15.0f + row * 4.2f;
      Box(rt, engine::NavMeshSourceKind::Obstacle, {x, 1, z}, {2.4f, 2, 0.6f},
          (row * 5 + col) % 7 == 0 ? 30.0f : 0);
    }
}

engine::Vector3 Corner(int i) {
  static const engine::Vector3 corners[] = {{-13, 0, -18}, {13, 0, 18}, {13, 0, -18}, {-13, 0, 18}};
  return corners[i % 4];
}

void BM_NavigationCrowdStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Log::SetStderrEnabled(false);
  engine::Runtime rt(1);
  Store(rt);
  auto& world = rt.Extension<engine::NavigationWorld>();
  world.Build();
  std::vector<engine::NavMeshAgent*> agents;
  std::vector<int> goal(count);
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = rt.CreateObject("agent " + std::to_string(i));
    // Spread along the front aisle and the side aisles.
    o->transform().SetPosition({-13.0f + (i % 14) * 2.0f, 0, -18.5f + (i / 14) * 1.2f});
    agents.push_back(o->AddComponent<engine::NavMeshAgent>());
    goal[i] = i;
    agents.back()->SetDestination(Corner(goal[i] + 1));
  }
  rt.Frame(kFrame);
  int frame = 0;
  for (auto _ : state) {
    rt.Frame(kFrame);
    if (++frame % 60 == 0) {
      // Whoever is near its corner heads for the next one, so the crowd keeps walking.
      state.PauseTiming();
      for (int i = 0; i < count; ++i)
        if (agents[i]->remainingDistance() < 3) agents[i]->SetDestination(Corner(++goal[i] + 1));
      state.ResumeTiming();
    }
  }
  int moving = 0;
  for (auto* a : agents) moving += glm::length(a->velocity()) > 0.5f;
  state.counters["agents"] = count;
  state.counters["walking at the end"] = moving;
  engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_NavigationCrowdStep)->Arg(6)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_NavigationBuild(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  engine::Log::SetStderrEnabled(false);
  engine::Runtime rt(1);
  Store(rt);
  auto& world = rt.Extension<engine::NavigationWorld>();
  world.Build();
  for (auto _ : state) {
    if (!cached) world.Clear();
    benchmark::DoNotOptimize(world.Build());
  }
  state.counters["polygons"] = world.stats().polygons;
  state.counters["tiles"] = world.stats().tiles;
  state.SetLabel(cached ? "identical geometry, cache hit" : "from scratch");
  engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_NavigationBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

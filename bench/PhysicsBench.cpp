// Costs of the collision world: the trigger pass of one fixed step with a walker among shelf rings,
// ray casts of shelf culling against a store of static boxes, and reading unchanged poses.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Runtime.h"

namespace {

constexpr float kFixedStep = 0.02f;  // a frame of this length runs exactly one fixed step
constexpr int kOccluderLayer = 10;

benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Walks back and forth along the rows of rings, so that it keeps entering and leaving them.
class Shopper : public engine::Component {
 public:
  float speed = 4;  // metres per second, the player's full joystick speed

 protected:
  void FixedUpdate() override {
    engine::Transform& t = transform();
    engine::Vector3 p = t.position() + engine::Vector3(speed * time().deltaTime, 0, 0);
    if (p.x > 45) {
      p.x = -1;
      p.z = p.z > 25 ? 0 : p.z + 3;
    }
    t.SetPosition(p);
  }
};

class Counter : public engine::Component {
 public:
  int events = 0;

 protected:
  void OnTriggerEnter(engine::Collider&) override { ++events; }
  void OnTriggerStay(engine::Collider&) override { ++events; }
  void OnTriggerExit(engine::Collider&) override { ++events; }
};

// 150 shelf rings on a 15 × 10 grid, 3 m apart, each with a listener as a shelf has.
void BuildRings(engine::Runtime& rt) {
  for (int i = 0; i < 150; ++i) {
    engine::SceneObject* shelf = rt.CreateObject("shelf " + std::to_string(i));
    shelf->transform().SetPosition({(i % 15) * 3.0f, 0, (i / 15) * 3.0f});
    auto* ring = shelf->AddComponent<engine::BoxCollider>(engine::Vector3(1.2f, 0.2f, 1.2f));
    ring->isTrigger = true;
    shelf->AddComponent<Counter>();
  }
}

// Each iteration is one frame that runs one fixed step: the walker's move, then the trigger pass over
// 151 colliders (poses read, pairs found, hooks sent).
void BM_TriggerStepOneWalkerAmong150Rings(benchmark::State& state) {
  engine::Runtime rt(1);
  BuildRings(rt);
  engine::SceneObject* player = rt.CreateObject("player");
  player->AddComponent<engine::CapsuleCollider>(0.3f, 1.6f);
  player->AddComponent<Shopper>();
  auto* events = player->AddComponent<Counter>();
  rt.Frame(kFixedStep);
  for (auto _ : state) rt.Frame(kFixedStep);
  state.counters["hooks_per_step"] = benchmark::Counter(events->events, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriggerStepOneWalkerAmong150Rings)->Unit(benchmark::kMicrosecond);

// The same frame with the rings' objects but no colliders: what the frame costs without the world.
void BM_SameFrameWithoutColliders(benchmark::State& state) {
  engine::Runtime rt(1);
  for (int i = 0; i < 150; ++i) rt.CreateObject("shelf " + std::to_string(i))->AddComponent<Counter>();
  engine::SceneObject* player = rt.CreateObject("player");
  player->AddComponent<Shopper>();
  player->AddComponent<Counter>();
  rt.Frame(kFixedStep);
  for (auto _ : state) rt.Frame(kFixedStep);
}
BENCHMARK(BM_SameFrameWithoutColliders)->Unit(benchmark::kMicrosecond);

// 200 static boxes of 1 to 3 m scattered over a 40 m store, half of them occluders; 150 rays from shelf
// item points to a camera, as the culling of one frame would cast. Arg: 1 masks the occluder layer
// only, 0 tests every layer.
void BM_150RaysAgainst200StaticBoxes(benchmark::State& state) {
  const bool masked = state.range(0) != 0;
  engine::Runtime rt(7);
  for (int i = 0; i < 200; ++i) {
    engine::SceneObject* o = rt.CreateObject("box " + std::to_string(i));
    o->transform().SetPosition(
        {rt.random.Range(0.0f, 40.0f), rt.random.Range(0.0f, 3.0f), rt.random.Range(0.0f, 40.0f)});
    o->transform().SetEulerAngles({0, rt.random.Range(0.0f, 90.0f), 0});
    o->layer = i % 2 == 0 ? kOccluderLayer : 0;
    o->AddComponent<engine::BoxCollider>(engine::Vector3(
        rt.random.Range(1.0f, 3.0f), rt.random.Range(1.0f, 3.0f), rt.random.Range(1.0f, 3.0f)));
  }
  std::vector<engine::Vector3> from;
  for (int i = 0; i < 150; ++i)
    from.push_back({rt.random.Range(0.0f, 40.0f), 1.5f, rt.random.Range(0.0f, 40.0f)});
  const engine::Vector3 camera{20, 8, -6};
  const int mask = masked ? 1 << kOccluderLayer : engine::LayerMask::kAllLayers;
  auto& physics = rt.Extension<engine::PhysicsWorld>();
  rt.Frame(kFixedStep);
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const engine::Vector3& p : from) {
      engine::Vector3 toCamera = camera - p;
      if (physics.Raycast(p, toCamera, glm::length(toCamera), mask)) ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["per_ray"] = PerUnit(150);
  state.counters["blocked"] = hits;
}
BENCHMARK(BM_150RaysAgainst200StaticBoxes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Reading the poses of colliders that did not move: the floor cost every fixed step pays.
void BM_SyncUnchangedColliders(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime rt(1);
  engine::SceneObject* store = rt.CreateObject("store");
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = rt.CreateObject("box " + std::to_string(i), &store->transform());
    o->transform().SetLocalPosition({static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2});
    o->AddComponent<engine::BoxCollider>();
  }
  auto& physics = rt.Extension<engine::PhysicsWorld>();
  for (auto _ : state) physics.SyncTransforms();
  state.counters["per_collider"] = PerUnit(count);
}
BENCHMARK(BM_SyncUnchangedColliders)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

// Costs of the render data the back end reads every frame: collecting and sorting a camera's draw list
// over a store-sized scene, stepping particle effects, building the meshes a level makes at load, and
// the low-detail copies the first store frame makes of what it draws small.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshDetail.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"

namespace {

using namespace engine;

benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A store: rows of shelves (a mesh each, some with a see-through part) with a floor ring sprite in
// front, seen by the shopping camera from behind and above the player.
void BuildStore(Runtime& rt, int shelves) {
  auto box = MeshBuilder::Box({1, 2, 0.5f});
  auto glass = std::make_shared<Material>("Standard", "glass");
  glass->SetRenderMode(RenderMode::Transparent);
  auto wood = std::make_shared<Material>("Standard", "wood");
  auto ring = Sprite::FromTexture(Texture::Solid("ring", Color::White(), 64));
  int perRow = 20;
  for (int i = 0; i < shelves; ++i) {
    Vector3 at(static_cast<float>(i % perRow) * 1.5f - 15, 0, static_cast<float>(i / perRow) * 3.0f);
    SceneObject* shelf = rt.CreateObject("shelf " + std::to_string(i));
    shelf->transform().SetPosition(at);
    shelf->AddComponent<MeshRenderer>(box, i % 4 == 0 ? glass : wood);
    SceneObject* stone = rt.CreateObject("ring", &shelf->transform());
    stone->transform().SetLocalPosition({0, 0.01f, -1});
    stone->transform().SetLocalEulerAngles({90, 0, 0});
    stone->AddComponent<SpriteRenderer>(ring);
  }
  SceneObject* cam = rt.CreateObject("camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 6, -8});
  cam->transform().SetEulerAngles({35, 0, 0});
  cam->AddComponent<Camera>();
}

void BM_CollectDrawList(benchmark::State& state) {
  Runtime rt(1);
  BuildStore(rt, static_cast<int>(state.range(0)));
  RenderWorld& world = rt.Extension<RenderWorld>();
  Camera* cam = Camera::main(rt);
  std::vector<DrawItem> items;
  for (auto _ : state) {
    world.CollectDrawList(*cam, items);
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
  state.counters["per renderer"] = PerUnit(static_cast<double>(world.renderers().size()));
}
BENCHMARK(BM_CollectDrawList)->Arg(150)->Arg(600);

// A looping effect in its steady state: about `count` particles alive, as many born as die.
void BM_ParticleStep(benchmark::State& state) {
  Runtime rt(1);
  auto* ps = rt.CreateObject("fx")->AddComponent<ParticleSystem>();
  ps->startLifetime = 2.0f;
  ps->rateOverTime = static_cast<float>(state.range(0)) / 2;
  ps->maxParticles = static_cast<int>(state.range(0)) * 2;
  ps->gravityModifier = 0.2f;
  ps->sizeOverLifetime.keys = {{0, 1}, {1, 0}};
  ps->colorOverLifetime.keys = {{0, Color::White()}, {1, Color::Clear()}};
  ps->Simulate(3);
  for (auto _ : state) ps->Simulate(1.0f / 60.0f);
  state.counters["particles"] = ps->particleCount();
  state.counters["per particle"] = PerUnit(static_cast<double>(ps->particleCount()));
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000);

void BM_BuildMeshes(benchmark::State& state) {
  // A figure's worth of parts: rounded torso, capsule limbs, a lathed skirt and an extruded bag, merged.
  std::vector<Vector2> skirt;
  for (int i = 0; i <= 12; ++i) {
    float t = static_cast<float>(i) / 12;
    skirt.push_back({0.18f + 0.22f * t * t, 0.9f - 0.45f * t});
  }
  std::reverse(skirt.begin(), skirt.end());  // walked upwards: facing out
  std::vector<Vector2> bag{{0, 0},        {0.3f, 0},     {0.3f, 0.25f}, {0.2f, 0.25f},
                           {0.2f, 0.35f}, {0.1f, 0.35f}, {0.1f, 0.25f}, {0, 0.25f}};
  for (auto _ : state) {
    auto torso = MeshBuilder::RoundedBox({0.35f, 0.5f, 0.2f}, 0.06f, 4);
    auto limb = MeshBuilder::Capsule(0.05f, 0.6f, 16, 4);
    auto head = MeshBuilder::Sphere(0.12f, 24, 16);
    auto skirtMesh = MeshBuilder::Lathe(skirt, 32);
    auto bagMesh = MeshBuilder::Extrude(bag, 0.08f);
    auto figure = MeshBuilder::Combine({{torso.get(), Matrix4(1), std::nullopt},
                                        {limb.get(), Matrix4(1), std::nullopt},
                                        {limb.get(), Matrix4(1), std::nullopt},
                                        {head.get(), Matrix4(1), std::nullopt},
                                        {skirtMesh.get(), Matrix4(1), std::nullopt},
                                        {bagMesh.get(), Matrix4(1), std::nullopt}});
    benchmark::DoNotOptimize(figure->vertexCount());
  }
}
BENCHMARK(BM_BuildMeshes);

// One low-detail copy of a skull-sized sphere (36 × 24, about 1,700 triangles), as a figure's head
// gets on its first frame small on screen.
void BM_SimplifyMesh(benchmark::State& state) {
  auto head = MeshBuilder::Sphere(0.1f, 36, 24);
  int kept = 0;
  for (auto _ : state) {
    auto low = SimplifiedMesh(*head);
    kept = low->triangleCount();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["triangles"] = head->triangleCount();
  state.counters["kept"] = kept;
}
BENCHMARK(BM_SimplifyMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Checks that the first instance to register stays reachable, that a later one loses its whole
 * object, that asking never creates an instance, and that a flag carries it across scene loads.
 */
#include <gtest/gtest.h>

#include "core/SingletonComponent.h"

namespace {
class MapManager : public SingletonComponent<MapManager> {};
}  // namespace

TEST(GameSingleton, FirstRegistersLaterOnesDestroyTheirObjectAndNothingIsCreated) {
  engine::Runtime rt(1);
  EXPECT_FALSE(MapManager::Exists());
  EXPECT_EQ(MapManager::ins(), nullptr);
  auto* first = rt.CreateObject("map")->AddComponent<MapManager>();
  engine::SceneObject* dup = rt.CreateObject("map2");
  dup->AddComponent<MapManager>();
  // Taken before the frame, because the raw pointer is dead once the duplicate is destroyed.
  engine::Handle<engine::SceneObject> hdup(dup);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(MapManager::ins(), first);
  EXPECT_FALSE(hdup);
  rt.Destroy(first->gameObject());
  rt.Frame(1 / 60.f);
  EXPECT_FALSE(MapManager::Exists());
}

TEST(GameSingleton, IsDontDestroySurvivesSceneLoads) {
  engine::Runtime rt(1);
  rt.RegisterScene(0, "a", [](engine::Runtime& r) {
    r.CreateObject("map")->AddComponent<MapManager>()->isDontDestroy = true;
  });
  rt.RegisterScene(1, "b", [](engine::Runtime&) {});
  rt.LoadScene(0);
  MapManager* m = MapManager::ins();
  ASSERT_NE(m, nullptr);
  rt.LoadScene(1);
  EXPECT_EQ(MapManager::ins(), m);
}

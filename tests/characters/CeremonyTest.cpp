/*
 * Runs StageCeremony against a hand-built world and checks who ends up where, which zones are on
 * and how the curtains move. The fixture gives the map, the opponents and the player just enough
 * parts for the call, and keeps the stage whose podium places and curtains are read back
 * afterwards. Each test fills map->candidateList first, because the ranking is taken from there,
 * and then calls StageCeremony. The podium results are checked without running a frame, while the
 * curtain movement needs frames to pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "characters/Ceremony.h"
#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "world/MapManager.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Three podium places, the three zones, two curtains and five opponents besides
// the player, all empty holders standing at the runway's end.
struct Ceremony : testing::Test {
  Runtime rt{31};
  MapManager* map = nullptr;
  EnemyManager* enemies = nullptr;
  PlayerController* player = nullptr;
  CeremonyStage stage;
  int arrived = 0;

  void SetUp() override {
    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    map->shopZone = Handle<SceneObject>(rt.CreateObject("shop"));
    map->stageZone = Handle<SceneObject>(rt.CreateObject("stage"));
    map->ceremonyZone = Handle<SceneObject>(rt.CreateObject("ceremony"));
    // Starts switched off, so the zone test can see StageCeremony turn it on.
    map->ceremonyZone->SetActive(false);
    enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    for (const char* name : {"Ann", "Bea", "Cy", "Dee", "Eve"}) {
      SceneObject* o = Figure(name);
      auto* e = o->AddComponent<Enemy>();
      // Handles are wired by hand here because the figures are bare objects with no built body
      // behind them.
      e->agent = Handle<NavMeshAgent>(o->GetComponent<NavMeshAgent>());
      e->candidateName = name;
      e->advancedDress = Handle<SceneObject>(rt.CreateObject("dress", &o->transform()));
      enemies->enemyList.emplace_back(e);
    }
    SceneObject* p = Figure("Player");
    player = p->AddComponent<PlayerController>();
    player->agent = Handle<NavMeshAgent>(p->GetComponent<NavMeshAgent>());
    player->trans = Handle<SceneObject>(p);
    player->model = Handle<SceneObject>(rt.CreateObject("model", &p->transform()));
    player->advancedDress = Handle<SceneObject>(rt.CreateObject("dress", &p->transform()));
    for (int i = 0; i < 3; ++i) {
      SceneObject* place = rt.CreateObject("stand" + std::to_string(i));
      // Gives x = -2, 0 and 2 at height 0.5 and z = 10. That is well away from the figures' start
      // at (0, 0, 4), so no figure matches a place before it is moved there.
      place->transform().SetPosition({2.f * i - 2, 0.5f, 10});
      stage.standList.emplace_back(place);
    }
    stage.curtainLeft = Handle<SceneObject>(rt.CreateObject("curtainLeft"));
    stage.curtainRight = Handle<SceneObject>(rt.CreateObject("curtainRight"));
    stage.onCameraArrived = [this] { ++arrived; };
  }
  // The agent is added disabled, the state the ceremony finds figures in once the show is over.
  SceneObject* Figure(const std::string& name) {
    SceneObject* o = rt.CreateObject(name);
    o->transform().SetPosition({0, 0, 4});
    o->AddComponent<NavMeshAgent>()->SetEnabled(false);
    return o;
  }
  // Who stands on each podium place.
  std::vector<std::string> Podium() const {
    // Gives one entry per place, in standList order, with "-" for a place nobody stands on. A
    // figure counts only within 1e-4 of the place, so it must be put exactly there, height
    // included.
    std::vector<std::string> out;
    for (const auto& place : stage.standList) {
      std::string who = "-";
      for (auto& e : enemies->enemyList)
        if (glm::distance(e->transform().position(), place->transform().position()) < 1e-4f)
          who = e->candidateName;
      if (glm::distance(player->transform().position(), place->transform().position()) < 1e-4f) who = "You";
      out.push_back(who);
    }
    return out;
  }
};
}  // namespace

TEST_F(Ceremony, TheBestThreeStandOnThePodiumAndTheRestStayWhereTheyAre) {
  struct Case {
    const char* name;
    std::vector<std::string> ranking;
    std::vector<std::string> podium;
  } cases[] = {
      {"the player wins", {"You", "Ann", "Bea", "Cy", "Dee", "Eve"}, {"You", "Ann", "Bea"}},
      {"the player is third", {"Cy", "Ann", "You", "Bea", "Dee", "Eve"}, {"Cy", "Ann", "You"}},
      {"the player is fourth: only opponents",
       {"Eve", "Dee", "Cy", "You", "Ann", "Bea"},
       {"Eve", "Dee", "Cy"}},
      {"the player is last", {"Bea", "Ann", "Eve", "Dee", "Cy", "You"}, {"Bea", "Ann", "Eve"}},
      {"two contestants", {"Ann", "You"}, {"Ann", "You", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the counter, poses and dress offsets go back to their start
    // values each time. Otherwise a winner of the previous case would still be standing on the
    // podium.
    arrived = 0;
    std::vector<Character*> figures{player};
    for (auto& e : enemies->enemyList) figures.push_back(e.get());
    for (Character* f : figures) {
      f->transform().SetPosition({0, 0, 4});
      f->transform().SetEulerAngles({0, 0, 0});
      f->advancedDress->transform().SetLocalPosition({0, 0, 0});
    }
    map->candidateList.clear();
    // Scores fall by one per rank: the first gets 10, the second 9, the sixth 5. The list is
    // therefore already sorted from best to worst.
    for (size_t i = 0; i < c.ranking.size(); ++i)
      map->candidateList.emplace_back(c.ranking[i], static_cast<int>(10 - i));
    StageCeremony(stage);
    EXPECT_EQ(Podium(), c.podium);
    // No frame has run since the call, so the arrival callback must have fired once within
    // StageCeremony itself.
    EXPECT_EQ(arrived, 1);
    // The losers are left as they were, agents off as the end of the show left
    // them.
    for (auto& e : enemies->enemyList) {
      bool onPodium = std::find(c.podium.begin(), c.podium.end(), e->candidateName) != c.podium.end();
      if (onPodium) {
        // Winners are turned half round from the yaw of 0 set above, and their dress is shifted by
        // 0.001 along its local z.
        EXPECT_NEAR(e->transform().eulerAngles().y, 180.f, 1e-3f) << e->candidateName;
        EXPECT_EQ(e->advancedDress->transform().localPosition(), Vector3(0, 0, 0.001f)) << e->candidateName;
      } else {
        EXPECT_EQ(e->transform().position(), Vector3(0, 0, 4)) << e->candidateName;
      }
    }
    bool playerUp = std::find(c.podium.begin(), c.podium.end(), "You") != c.podium.end();
    // The player's object must have left the start exactly when "You" is among the expected
    // places; fourth or last leaves it at (0, 0, 4).
    EXPECT_EQ(player->transform().position() != Vector3(0, 0, 4), playerUp);
    if (playerUp) EXPECT_NEAR(player->model->transform().eulerAngles().y, 180.f, 1e-3f);
  }
}

TEST_F(Ceremony, TheZonesSwitchAndTheCurtainsDrawApart) {
  map->candidateList = {{"Ann", 9}, {"You", 3}};
  StageCeremony(stage);
  EXPECT_FALSE(map->shopZone->activeSelf());
  EXPECT_FALSE(map->stageZone->activeSelf());
  EXPECT_TRUE(map->ceremonyZone->activeSelf());
  for (auto* curtain : {&stage.curtainLeft, &stage.curtainRight}) {
    // Checked before any frame: the curtains take their closed pose at once, and only the drawing
    // apart is delayed.
    EXPECT_EQ((*curtain)->transform().localPosition(), Vector3(0, 0, -0.285f));
    EXPECT_NEAR((*curtain)->transform().localEulerAngles().y, 180.f, 1e-3f);
  }
  // 25 frames are about 0.42 s, so x must still be 0. The 70 frames after that bring the total to
  // 95, about 1.58 s, by which time both curtains must have reached their end positions.
  for (int i = 0; i < 25; ++i) rt.Frame(kFrame);  // still waiting half a second
  EXPECT_EQ(stage.curtainLeft->transform().localPosition().x, 0.f);
  for (int i = 0; i < 70; ++i) rt.Frame(kFrame);
  EXPECT_NEAR(stage.curtainLeft->transform().localPosition().x, 0.15f, 1e-4f);
  EXPECT_NEAR(stage.curtainRight->transform().localPosition().x, -0.15f, 1e-4f);
  // The curtains slide sideways only, so the depth set at the start must survive the movement.
  EXPECT_EQ(stage.curtainLeft->transform().localPosition().z, -0.285f);
}

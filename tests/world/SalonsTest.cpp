// The salon stations: the ring's 1.5 s countdown while the player stands on it, what each station
// does when it completes, once per visit, and the capsule's door.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/backend/headless/HeadlessAudio.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBuilder.h"
#include "screens/framework/UIManager.h"
#include "world/LevelCalls.h"
#include "world/Salons.h"
#include "world/Shelf.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60;
// Stations stand at z 0 with a trigger box 2 deep, so a player at z -20 touches none of them.
const Vector3 kAway{0, 0, -20};

// Builds a runtime with headless audio, the managers and a player waiting at kAway, so a test only
// has to place a station, move the player and let frames run. Everything here is shared by the
// cases inside one test, which is why they compare counts before and after.
struct Salon : testing::Test {
  Runtime rt{11};
  HeadlessAudio* audio = nullptr;
  PlayerController* player = nullptr;
  ui::Image* ring = nullptr;
  int seatings = 0;  // a seated player hides the gameplay screen

  void SetUp() override {
    auto backend = std::make_unique<HeadlessAudio>();
    // The raw pointer is taken before ownership moves to the audio system; Plays reads the
    // recorded clips through it.
    audio = backend.get();
    rt.Extension<AudioSystem>().SetBackend(std::move(backend));
    rt.CreateObject("FeelingManager")->AddComponent<FeelingManager>();
    rt.CreateObject("UIManager")->AddComponent<UIManager>();
    rt.Extension<LevelCalls>().countdown = [] { return 90.f; };  // mid-level: seating is allowed
    rt.Extension<LevelCalls>().hideGameplay = [this] { ++seatings; };
    SceneObject* p = rt.CreateObject("Player");
    p->tag = "Player";
    p->transform().SetPosition(kAway);
    p->AddComponent<BoxCollider>(Vector3(0.5f, 1.8f, 0.5f));
    player = p->AddComponent<PlayerController>();
    ring = ui::CreateImage("mainCircle", *ui::CanvasRect(*ui::CreateCanvas(rt, "Rings")));
    ring->color = Shelf::kPink;
    player->mainCircle = ring;
    rt.Frame(kFrame);
  }
  // Makes a station with its trigger box and the parts it drives. The stone starts hidden, so
  // seeing it active proves the station showed it, and each station gets its own material, so one
  // ring's _Arc2 can't be read as another's.
  template <class T>
  T* Station(const Vector3& at) {
    SceneObject* o = rt.CreateObject(std::string(T().TypeName()));
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>(Vector3(2, 1, 2))->isTrigger = true;
    T* s = o->AddComponent<T>();
    SceneObject* stone = rt.CreateObject("SteppingStone", &o->transform());
    stone->SetActive(false);
    s->steppingStone = stone;
    s->backupCircle = rt.CreateObject("BackupCircle", &o->transform());
    s->radialMat = std::make_shared<Material>("ring");
    return s;
  }
  void Step(const Vector3& to) { player->transform().SetPosition(to); }
  // Runs whole frames until the time is covered. The small slack keeps rounding in the float sum
  // from adding a frame: Run(0.1f) is 6 frames of 1/60 s, and Run(0) is none.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) rt.Frame(kFrame);
  }
  int Plays(const char* clip) const { return static_cast<int>(audio->PlaysOf(clip).size()); }
};
}  // namespace

TEST_F(Salon, TheRingCountsDownWhileThePlayerStaysAndFiresOncePerVisit) {
  struct Case {
    const char* name;
    bool skin;
    HairType hair;
    const char* sound;
    bool seated;
    int messages;
  };
  const Case cases[] = {
      {"hair salon, wearing a hair", false, HairType::Hair3, "circleSound", true, 0},
      {"hair salon, bald", false, HairType::None, "wearFailSound", false, 1},
      {"skin salon", true, HairType::None, "circleSound", true, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    x += 30;  // a station of its own each, away from the last
    Vector3 at{x, 0, 0};
    SalonStation* s = c.skin ? static_cast<SalonStation*>(Station<SkinSalon>(at))
                             : static_cast<SalonStation*>(Station<HairSalon>(at));
    player->hairType = c.hair;
    // Back to pink, so the green checked below must come from stepping onto this station.
    ring->color = Shelf::kPink;
    // Sounds and seatings add up over the cases, so each case measures from here.
    int circleBefore = Plays("circleSound"), failBefore = Plays("wearFailSound"), seatedBefore = seatings;
    TestLogSink log;
    rt.Frame(kFrame);
    Step(at);
    Run(0.1f);
    EXPECT_TRUE(s->steppingStone->activeSelf()) << c.name;
    EXPECT_EQ(s->backupCircle->transform().localPosition(), Vector3(0, 0.001f, 0)) << c.name;
    EXPECT_EQ(ring->color, Shelf::kGreen) << c.name;
    // 0.1 s and 0.65 s make 0.75 s, half of the countdown, so 180 degrees are left; the tolerance
    // of 24 degrees is 0.1 s of turning.
    Run(0.65f);
    // 360 degrees in 1.5 s: half the ring gone, give or take a step.
    EXPECT_NEAR(s->curtime, 180, 360 * 0.1f / 1.5f) << c.name;
    EXPECT_FLOAT_EQ(s->radialMat->GetFloat("_Arc2"), s->curtime) << c.name;
    EXPECT_FALSE(s->isSit) << c.name;
    // Now 1.6 s on the ring, 0.1 s past the end of the countdown.
    Run(0.85f);
    EXPECT_TRUE(s->isSit) << c.name;
    // A finished ring parks curtime at 9999 until the player leaves, while the arc it draws goes
    // back to a full 360.
    EXPECT_EQ(s->curtime, 9999) << c.name;
    EXPECT_EQ(s->radialMat->GetFloat("_Arc2"), 360) << c.name;
    Run(3);  // staying on the ring repeats nothing
    int circle = Plays("circleSound") - circleBefore, fail = Plays("wearFailSound") - failBefore;
    // The sum rules out a repeated sound as well as both sounds together; the next check says
    // which of the two it was.
    EXPECT_EQ(circle + fail, 1) << c.name;
    EXPECT_EQ(std::string(c.sound) == "circleSound" ? circle : fail, 1) << c.name;
    // The log sink is new in each case, so this count needs no earlier value taken off.
    EXPECT_EQ(log.Count(LogLevel::Warning, "msg_hair_salon"), c.messages) << c.name;
    EXPECT_EQ(seatings - seatedBefore, c.seated ? 1 : 0) << c.name << ": seated";
    Step(kAway);
    Run(0.1f);
    // Leaving clears isSit, and the backup circle rises again from 0.001 to 0.005.
    EXPECT_FALSE(s->isSit) << c.name;
    EXPECT_EQ(s->backupCircle->transform().localPosition(), Vector3(0, 0.005f, 0)) << c.name;
    EXPECT_TRUE(s->backupCircle->activeSelf()) << c.name;
  }
}

TEST_F(Salon, LeavingBeforeTheRingIsFullAndComingBackStartsAgainFromFull) {
  HairSalon* s = Station<HairSalon>({30, 0, 0});
  player->hairType = HairType::Hair1;
  rt.Frame(kFrame);
  Step({30, 0, 0});
  Run(1.2f);
  Step(kAway);
  Run(0.2f);
  Step({30, 0, 0});
  Run(0.1f);
  // A fresh countdown has lost about 24 degrees after 0.1 s and stands near 336. One that went on
  // from the first visit would already be down near 48.
  EXPECT_GT(s->curtime, 330);
  // 1.1 s into the second visit the ring must still be running, although both visits together come
  // to 2.3 s.
  Run(1.0f);
  EXPECT_FALSE(s->isSit) << "1.1 s after coming back";
  EXPECT_EQ(Plays("circleSound"), 0);
  Run(0.5f);
  EXPECT_TRUE(s->isSit);
  EXPECT_EQ(Plays("circleSound"), 1);
}

TEST_F(Salon, OthersOnTheRingCountForNothing) {
  HairSalon* s = Station<HairSalon>({30, 0, 0});
  SceneObject* rival = rt.CreateObject("Enemy");
  rival->tag = "Enemy";
  // The same box as the player's, so the station does meet a collider here, but one tagged Enemy.
  rival->AddComponent<BoxCollider>(Vector3(0.5f, 1.8f, 0.5f));
  rival->transform().SetPosition({30, 0, 0});
  // Longer than the whole 1.5 s countdown, so a ring that ran for the rival would have finished.
  Run(2);
  EXPECT_FALSE(s->steppingStone->activeSelf());
  EXPECT_FALSE(s->isSit);
  EXPECT_EQ(s->curtime, 360);
}

TEST_F(Salon, TheDoorEndsAsTheLastRequestAsked) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, float>> requests;  // open?, then wait
    float doorY;
  };
  const Case cases[] = {
      {"opened", {{true, 1.1f}}, 180},
      {"closed", {{false, 1.1f}}, 0},
      {"opened, then closed at once", {{true, 0}, {false, 1.1f}}, 0},
      {"opened, closed half way", {{true, 0.5f}, {false, 1.1f}}, 0},
      {"closed, then opened at once", {{false, 0}, {true, 1.1f}}, 180},
  };
  for (const Case& c : cases) {
    SkinSalon* s = Station<SkinSalon>({60, 0, 0});
    SceneObject* glass = rt.CreateObject("Glass", &s->transform());
    s->glass = glass;
    for (auto [open, wait] : c.requests) {
      s->RotateDoor(open);
      // A wait of 0 runs no frame, so the next request arrives before the door has moved at all.
      Run(wait);
    }
    Run(1);  // nothing left running moves it on
    // A quaternion and its negative are the same rotation, hence the absolute value; above 0.9999
    // the two are within about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(glass->transform().localRotation(), math::Euler({0, c.doorY, 0}))), 0.9999f)
        << c.name;
    rt.Destroy(s->gameObject());
    // The frame lets the destroyed station go before the next case builds one on the same spot.
    rt.Frame(kFrame);
  }
}

TEST_F(Salon, TheCapsuleOpensItsDoorWhenItFires) {
  SkinSalon* s = Station<SkinSalon>({30, 0, 0});
  SceneObject* glass = rt.CreateObject("Glass", &s->transform());
  s->glass = glass;
  rt.Frame(kFrame);
  Step({30, 0, 0});
  // 1.6 s for the ring to finish, then the 1.1 s that the door cases above allow for a full turn.
  Run(1.6f + 1.1f);
  EXPECT_GT(std::abs(glm::dot(glass->transform().localRotation(), math::Euler({0, 180, 0}))), 0.9999f);
}

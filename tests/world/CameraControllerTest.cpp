// The camera rig: the stations it glides or jumps to, who it hangs on, the stage and ceremony moves
// and the view ray behind the player.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/render/Camera.h"
#include "screens/framework/UIManager.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MoveJoystick.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60;

bool SameRotation(const Quaternion& a, const Quaternion& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-4f; }
void ExpectAt(const Vector3& actual, const Vector3& expected, const std::string& what) {
  EXPECT_LT(glm::length(actual - expected), 1e-3f) << what << ": at (" << actual.x << ", " << actual.y << ", "
                                                   << actual.z << ")";
}
// Compares rotations, not angles, because several Euler triples describe one rotation. The angles
// in e serve the failure message alone.
void ExpectTurned(const Quaternion& actual, const Vector3& euler, const std::string& what) {
  Vector3 e = math::ToEuler(actual);
  EXPECT_TRUE(SameRotation(actual, math::Euler(euler))) << what << ": turned (" << e.x << ", " << e.y << ", "
                                                         << e.z << ")";
}

struct Rig : testing::Test {
  Runtime rt{3};
  CameraController* rig = nullptr;
  Transform* holder = nullptr;
  Transform* camera = nullptr;
  FloatingMoveJoy* joystick = nullptr;
  PlayerController* player = nullptr;
  SceneObject* model = nullptr;

  void SetUp() override {
    SceneObject* h = rt.CreateObject("CamHolder");
    SceneObject* c = rt.CreateObject("Main Camera", &h->transform());
    auto* camComponent = c->AddComponent<Camera>();
    joystick = BuildMoveJoystick(rt);
    rt.CreateObject("UIManager")->AddComponent<UIManager>();
    rig = rt.CreateObject("CameraController")->AddComponent<CameraController>();
    rig->camHolder = h;
    rig->cam = camComponent;
    rig->moveJoystick = joystick;
    // Each station has a position of its own, so gliding to the wrong one fails the position
    // check.
    rig->mainCamStat = {{0, 6, -7}, {35, 0, 0}};
    rig->mainCamCabinStat = {{0, 1.5f, 3}, {10, 180, 0}};
    rig->mainCamSalonStat = {{0.5f, 2, -2}, {20, 10, 0}};
    rig->mainCamSkinSalonStat = {{0, 1.8f, -2.5f}, {15, 0, 0}};
    rig->preStageCamHolderStat = {{10, 4, -20}, {0, 90, 0}};
    rig->stageCamHolderStat = {{12, 3, -5}, {0, 180, 0}};
    rig->preCeremonyCamHolderStat = {{-3, 2, 40}, {0, 0, 0}};
    rig->ceremonyCamHolderStat = {{-3, 2, 48}, {0, 0, 0}};
    rig->preCeremonyMainCamStat = {{0, 5, -12}, {30, 0, 0}};
    rig->ceremonyMainCamStat = {{0, 2, -6}, {5, 0, 0}};
    holder = &h->transform();
    camera = &c->transform();
    SceneObject* p = rt.CreateObject("Player");
    p->tag = "Player";
    // Away from the origin, so a holder at local zero under the player cannot be mistaken for one
    // left at world zero.
    p->transform().SetPosition({3, 0, 4});
    model = rt.CreateObject("Model", &p->transform());
    player = p->AddComponent<PlayerController>();
    player->model = model;
    rt.Frame(kFrame);
  }
  void Run(float seconds) {
    // The slack of 1e-4 keeps rounding from adding a frame: 0.5 s gives 30 frames, and 0 s gives
    // none.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) rt.Frame(kFrame);
  }
};
}  // namespace

TEST_F(Rig, TheShoppingViewHangsTheHolderOnThePlayerAtOnce) {
  // One way to arrive at the shopping view; before brings the rig into the state it is called
  // from.
  struct Case {
    const char* name;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"first start", [] {}},
      {"after the stage", [&] {
         // The whole stage move takes under 3.65 s, so after 4 s it is over, while the 1.5 s of
         // the next case stops in mid-glide.
         rig->SetCamStage();
         Run(4);
       }},
      // A reload in the middle of the stage glide: the glide must not carry the holder off again.
      {"during the stage glide", [&] {
         rig->SetCamStage();
         Run(1.5f);
       }},
      {"after the ceremony", [&] {
         // An empty callback is allowed. The ceremony ends after about 2.5 s, so 3 s is past it.
         rig->SetCamCeremony({});
         Run(3);
       }},
  };
  for (const Case& c : cases) {
    c.before();
    rig->SetCamMainPos();
    // The zero wait runs no frame and so proves a jump, not a glide. The 4 s wait outlasts any
    // move started before, so a glide that was not stopped would have pulled the holder away by
    // then.
    for (float wait : {0.f, 4.f}) {
      Run(wait);
      std::string what = std::string(c.name) + ", " + std::to_string(wait) + " s on";
      EXPECT_EQ(holder->parent(), &player->transform()) << what;
      ExpectAt(holder->localPosition(), {0, 0, 0}, what + ": holder");
      ExpectTurned(holder->localRotation(), {0, 0, 0}, what + ": holder");
      ExpectAt(camera->localPosition(), rig->mainCamStat.pos, what + ": camera");
      ExpectTurned(camera->localRotation(), rig->mainCamStat.rot, what + ": camera");
    }
  }
}

TEST_F(Rig, CloseUpsGlideInOneSecond) {
  SceneObject* desk = rt.CreateObject("Desk");
  desk->transform().SetEulerAngles({0, 90, 0});
  model->transform().SetLocalEulerAngles({0, 30, 0});
  // One move with the pose it must end in. The holder's turn is checked in world space, the
  // camera's pose relative to the holder.
  struct Case {
    const char* name;
    std::function<void()> move;
    Vector3 holderTurn;  // world
    CameraPos camera;
    bool clearsJoystick;
  };
  const Case cases[] = {
      // The figure's world turn: the player's 40 and its own 30, then half a turn to face it.
      {"cabin, facing the figure", [&] { rig->SetCamCabin(); }, {0, 250, 0}, rig->mainCamCabinStat, true},
      {"hair salon", [&] { rig->SetCamHairSalon(desk->transform()); }, {0, 90, 0}, rig->mainCamSalonStat, true},
      {"skin salon", [&] { rig->SetCamSkinSalon(desk->transform()); }, {0, 90, 0}, rig->mainCamSkinSalonStat,
       true},
      {"back to shopping", [&] { rig->SetCamGameplayBack(); }, {0, 0, 0}, rig->mainCamStat, false},
  };
  for (const Case& c : cases) {
    // Puts the rig back to the shopping view, so the cases do not depend on their order.
    rig->SetCamMainPos();
    // The holder hangs on the player and turns along to 40, so each expected world turn (250, 90
    // or 0) is a real change.
    player->transform().SetEulerAngles({0, 40, 0});  // the player walked and turned meanwhile
    joystick->input = {0.2f, 0.9f};
    Vector3 from = camera->localPosition();
    c.move();
    // Checked before any frame: the input is cleared as the move starts, not when it ends. Going
    // back to shopping keeps it, so the player can walk on at once.
    EXPECT_EQ(joystick->input == Vector2(0, 0), c.clearsJoystick) << c.name;
    Run(0.5f);
    float done = glm::length(camera->localPosition() - from), left = glm::length(c.camera.pos - camera->localPosition());
    // Back to shopping starts at its own target, as the reset above already put the camera there,
    // so there is no halfway point to test.
    if (c.camera.pos != from) {
      EXPECT_GT(done, 0.05f) << c.name << ": under way";
      EXPECT_GT(left, 0.05f) << c.name << ": not there yet";
    }
    // 1.05 s in total, just past the one-second glide.
    Run(0.55f);
    ExpectAt(camera->localPosition(), c.camera.pos, c.name);
    ExpectTurned(camera->localRotation(), c.camera.rot, c.name);
    ExpectTurned(holder->rotation(), c.holderTurn, std::string(c.name) + ": holder");
    EXPECT_EQ(holder->parent(), &player->transform()) << c.name << ": the holder stays on the player";
  }
}

TEST_F(Rig, ClosingASalonTurnsTheHolderToTheWorldNotToWhereItWas) {
  SceneObject* desk = rt.CreateObject("Desk");
  desk->transform().SetEulerAngles({0, -120, 0});
  rig->SetCamMainPos();
  player->transform().SetEulerAngles({0, 40, 0});
  ExpectTurned(holder->rotation(), {0, 40, 0}, "before");
  rig->SetCamSkinSalon(desk->transform());
  Run(1.1f);
  rig->SetCamGameplayBack();
  Run(1.1f);
  // Zero rules out both the 40 the holder had before the salon and the -120 of the desk. The
  // player still stands at 40, so the holder's local turn is not zero here.
  ExpectTurned(holder->rotation(), {0, 0, 0}, "after");
}

TEST_F(Rig, TheStageMoveDetachesTheHolderGlidesAndThenLetsTheOpponentsWalk) {
  // Both passes share one rig, so the second also shows that the stage move can be started again
  // from its end state.
  for (bool clickable : {true, false}) {
    std::string what = clickable ? "skip clickable" : "skip not clickable";
    Runtime& r = rt;
    int asked = 0;
    // Counts how often the rig asks and supplies the answer of this pass.
    r.Extension<LevelCalls>().rateSkipClickable = [&] {
      ++asked;
      return clickable;
    };
    auto* enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    enemies->enemyList = {Handle<Enemy>()};  // an opponent gone: the signal steps over it
    enemies->curCandidate = 0;
    rig->SetCamMainPos();
    // Put out of place on purpose, so the check below proves that SetCamStage itself sets the
    // camera back.
    camera->SetLocalPosition({9, 9, 9});
    joystick->input = {1, 0};
    // Created anew in each pass, so the message found must belong to this call.
    TestLogSink log;
    rig->SetCamStage();
    EXPECT_TRUE(log.Contains("msg_camera_controller")) << what;
    EXPECT_EQ(joystick->input, Vector2(0, 0)) << what;
    ExpectAt(camera->localPosition(), rig->mainCamStat.pos, what + ": camera at once");
    EXPECT_EQ(holder->parent(), nullptr) << what;
    ExpectAt(holder->position(), rig->preStageCamHolderStat.pos, what + ": holder at once");
    ExpectTurned(holder->rotation(), rig->preStageCamHolderStat.rot, what + ": holder at once");
    Run(0.45f);
    ExpectAt(holder->position(), rig->preStageCamHolderStat.pos, what + ": waits half a second");
    // 3.25 s in total, still before the end of the turn; the 0.4 s that follow bring it to 3.65 s,
    // past the end. The question must fall between the two.
    Run(2.8f);
    EXPECT_EQ(asked, 0) << what << ": asked before the turn ended";
    EXPECT_EQ(enemies->curCandidate, 0) << what;
    Run(0.4f);
    ExpectAt(holder->position(), rig->stageCamHolderStat.pos, what + ": holder");
    ExpectTurned(holder->rotation(), rig->stageCamHolderStat.rot, what + ": holder");
    EXPECT_EQ(asked, 1) << what;
    // The single entry is an empty handle, so stepping over it shows as curCandidate going from 0
    // to 1. Without a clickable skip no signal is sent and it stays 0.
    EXPECT_EQ(enemies->curCandidate, clickable ? 1 : 0) << what << ": the perform signal";
    rt.Destroy(enemies->gameObject());
    rt.Frame(kFrame);
  }
}

TEST_F(Rig, TheCeremonyJumpsToItsStartGlidesAndThenCalls) {
  // A counter instead of a flag, so that a second call would show.
  int called = 0;
  rig->SetCamMainPos();
  rig->SetCamCeremony([&] { ++called; });
  EXPECT_EQ(holder->parent(), nullptr);
  ExpectAt(holder->position(), rig->preCeremonyCamHolderStat.pos, "holder at once");
  ExpectAt(camera->localPosition(), rig->preCeremonyMainCamStat.pos, "camera at once");
  ExpectTurned(camera->localRotation(), rig->preCeremonyMainCamStat.rot, "camera at once");
  // A quarter of the way (0.5 s wait, then 0.5 of 2 s): the holder eases in and out (cubic), the
  // camera goes evenly.
  Run(1.0f);
  // Share of a straight path already covered: 0 at from, 1 at to.
  auto fraction = [](const Vector3& from, const Vector3& to, const Vector3& at) {
    return glm::length(at - from) / glm::length(to - from);
  };
  // Cubic easing gives 4 * 0.25^3 = 0.0625, so the holder has moved 0.5 of its 8 units, while the
  // even camera has done 0.25 of its way. The tolerance of 0.02 absorbs a frame or two (each is
  // 1/120 of the glide) and still keeps the two curves apart.
  EXPECT_NEAR(fraction(rig->preCeremonyCamHolderStat.pos, rig->ceremonyCamHolderStat.pos, holder->position()),
              4 * 0.25f * 0.25f * 0.25f, 0.02f);
  EXPECT_NEAR(fraction(rig->preCeremonyMainCamStat.pos, rig->ceremonyMainCamStat.pos, camera->localPosition()),
              0.25f, 0.02f);
  // 2.4 s in total, just short of the 0.5 s wait plus the 2 s glide; the next step reaches 2.6 s.
  Run(1.4f);
  EXPECT_EQ(called, 0);
  Run(0.2f);
  EXPECT_EQ(called, 1);
  ExpectAt(holder->position(), rig->ceremonyCamHolderStat.pos, "holder");
  ExpectAt(camera->localPosition(), rig->ceremonyMainCamStat.pos, "camera");
  ExpectTurned(camera->localRotation(), rig->ceremonyMainCamStat.rot, "camera");
  // Another second, to show that the callback does not fire again.
  Run(1);
  EXPECT_EQ(called, 1);
}

TEST_F(Rig, TheViewRayFindsTheWallBehindThePlayerWithinSixUnits) {
  struct Case {
    const char* name;
    Vector3 wallAt;  // relative to the player, who faces +z
    int layer;
    float playerTurn;  // about the vertical
    bool hits;
  };
  // The wall is 2 high and 0.2 deep. At 5.5 behind, its near face is 5.4 away, within reach; at 7
  // it is 6.9 away, out of reach. Centred at -0.8 its top is at 0.2, and the ray passes above it.
  const Case cases[] = {
      {"wall right behind", {0, 0.5f, -2}, 6, 0, true},
      {"wall 5.5 behind", {0, 0.5f, -5.5f}, 6, 0, true},
      {"no wall within 6", {0, 0.5f, -7}, 6, 0, false},
      {"wall in front", {0, 0.5f, 3}, 6, 0, false},
      {"another layer", {0, 0.5f, -2}, 8, 0, false},
      {"below the raised ray", {0, -0.8f, -2}, 6, 0, false},
      {"turned round, the wall is behind again", {0, 0.5f, 3}, 6, 180, true},
  };
  const Vector3 playerAt = player->transform().position();
  for (const Case& c : cases) {
    // At 180 the player looks along -z, which puts a wall at +3 behind the back.
    player->transform().SetEulerAngles({0, c.playerTurn, 0});
    SceneObject* wall = rt.CreateObject("Wall");
    wall->layer = c.layer;
    wall->transform().SetPosition(playerAt + c.wallAt);
    wall->AddComponent<BoxCollider>(Vector3(4, 2, 0.2f));
    rt.Frame(kFrame);
    rt.Frame(kFrame);
    EXPECT_EQ(rig->HitTransform(), c.hits ? &wall->transform() : nullptr) << c.name;
    rt.Destroy(wall);
    rt.Frame(kFrame);
    // With the wall gone the result must return to null, so no hit is carried into the next case.
    EXPECT_EQ(rig->HitTransform(), nullptr) << c.name << ": wall gone";
  }
}

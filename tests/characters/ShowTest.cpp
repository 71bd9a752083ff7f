/*
 * Plays whole catwalk shows on a simulated runtime, frame by frame, and checks who walks, in what
 * order and where each figure ends up. The fixture builds a walkable floor, the managers, two
 * screens and a player; the tests add opponents, send PerformSignal and step frames until the
 * curtain screen opens, which ends the show. What the walks ask of the rating screen arrives
 * through LevelCalls callbacks that append to `calls`. Warnings caught by the log sink tell of
 * messages shown and of targets not reached.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "characters/Enemy.h"
#include "characters/EnemyManager.h"
#include "characters/PlayerController.h"
#include "characters/RunwayWalk.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "screens/framework/UICanvas.h"
#include "screens/framework/UIManager.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

using namespace engine;

namespace {
// Each rt.Frame call gets this step, so a limit in seconds becomes a frame count: 10 s is about
// 600 frames.
constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kStart{0, 0, -4}, kPoint{0, 0, 0}, kEnd{0, 0, 4};

// The stage with its runway, the managers, the rating and curtain screens, and
// figures of empty holders. What the walks ask of the rating screen is written
// down in `calls`.
struct Show : testing::Test {
  Runtime rt{11};
  TestLogSink log;
  MapManager* map = nullptr;
  EnemyManager* enemies = nullptr;
  UIManager* ui = nullptr;
  UICanvas* rateScreen = nullptr;
  UICanvas* curtain = nullptr;
  PlayerController* player = nullptr;
  std::vector<std::string> calls;
  // Read when the walk asks for it, not when the callback is set, so a test can change it between
  // two walks.
  std::string chosen;
  // Game time of the latest lockAnimChoices call. A test sets it back to -1 and waits for a value
  // of 0 or more.
  float lockedAt = -1;

  // Kept so that a test can reshape the floor and build the navigation again.
  NavMeshSource* floor = nullptr;

  void SetUp() override {
    SceneObject* runway = rt.CreateObject("runway");
    // Half of the 0.2 m thickness is 0.1 m, so the top lies at y = 0, the height of kStart, kPoint
    // and kEnd.
    runway->transform().SetLocalPosition({0, -0.1f, 0});
    floor = runway->AddComponent<NavMeshSource>();
    floor->size = {6, 0.2f, 10};
    ASSERT_TRUE(rt.Extension<NavigationWorld>().Build());

    map = rt.CreateObject("MapManager")->AddComponent<MapManager>();
    map->startCatwalkPos = kStart;
    map->performPos = kPoint;
    map->endCatwalkPos = kEnd;
    enemies = rt.CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    ui = rt.CreateObject("UIManager")->AddComponent<UIManager>();
    rateScreen = rt.CreateObject("CanvasRatePerformance")->AddComponent<UICanvas>();
    curtain = rt.CreateObject("CanvasCurtain")->AddComponent<UICanvas>();
    ui->Register(CanvasID::CanvasRatePerformance, rateScreen);
    ui->Register(CanvasID::CanvasCurtain, curtain);
    // The show starts with the rating screen open; otherwise finding it closed at the end would
    // prove nothing.
    rateScreen->OnOpen();

    LevelCalls& level = rt.Extension<LevelCalls>();
    level.showRateTable = [this](bool show) { calls.push_back(show ? "table on" : "table off"); };
    level.rateSetup = [this] { calls.push_back("setup"); };
    level.startPhotoFlash = [this](Component& walker) {
      calls.push_back("flash " + walker.gameObject()->name);
    };
    level.stopPhotoFlash = [this] { calls.push_back("flash stop"); };
    level.hideWhitePanel = [this] { calls.push_back("white off"); };
    level.chosenAnim = [this] { return chosen; };
    level.lockAnimChoices = [this] {
      calls.push_back("lock");
      lockedAt = Now();
    };

    // The player waits 1 m to the side of the start, still on the floor, which reaches from x = -3
    // to x = 3.
    SceneObject* p = Figure("Player", Vector3(1, 0, -4));
    player = p->AddComponent<PlayerController>();
    player->agent = Handle<NavMeshAgent>(p->GetComponent<NavMeshAgent>());
    player->trans = Handle<SceneObject>(p);
    player->advancedDress = Handle<SceneObject>(rt.CreateObject("dress", &p->transform()));
    player->isPerforming = true;
  }
  SceneObject* Figure(const std::string& name, Vector3 at) {
    SceneObject* o = rt.CreateObject(name);
    o->transform().SetPosition(at);
    o->AddComponent<NavMeshAgent>()->speed = 4;
    return o;
  }
  // The order of these calls is the order in enemyList and so the order of the turns. All
  // opponents begin on the same spot, and their agents push one another apart once frames run.
  Enemy* AddOpponent(const std::string& name) {
    SceneObject* o = Figure(name, kStart);
    auto* e = o->AddComponent<Enemy>();
    e->agent = Handle<NavMeshAgent>(o->GetComponent<NavMeshAgent>());
    e->candidateName = name;
    e->advancedDress = Handle<SceneObject>(rt.CreateObject("dress", &o->transform()));
    enemies->enemyList.emplace_back(e);
    return e;
  }
  float Now() const { return static_cast<float>(rt.time.time); }
  // Asks before each frame and once more at the end: a condition that already holds costs no
  // frame, and one met in the last frame still counts.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) rt.Frame(kFrame);
    return done();
  }
  // The fixture registers no message popup, so each try to announce the next walker leaves this
  // warning, and counting the warnings counts the announcements.
  int Messages() const { return log.Count(LogLevel::Warning, "no message popup for msg_next_up"); }
  // Gives the walkers' names in the order their flashes started: "flash Ann" yields "Ann". The
  // stop entry shares the prefix and has to be left out by name.
  std::vector<std::string> Flashes() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("flash ", 0) == 0 && c != "flash stop") out.push_back(c.substr(6));
    return out;
  }
  static float Scale(const Component& c) { return c.transform().localScale().x; }
  static float From(const Component& c, Vector3 p) { return glm::distance(c.transform().position(), p); }
};
}  // namespace

TEST_F(Show, OpponentsWalkInListOrderThenThePlayerThenTheCurtainOpens) {
  Enemy* a = AddOpponent("Ann");
  Enemy* b = AddOpponent("Bea");
  Enemy* c = AddOpponent("Cy");
  // The test sends this one signal only. The later turns and the curtain must follow by themselves
  // while frames run.
  enemies->PerformSignal();
  // The counter already points past the opponent now walking: 1 while the first one, at index 0,
  // has its turn.
  EXPECT_EQ(enemies->curCandidate, 1);
  EXPECT_EQ(a->curState, EnemyState::Performance);
  EXPECT_EQ(Scale(*a), 1.5f);
  EXPECT_TRUE(a->catwalkRou.IsRunning());
  // The handle stays empty until the opponent's own turn starts a task.
  EXPECT_FALSE(b->catwalkRou);
  ASSERT_TRUE(RunUntil([&] { return curtain->isOpen(); }, 120));
  EXPECT_EQ(Flashes(), (std::vector<std::string>{"Ann", "Bea", "Cy", "Player"}));
  // Three for four walkers: the player's walk is not announced.
  EXPECT_EQ(Messages(), 3);
  EXPECT_FALSE(rateScreen->isOpen());
  for (Enemy* e : {a, b, c}) {
    SCOPED_TRACE(e->candidateName);
    EXPECT_EQ(Scale(*e), 1.f);
    // At the end, or beside those who stand there.
    EXPECT_LT(From(*e, kEnd), RunwayWalk::kCrowdedReach);
    EXPECT_TRUE(e->catwalkRou.IsDone());  // kept, not cleared
  }
  EXPECT_EQ(Scale(*player), 1.f);
  EXPECT_LT(From(*player, kEnd), RunwayWalk::kCrowdedReach);
  EXPECT_EQ(log.Count(LogLevel::Warning, "did not reach"), 0);
  // Each opponent's table shows with its flashes and is reset for its vote.
  int tables = 0, setups = 0;
  for (const std::string& s : calls) {
    tables += s == "table on";
    setups += s == "setup";
  }
  // Four figures walked but only three tables showed, since the player gets no vote table.
  EXPECT_EQ(tables, 3);
  EXPECT_EQ(setups, 3);
}

TEST_F(Show, WithNoOpponentsTheFirstSignalStartsThePlayersWalk) {
  // With an empty list there is no opponent to call, so the first signal goes straight to the
  // player.
  enemies->PerformSignal();
  EXPECT_EQ(Scale(*player), 1.5f);
  EXPECT_EQ(Messages(), 0);
  ASSERT_TRUE(RunUntil([&] { return curtain->isOpen(); }, 30));
  EXPECT_EQ(Flashes(), (std::vector<std::string>{"Player"}));
  // The player's walk shows no vote table.
  for (const std::string& s : calls) EXPECT_NE(s, "table on");
}

TEST_F(Show, SkippingDuringTheSecondWalkEndsTheOpponentsWalksAndStartsThePlayers) {
  Enemy* a = AddOpponent("Ann");
  Enemy* b = AddOpponent("Bea");
  Enemy* c = AddOpponent("Cy");
  enemies->PerformSignal();
  // At this moment the three opponents are in three different states: Ann has finished, Bea is
  // more than 1 m into her walk, and Cy has not had a turn.
  ASSERT_TRUE(RunUntil([&] { return b->catwalkRou.IsRunning() && From(*b, kStart) > 1; }, 60));
  ASSERT_EQ(Messages(), 2);
  // Drops what Ann's and Bea's walks wrote, so the checks below see only what happens from the
  // skip on.
  calls.clear();
  // What the rating screen's skip button does.
  enemies->SkipAllCatwalk();
  // The skip must come first: it ends the running walk and uses up the opponents' turns, so this
  // signal finds nobody left in the list and starts the player. The counter then stands at 3, the
  // size of the list.
  enemies->PerformSignal();
  EXPECT_EQ(enemies->curCandidate, 3);
  // Ann walked there herself and may stop anywhere within the reach, while Bea is placed on the
  // spot and gets a much tighter limit.
  EXPECT_LT(From(*a, kEnd), RunwayWalk::kReach + 0.05f);
  EXPECT_LT(From(*b, kEnd), 0.05f);  // put there
  EXPECT_LT(From(*c, kStart),
            1.f);  // never walked: stays by the start, where the others pushed it
  EXPECT_GT(From(*c, kEnd), 3.f);
  for (Enemy* e : {a, b, c}) EXPECT_EQ(Scale(*e), 1.f);
  EXPECT_TRUE(b->catwalkRou.IsDone());
  EXPECT_EQ(Scale(*player), 1.5f);
  ASSERT_TRUE(RunUntil([&] { return curtain->isOpen(); }, 60));
  EXPECT_EQ(Messages(), 2);  // nothing for the opponent that never walked
  EXPECT_EQ(Flashes(), (std::vector<std::string>{"Player"}));
  // The skipped walk's own later steps were dropped with it.
  for (const std::string& s : calls) EXPECT_NE(s, "table off");
  // Looser than the 0.05 right after the skip, because the player has since walked to the same end
  // and agents push one another.
  EXPECT_LT(From(*b, kEnd), 0.3f);
}

TEST_F(Show, ThePlayerHoldsAPickedPoseFourSecondsAndStandsOneWithout) {
  struct Case {
    const char* name;
    std::string pose;
    float hold;
  } cases[] = {{"a picked pose", "Dance2", 4.f}, {"nothing picked", "", 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one fixture, so everything the first one changed is put back. A curtain
    // still open from the first case would end the last wait of the second at once.
    curtain->OnClose();
    rateScreen->OnOpen();
    PlaceFigure(player->agent.get(), *player->gameObject(), kStart);
    chosen = c.pose;
    lockedAt = -1;
    // The list is empty, so from 0 the signal starts the player's walk again.
    enemies->curCandidate = 0;
    enemies->PerformSignal();
    ASSERT_TRUE(RunUntil([&] { return lockedAt >= 0; }, 10));
    // The player stops somewhere within the reach of the point, so only a distance clearly beyond
    // it shows that the walk has gone on.
    ASSERT_TRUE(RunUntil([&] { return From(*player, kPoint) > RunwayWalk::kReach + 0.1f; }, 10));
    float away = Now() - lockedAt;
    // The hold, then the few frames it takes to walk off the point.
    EXPECT_GE(away, c.hold);
    // Half a second is 30 frames: after a 4 s pose the player must be off the point between 4 and
    // 4.5 s after the lock.
    EXPECT_LT(away, c.hold + 0.5f);
    ASSERT_TRUE(RunUntil([&] { return curtain->isOpen(); }, 10));
  }
}

TEST_F(Show, AnOpponentSwitchedOffPassesItsTurn) {
  AddOpponent("Ann");
  Enemy* b = AddOpponent("Bea");
  AddOpponent("Cy");
  b->gameObject()->SetActive(false);
  enemies->PerformSignal();
  ASSERT_TRUE(RunUntil([&] { return curtain->isOpen(); }, 90));
  EXPECT_EQ(Flashes(), (std::vector<std::string>{"Ann", "Cy", "Player"}));
  // Ann and Cy are announced; the turn that is passed over makes no message.
  EXPECT_EQ(Messages(), 2);
  // Bea is second in the list, index 1 counted from 0.
  EXPECT_EQ(log.Count(LogLevel::Warning, "opponent 1 cannot walk"), 1);
}

// A way onto the stage as narrow as one figure: the ones waiting there would stand in the walker's way.
TEST_F(Show, TheOnesWaitingTheirTurnDoNotHoldTheWalkerBack) {
  // The floor now covers z = -1 to 5. The way on, 0.9 m wide, covers z = -5.1 to -0.9, so the two
  // overlap by 0.1 m and join into one walkable area, with the start at z = -4 on the narrow part.
  floor->size = {6, 0.2f, 6};
  floor->transform().SetLocalPosition({0, -0.1f, 2});
  SceneObject* way = rt.CreateObject("way on");
  way->transform().SetLocalPosition({0, -0.1f, -3});
  way->AddComponent<NavMeshSource>()->size = {0.9f, 0.2f, 4.2f};
  // SetUp built the navigation for the old floor, so it has to be built again before anyone walks
  // on the new one.
  ASSERT_TRUE(rt.Extension<NavigationWorld>().Build());
  std::vector<Enemy*> all;
  for (const char* name : {"Ann", "Bea", "Cy", "Dee"}) all.push_back(AddOpponent(name));
  // The player's usual place at x = 1 is off the narrow way, which ends at x = 0.45.
  PlaceFigure(player->agent.get(), *player->gameObject(), kStart);
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);  // they push one another into a queue along the runway
  enemies->PerformSignal();
  ASSERT_TRUE(RunUntil([&] { return curtain->isOpen(); }, 150));
  EXPECT_EQ(Flashes(), (std::vector<std::string>{"Ann", "Bea", "Cy", "Dee", "Player"}));
  // A walker blocked by the queue would run into the time bound, be put at its target and leave
  // this warning. The show would still finish, so the flashes alone would not reveal it.
  EXPECT_EQ(log.Count(LogLevel::Warning, "did not reach"), 0);
  // Prints the text of each such warning, which the count above does not show.
  for (const LogLine& line : log.Lines())
    if (line.text.find("did not reach") != std::string::npos) ADD_FAILURE() << line.text;
}

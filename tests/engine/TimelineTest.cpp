/*
 * Plays timelines through a PlayableDirector in exact quarter-second frames and checks what the
 * tracks do to the objects and animators they target. The fixture runs one frame up front so that
 * the director has started, then each test fills the shared asset, calls Play and reads the
 * director's time, its state and the targets after a chosen number of steps. Light begins active
 * and curtain inactive, so tests can tell a state set by a track from one put back by Stop. The
 * stopped callback feeds a counter, which shows when playback ended and that it was reported once.
 * Two tests build their own Runtime, because update order and template copies need a different
 * setup.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Timeline.h"

using namespace engine;

namespace {

constexpr float kStep = 0.25f;  // exact in binary, so times land on interval edges

struct TimelineFixture : testing::Test {
  // Declared first because the initializers of the members below create their objects through it,
  // and members are initialized in declaration order.
  Runtime rt{1};
  SceneObject* stage = rt.CreateObject("stage");
  PlayableDirector* director = stage->AddComponent<PlayableDirector>();
  SceneObject* light = rt.CreateObject("light");  // starts active
  SceneObject* curtain = rt.CreateObject("curtain");
  std::shared_ptr<TimelineAsset> asset = std::make_shared<TimelineAsset>();
  int stoppedCalls = 0;

  TimelineFixture() {
    curtain->SetActive(false);  // starts inactive
    director->playableAsset = asset;
    director->stopped = [this](PlayableDirector&) { ++stoppedCalls; };
    // The asset is assigned before this frame, yet nothing plays: playback begins when a test
    // calls Play.
    rt.Frame(kStep);  // the director has started
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }
  // Builds an animator with three states, each a two-second clip that holds the child "Arm" at one
  // constant angle. The clip length matters to callers: 0.25 s into a clip is a normalized time of
  // 0.125. Idle is added first, and it is the state the animator is in before any track clip has
  // begun.
  Animator* MakeDancer() {
    SceneObject* dancer = rt.CreateObject("dancer");
    rt.CreateObject("Arm", &dancer->transform());
    auto ctrl = std::make_shared<AnimatorController>();
    for (auto [name, z] : {std::pair{"Idle", 0.0f}, std::pair{"Dancing", 60.0f}, std::pair{"Bow", -30.0f}}) {
      auto clip = std::make_shared<AnimationClip>(name, 2.0f);
      clip->AddRotation("Arm", 0, {0, 0, z}).AddRotation("Arm", 2, {0, 0, z});
      ctrl->AddState(name, clip);
    }
    auto* a = dancer->AddComponent<Animator>();
    a->controller = ctrl;
    return a;
  }
};

}  // namespace

TEST_F(TimelineFixture, ActivationIntervalsSwitchTheTargetAtTheirEdges) {
  asset->duration = 5;
  // Intervals include their start and exclude their end, so the target is on at 1.0 and 3.0 and
  // already off at 2.0 and 4.0.
  asset->activationTracks.push_back({light, {{1, 2}, {3, 4}}});
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_FALSE(light->activeSelf());  // applied at once: outside every interval
  const std::vector<std::pair<double, bool>> expected{{0.25, false}, {0.75, false}, {1.0, true}, {1.75, true},
                                                      {2.0, false},  {2.75, false}, {3.0, true}, {3.75, true},
                                                      {4.0, false},  {4.75, false}};
  // Steps forward to each sampled time in turn. The small tolerance keeps a rounding difference
  // from causing one frame too many, and the duration of 5 lies beyond the last sample at 4.75, so
  // the end of the timeline is not reached while waiting.
  for (auto [t, active] : expected) {
    while (director->time() < t - 1e-9) rt.Frame(kStep);
    SCOPED_TRACE(testing::Message() << "t=" << t);
    EXPECT_DOUBLE_EQ(director->time(), t);
    EXPECT_EQ(light->activeSelf(), active);
  }
}

TEST_F(TimelineFixture, PauseHoldsAndResumeGoesOn) {
  asset->duration = 5;
  asset->activationTracks.push_back({light, {{1, 2}}});
  director->Play();
  Steps(6);  // 1.5
  ASSERT_TRUE(light->activeSelf());
  director->Pause();
  // Two seconds of frames, enough to carry 1.5 past the interval's end at 2 if the pause did not
  // hold the time.
  Steps(8);
  EXPECT_EQ(director->state(), PlayState::Paused);
  EXPECT_DOUBLE_EQ(director->time(), 1.5);
  EXPECT_TRUE(light->activeSelf());
  director->Resume();
  EXPECT_EQ(director->state(), PlayState::Playing);
  // Continues from 1.5, not from where the paused frames would have led, and lands exactly on the
  // excluded end of the interval.
  Steps(2);
  EXPECT_DOUBLE_EQ(director->time(), 2.0);
  EXPECT_FALSE(light->activeSelf());
  EXPECT_EQ(stoppedCalls, 0);
}

TEST_F(TimelineFixture, StopRestoresWhatItSwitched) {
  asset->duration = 5;
  asset->activationTracks.push_back({light, {{1, 2}}});
  asset->activationTracks.push_back({curtain, {{0, 3}}});
  // Play flips both targets at once: time 0 is outside the light's interval but inside the
  // curtain's. Each therefore has a different state to be restored to.
  director->Play();
  EXPECT_FALSE(light->activeSelf());
  EXPECT_TRUE(curtain->activeSelf());
  Steps(5);
  EXPECT_TRUE(light->activeSelf());
  director->Stop();
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(director->time(), 0);
  // The light was already on at 1.25, so the curtain is the telling check here: its interval still
  // had it on, and only the restore turns it off.
  EXPECT_TRUE(light->activeSelf());
  EXPECT_FALSE(curtain->activeSelf());
  EXPECT_EQ(stoppedCalls, 1);
  // Stopping a stopped director does not raise the callback again.
  director->Stop();
  EXPECT_EQ(stoppedCalls, 1);
  Steps(8);  // stopped: nothing is switched any more
  EXPECT_TRUE(light->activeSelf());
  EXPECT_FALSE(curtain->activeSelf());
}

TEST_F(TimelineFixture, TheEndHoldsLoopsOrStops) {
  struct Case {
    DirectorWrapMode mode;
    int steps;  // of 0.25 s after Play
    double time;
    PlayState state;
    bool lightActive;
    int stoppedCalls;
  };
  // Hold clamps 3.0 s to the duration of 2 and keeps playing, with the light still on although the
  // interval ends there. Loop wraps: 10 steps give 2.5 - 2 = 0.5, outside the interval, and 13
  // steps give 3.25 - 2 = 1.25, inside it. None stops on reaching 2.0, which resets the time to 0,
  // restores the light and raises the callback once.
  for (Case c : {Case{DirectorWrapMode::Hold, 12, 2.0, PlayState::Playing, true, 0},
                 Case{DirectorWrapMode::Loop, 10, 0.5, PlayState::Playing, false, 0},
                 Case{DirectorWrapMode::Loop, 13, 1.25, PlayState::Playing, true, 0},
                 Case{DirectorWrapMode::None, 8, 0.0, PlayState::Stopped, true, 1}}) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", " << c.steps << " steps");
    light->SetActive(true);
    // Reset on each pass because the Stop that ends a Hold or Loop pass also raises the callback.
    stoppedCalls = 0;
    asset->duration = 2;
    asset->activationTracks = {{light, {{1, 2}}}};
    director->extrapolationMode = c.mode;
    director->Play();
    Steps(c.steps);
    EXPECT_DOUBLE_EQ(director->time(), c.time);
    EXPECT_EQ(director->state(), c.state);
    EXPECT_EQ(light->activeSelf(), c.lightActive);
    EXPECT_EQ(stoppedCalls, c.stoppedCalls);
    director->Stop();
  }
}

TEST_F(TimelineFixture, PlayWhilePlayingRestartsFromTheStart) {
  asset->duration = 5;
  asset->activationTracks.push_back({light, {{1, 2}}});
  director->Play();
  Steps(5);
  ASSERT_TRUE(light->activeSelf());
  director->Play();
  EXPECT_DOUBLE_EQ(director->time(), 0);
  EXPECT_FALSE(light->activeSelf());
  // Restarting is not reported as a stop, even though the first run was cut short at 1.25.
  EXPECT_EQ(stoppedCalls, 0);
  director->Stop();
  EXPECT_TRUE(light->activeSelf());  // the state from before the first Play
}

TEST_F(TimelineFixture, TimeScaleHoldsGameTimeButNotUnscaledTime) {
  asset->duration = 5;
  for (DirectorUpdateMode mode : {DirectorUpdateMode::GameTime, DirectorUpdateMode::UnscaledGameTime}) {
    bool unscaled = mode == DirectorUpdateMode::UnscaledGameTime;
    SCOPED_TRACE(unscaled ? "unscaled" : "game time");
    rt.time.timeScale = 0;
    director->timeUpdateMode = mode;
    // The second pass calls this while the director is still playing from the first, so it relies
    // on Play restarting from 0.
    director->Play();
    Steps(4);
    EXPECT_DOUBLE_EQ(director->time(), unscaled ? 1.0 : 0.0);
  }
}

TEST_F(TimelineFixture, AnimationTrackFadesIntoItsClipsAsTheyStart) {
  Animator* dancer = MakeDancer();
  asset->duration = 6;
  asset->animationTracks.push_back({dancer, {{"Bow", 2, 0}, {"Dancing", 1, 0.5f}}});  // any order
  director->Play();
  EXPECT_TRUE(dancer->IsInState("Idle"));  // before its first clip the animator is left alone
  Steps(4);
  EXPECT_TRUE(dancer->IsInState("Dancing"));
  EXPECT_TRUE(dancer->IsInTransition());
  // Reaches 2.0, where Bow starts. Its fade length is 0, so the animator is in the new state at
  // once with no transition.
  Steps(4);
  EXPECT_TRUE(dancer->IsInState("Bow"));
  EXPECT_FALSE(dancer->IsInTransition());

  director->SetTime(1.25);  // a jump plays the clip under the new time at its offset
  EXPECT_TRUE(dancer->IsInState("Dancing"));
  EXPECT_FALSE(dancer->IsInTransition());
  // The new time is 0.25 s after Dancing began, and 0.25 / 2 = 0.125 of its clip. The jump skips
  // the fade, although 0.25 s is still within its 0.5 s.
  EXPECT_FLOAT_EQ(dancer->normalizedTime(), 0.125f);

  // Pausing the timeline pauses the animators it drives.
  rt.Frame(kStep);
  director->Pause();
  float at = dancer->normalizedTime();
  Steps(4);
  EXPECT_FLOAT_EQ(dancer->normalizedTime(), at);
  director->Resume();
  Steps(1);
  EXPECT_GT(dancer->normalizedTime(), at);
  // The animator's speed is back at its normal value after Resume.
  EXPECT_FLOAT_EQ(dancer->speed, 1);
}

TEST_F(TimelineFixture, LoopingFadesTheClipsInAgain) {
  Animator* dancer = MakeDancer();
  asset->duration = 2;
  asset->animationTracks.push_back({dancer, {{"Dancing", 0, 0.25f}}});  // one clip: it restarts each loop
  director->extrapolationMode = DirectorWrapMode::Loop;
  director->Play();
  // At 1.5 s the quarter-second fade is long over, so a transition seen after the wrap must be a
  // new one.
  Steps(6);
  ASSERT_TRUE(dancer->IsInState("Dancing"));
  ASSERT_FALSE(dancer->IsInTransition());
  Steps(2);  // wraps to 0
  EXPECT_TRUE(dancer->IsInState("Dancing"));
  EXPECT_TRUE(dancer->IsInTransition());
  EXPECT_FLOAT_EQ(dancer->normalizedTime(), 0);
}

TEST(PlayableDirectorTiming, PlayFromAnEarlierUpdateShowsTimeZeroThatFrame) {
  struct Cue : Component {
    PlayableDirector* director = nullptr;
    void Update() override {
      // The guard lets only the first frame call Play; without it every frame would restart the
      // timeline and the time would stay at 0.
      if (director->state() == PlayState::Stopped) director->Play();
    }
  };
  Runtime rt(1);
  auto* cue = rt.CreateObject("cue")->AddComponent<Cue>();
  auto* director = rt.CreateObject("director")->AddComponent<PlayableDirector>();  // updated after the cue
  director->playableAsset = std::make_shared<TimelineAsset>();
  director->playableAsset->duration = 10;
  cue->director = director;
  rt.Frame(0.25f);
  // The director updates later in the same frame, yet does not add that frame's 0.25 s, so time 0
  // is shown for one whole frame.
  EXPECT_DOUBLE_EQ(director->time(), 0);
  rt.Frame(0.25f);
  EXPECT_DOUBLE_EQ(director->time(), 0.25);
}

TEST_F(TimelineFixture, MisuseAndVanishedTargetsAreHarmless) {
  TestLogSink log;
  director->playableAsset = nullptr;
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_EQ(log.Count(LogLevel::Warning, "without a playable asset"), 1);

  director->playableAsset = asset;
  asset->duration = 4;
  asset->activationTracks.push_back({light, {{1, 2}}});
  asset->activationTracks.push_back({curtain, {{0, 4}}});
  director->Play();
  rt.Destroy(light);
  // Runs to 1.5, across the start of the destroyed light's interval, so the track has to be
  // applied with its target gone.
  Steps(6);
  EXPECT_TRUE(curtain->activeSelf());

  // Switching the director off stops it and puts things back.
  director->SetEnabled(false);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_FALSE(curtain->activeSelf());
  EXPECT_EQ(stoppedCalls, 1);
  director->Play();
  EXPECT_EQ(log.Count(LogLevel::Warning, "inactive or disabled"), 1);
  EXPECT_EQ(director->state(), PlayState::Stopped);

  // A director whose own track switches it off stops cleanly.
  director->SetEnabled(true);
  asset->activationTracks = {{stage, {{0, 1}}}};
  director->Play();
  // At 1.0 the interval ends and switches off the director's own object. That stops the director,
  // and the stop restores the stage to active.
  Steps(4);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_TRUE(stage->activeSelf());
  // One call from disabling the director and one from this stop; the refused Play calls added
  // none.
  EXPECT_EQ(stoppedCalls, 2);
}

TEST(PlayableDirectorCopy, PlayOnAwakeStartsEachCopy) {
  Runtime rt(1);
  SceneObject* target = rt.CreateObject("spot");
  auto asset = std::make_shared<TimelineAsset>();
  asset->activationTracks.push_back({target, {{1, 3}}});
  SceneObject* model = rt.CreateTemplate("show");
  auto* d = model->AddComponent<PlayableDirector>();
  d->playableAsset = asset;
  d->playOnAwake = true;
  d->extrapolationMode = DirectorWrapMode::Hold;
  auto* copy = rt.Instantiate(*model)->GetComponent<PlayableDirector>();
  EXPECT_EQ(copy->state(), PlayState::Playing);
  EXPECT_EQ(d->state(), PlayState::Stopped);  // templates never play
  EXPECT_DOUBLE_EQ(copy->duration(), 3.0);    // taken from the intervals
  EXPECT_FALSE(target->activeSelf());
  // Five seconds of frames, well past the derived duration of 3, so Hold has to clamp the time.
  for (int i = 0; i < 20; ++i) rt.Frame(kStep);
  EXPECT_DOUBLE_EQ(copy->time(), 3.0);
  EXPECT_TRUE(target->activeSelf());  // held at the end of an interval that reaches it
}

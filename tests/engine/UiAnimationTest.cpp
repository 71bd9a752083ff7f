/*
 * Drives the UI animation player by hand and compares the poses it writes with values worked out
 * from the curves' keys. The fixture builds a small curtain under a canvas, gives it a player with
 * three short animations and logs the player's completion events as strings. A test starts or
 * queues an animation on a track, moves time on with Advance or with whole runtime frames, and
 * then reads positions, alpha, colour and the current track entry. The JSON tests need no scene:
 * they check what a description turns into, or the reason given for refusing it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAnimationPlayer.h"
#include "engine/ui/UiBuilder.h"

using namespace engine;
using namespace engine::ui;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The flag comes last here so that it can default to off, while the curve itself holds it before
// the keys; the braced list has to follow the curve's order, not this one.
UiCurve Curve(std::string path, UiProperty p, std::vector<UiKey> keys, bool stepped = false) {
  return {std::move(path), p, stepped, std::move(keys)};
}

// The curtain: "open" slides both halves out over one second and fades the left one; "wave" nods
// the right half for half a second.
std::shared_ptr<UiAnimationSet> CurtainAnimations() {
  auto set = std::make_shared<UiAnimationSet>();
  // Key values have four components whatever the property: a position uses the first two, alpha
  // and rotation just the first. The rest stay zero.
  set->Add({"open",
            {Curve("left", UiProperty::AnchoredPosition, {{0, {0, 0, 0, 0}}, {1, {-500, 0, 0, 0}}}),
             Curve("right", UiProperty::AnchoredPosition, {{0, {0, 0, 0, 0}}, {1, {500, 0, 0, 0}}}),
             Curve("left", UiProperty::Alpha, {{0, {1, 0, 0, 0}}, {1, {0, 0, 0, 0}}})}});
  // The rotation peaks at 10 degrees at 0.25 s, which a test hits exactly. The tassel's colour is
  // stepped, so it jumps at 0.5 s instead of blending.
  set->Add({"wave",
            {Curve("right", UiProperty::Rotation,
                   {{0, {0, 0, 0, 0}}, {0.25f, {10, 0, 0, 0}}, {0.5f, {0, 0, 0, 0}}}),
             Curve("right/tassel", UiProperty::Color, {{0, {1, 0, 0, 1}}, {0.5f, {0, 0, 1, 1}}}, true)}});
  // The empty path aims at the player's own object, so this one scales the whole curtain.
  set->Add({"blink", {Curve("", UiProperty::Scale, {{0, {1, 1, 0, 0}}, {0.5f, {2, 2, 0, 0}}})}});
  return set;
}

class UiAnimPlayer : public testing::Test {
 protected:
  // The object names must match the curve paths: "left" and "right" sit directly under the
  // player's object, and the tassel is a child of "right", as "right/tassel" requires. The left
  // half also gets a CanvasGroup, which is where its alpha curve lands.
  UiAnimPlayer() {
    RectTransform* root = CanvasRect(*CreateCanvas(rt, "Canvas"));
    curtain = CreateRect("sklAnim", *root, {.size = {1000, 1000}});
    left = CreateImage("left", *curtain, {.size = {500, 1000}});
    right = CreateImage("right", *curtain, {.size = {500, 1000}});
    tassel = CreateImage("tassel", *right->rectTransform());
    group = left->gameObject()->AddComponent<CanvasGroup>();
    player = curtain->gameObject()->AddComponent<UiAnimationPlayer>();
    player->animations = CurtainAnimations();
    // Each completion is kept as "track:name", for example "0:open", so one ElementsAre checks
    // track, name, order and count together.
    player->complete.AddListener(*player, [this](int track, const std::string& name) {
      completions.push_back(std::to_string(track) + ":" + name);
    });
  }
  Vector2 LeftPos() const { return left->rectTransform()->anchoredPosition(); }

  Runtime rt{1};
  RectTransform* curtain;
  Image *left, *right, *tassel;
  CanvasGroup* group;
  UiAnimationPlayer* player;
  std::vector<std::string> completions;
};

}  // namespace

TEST_F(UiAnimPlayer, AOneShotPosesItsElementsCompletesOnceAndHoldsTheLastFrame) {
  auto entry = player->SetAnimation(0, "open", false);
  ASSERT_NE(entry, nullptr);
  int entryDone = 0;
  // The entry's own callback is counted apart from the player's event, since both must fire, and
  // once each.
  entry->onComplete = [&] { ++entryDone; };
  player->Advance(0.25f);
  EXPECT_EQ(LeftPos(), Vector2(-125, 0));
  EXPECT_FLOAT_EQ(group->alpha, 0.75f);  // the group takes the alpha, not the image
  EXPECT_FLOAT_EQ(left->color.a, 1);
  EXPECT_FLOAT_EQ(right->rectTransform()->anchoredPosition().x, 125);
  // These steps bring the time to 0.75, 1.25 and 1.75 s. The second crosses the one-second end and
  // the third runs on beyond it, which would show a completion reported twice.
  player->Advance(0.5f);
  player->Advance(0.5f);
  player->Advance(0.5f);
  EXPECT_EQ(LeftPos(), Vector2(-500, 0));
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(entryDone, 1);
  EXPECT_THAT(completions, ElementsAre("0:open"));
  // A finished one-shot stays current on its track; that is how its last pose keeps being held.
  EXPECT_EQ(player->GetCurrent(0), entry);
  EXPECT_TRUE(entry->isComplete());
}

TEST_F(UiAnimPlayer, ALoopCompletesAtTheEndOfEveryLoop) {
  player->SetAnimation(0, "blink", true);
  for (int i = 0; i < 5; ++i) player->Advance(0.25f);  // 1.25 s of a 0.5 s loop
  EXPECT_THAT(completions, ElementsAre("0:blink", "0:blink"));
  // Loops end at 0.5 and 1.0 s, and the 0.25 s left over is halfway from scale 1 to 2, so 1.5.
  EXPECT_NEAR(curtain->transform().localScale().x, 1.5f, 1e-4f);
}

TEST_F(UiAnimPlayer, QueuedAnimationsFollowAfterTheirDelay) {
  player->SetAnimation(0, "open", false);
  // The delay counts from the end of "open": 1 s + 0.5 s puts the start of "wave" at 1.5 s.
  player->AddAnimation(0, "wave", false, 0.5f);
  player->Advance(1.25f);  // "open" done; "wave" waits until 1.5 s
  EXPECT_EQ(LeftPos(), Vector2(-500, 0));
  EXPECT_FLOAT_EQ(right->rectTransform()->anchoredPosition().x, 500);
  player->Advance(0.5f);  // 0.25 s into "wave"
  EXPECT_EQ(player->GetCurrent(0)->animation, "wave");
  // The total is now 1.75 s. An entry's time starts at its own beginning, and the part of the step
  // past 1.5 s is carried into it rather than lost.
  EXPECT_NEAR(player->GetCurrent(0)->trackTime, 0.25f, 1e-5f);
  EXPECT_NEAR(right->transform().localEulerAngles().z, 10, 1e-3f);
  EXPECT_EQ(tassel->color, (Color{1, 0, 0, 1}));  // stepped: holds until its next key
  // This takes "wave" to 0.75 s, past its end, so the last colour key is reached and the second
  // completion is logged.
  player->Advance(0.5f);
  EXPECT_EQ(tassel->color, (Color{0, 0, 1, 1}));
  EXPECT_THAT(completions, ElementsAre("0:open", "0:wave"));
}

TEST_F(UiAnimPlayer, LaterTracksWinAndTimeScaleAndFramesDriveTime) {
  player->SetAnimation(0, "open", false);
  // The set is copied before "hold" is added, then swapped in while track 0 is playing; "open"
  // must carry on across the swap.
  auto over = std::make_shared<UiAnimationSet>(*CurtainAnimations());
  // A single key gives a constant pose, easy to tell from anything "open" writes.
  over->Add({"hold", {Curve("left", UiProperty::AnchoredPosition, {{0, {7, 7, 0, 0}}})}});
  player->animations = over;
  player->SetAnimation(1, "hold", true);
  player->Advance(0.5f);
  EXPECT_EQ(LeftPos(), Vector2(7, 7));
  EXPECT_FLOAT_EQ(right->rectTransform()->anchoredPosition().x, 250);  // track 0 still runs
  // Without this, track 1 would go on overriding the left half and hide what track 0 does to it
  // below.
  player->ClearTrack(1);

  player->SetAnimation(0, "open", false);
  player->timeScale = 0.5f;
  // Four frames of 0.25 s at half speed make 0.5 s of "open", so the left half is at -250.
  for (int i = 0; i < 4; ++i) rt.Frame(0.25f);
  EXPECT_EQ(LeftPos(), Vector2(-250, 0));
  rt.time.timeScale = 0;  // scaled time stops the player...
  rt.Frame(0.25f);
  EXPECT_EQ(LeftPos(), Vector2(-250, 0));
  player->unscaledTime = true;  // ...unless it runs on real time
  // Real time ignores the runtime's scale but not the player's own: 0.25 s * 0.5 adds 0.125 s, and
  // 0.625 of -500 is -312.5.
  rt.Frame(0.25f);
  EXPECT_EQ(LeftPos(), Vector2(-312.5f, 0));
}

TEST_F(UiAnimPlayer, UnknownNamesAreWarnedAboutAndChangeNothing) {
  player->SetAnimation(0, "open", false);
  TestLogSink log;
  EXPECT_EQ(player->SetAnimation(0, "animation9", false), nullptr);
  EXPECT_EQ(player->AddAnimation(0, "animation9", false), nullptr);
  // Setting and queueing each warn once, hence two. The message names the player's object as well
  // as the missing animation.
  EXPECT_EQ(log.Count(LogLevel::Warning, "UiAnimationPlayer: no animation named 'animation9' on 'sklAnim'"),
            2);
  EXPECT_EQ(player->GetCurrent(0)->animation, "open");
}

TEST(UiAnimationSet, ReadsAJsonDescription) {
  std::string error;
  auto set = UiAnimationSet::FromJson(R"({"animations": {
      "animation2": {"curves": [
        {"path": "left", "property": "anchoredPosition",
         "keys": [{"time": 0, "value": [0, 0]}, {"time": 2, "value": [-600, 40]}]},
        {"path": "left", "property": "color", "interpolation": "stepped",
         "keys": [{"time": 0, "value": [1, 1, 1]}]}]},
      "animation3": {"curves": [{"property": "alpha", "keys": [{"time": 0.5, "value": 0.25}]}]}}})",
                                      &error);
  ASSERT_NE(set, nullptr) << error;
  EXPECT_THAT(set->names(), ElementsAre("animation2", "animation3"));
  const UiAnimation* a = set->Find("animation2");
  ASSERT_NE(a, nullptr);
  // The length comes from the latest key of any curve: 2 s from the position, though the colour
  // curve has just a key at 0.
  EXPECT_FLOAT_EQ(a->duration(), 2);
  // Halfway through the two seconds gives half of (-600, 40); the components a position does not
  // use are filled with zero.
  EXPECT_EQ(a->curves[0].Evaluate(1), Vector4(-300, 20, 0, 0));
  EXPECT_TRUE(a->curves[1].stepped);
  EXPECT_EQ(a->curves[1].keys[0].value, Vector4(1, 1, 1, 1));  // alpha defaults to opaque
  // A curve without a "path" gets the empty one, which means the player's own object.
  EXPECT_EQ(set->Find("animation3")->curves[0].path, "");
}

TEST(UiAnimationSet, RefusesBadDescriptionsWithAReason) {
  // Each case pairs a description with a piece of the message it must produce. They go from broken
  // JSON inwards to a single key's value.
  const std::pair<const char*, const char*> cases[] = {
      {"{not json", "not JSON"},
      {R"({"clips": {}})", "\"animations\" object"},
      {R"({"animations": {"a": {"curves": 3}}})", "animation 'a': expected an object with a \"curves\" list"},
      {R"({"animations": {"a": {"curves": [{"property": "wobble", "keys": [{"time": 0, "value": 1}]}]}}})",
       "animation 'a' curve 0: unknown property 'wobble'"},
      {R"({"animations": {"a": {"curves": [
          {"property": "scale", "keys": [{"time": 0, "value": [1, 2, 3]}]}]}}})",
       "'scale' takes 2 values per key"},
      {R"({"animations": {"a": {"curves": [{"property": "alpha", "keys": [{"time": -1, "value": 1}]}]}}})",
       "key times must be 0 or more"},
      {R"({"animations": {"a": {"curves": [{"property": "alpha", "keys": []}]}}})",
       "non-empty \"keys\" list"},
      {R"({"animations": {"a": {"curves": [{"property": "alpha", "keys": [{"time": 0, "value": "x"}]}]}}})",
       "a number or a list of numbers"},
  };
  for (auto [json, why] : cases) {
    // A fresh string per case, so a message left from an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_EQ(UiAnimationSet::FromJson(json, &error), nullptr) << json;
    EXPECT_THAT(error, HasSubstr(why)) << json;
  }
}

TEST_F(UiAnimPlayer, ACopyPlaysOnByItself) {
  auto entry = player->SetAnimation(0, "open", false);
  player->Advance(0.5f);
  // The copy is made mid-animation and takes the track along, at 0.5 s, but in an entry of its
  // own.
  SceneObject* copy = rt.Instantiate(*curtain->gameObject(), curtain->transform().parent());
  auto* copied = copy->GetComponent<UiAnimationPlayer>();
  ASSERT_NE(copied->GetCurrent(0), nullptr);
  EXPECT_NE(copied->GetCurrent(0), entry);
  copied->Advance(0.25f);
  EXPECT_FLOAT_EQ(entry->trackTime, 0.5f);
  EXPECT_FLOAT_EQ(copied->GetCurrent(0)->trackTime, 0.75f);
  // The copy is at 0.75 s, so its left half is at -375. Looking it up below the copy shows that
  // the curves move the copy's children, not the original's.
  EXPECT_EQ(copy->transform().Find("left")->gameObject()->GetComponent<RectTransform>()->anchoredPosition(),
            Vector2(-375, 0));
  EXPECT_EQ(LeftPos(), Vector2(-250, 0));
}

TEST_F(UiAnimPlayer, PlayOnEnableStartsAgainFromTheFirstFrameOnEveryEnable) {
  player->playOnEnable = "open";
  // The player was enabled before the name was set, so it has to go off and on for the name to
  // take effect.
  player->SetEnabled(false);
  player->SetEnabled(true);
  player->Advance(0.5f);
  EXPECT_EQ(LeftPos(), Vector2(-250, 0));
  curtain->gameObject()->SetActive(false);
  curtain->gameObject()->SetActive(true);
  EXPECT_EQ(player->GetCurrent(0)->animation, "open");
  // No time has passed since the object came back: enabling alone must already put the first frame
  // in place of the old -250.
  EXPECT_EQ(LeftPos(), Vector2(0, 0));
  // With the name empty, the next activation has nothing to start, so the running track is left
  // alone.
  player->playOnEnable.clear();
  player->Advance(0.5f);
  curtain->gameObject()->SetActive(false);
  curtain->gameObject()->SetActive(true);
  EXPECT_EQ(LeftPos(), Vector2(-250, 0));  // without it, deactivation keeps the track where it was
}

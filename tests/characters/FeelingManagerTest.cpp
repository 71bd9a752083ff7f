/*
 * Exercises the sounds and the flying gold, star and emoji images of FeelingManager on a headless
 * runtime, then checks the alpha of the drawn feedback pictures. A test triggers an effect, steps
 * fixed frames and reads the outcome from three places: the plays recorded by the audio backend,
 * the children of the effects holder, and the free counts of the pools. Landed images stay under
 * the holder as inactive objects, so counts and later waves depend on what earlier calls in the
 * same test left there. The sound switch is a flag in the fixture that can be flipped between
 * calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "characters/FeedbackArt.h"
#include "characters/FeelingManager.h"
#include "core/SimplePool.h"
#include "engine/Audio.h"
#include "engine/Runtime.h"
#include "engine/SoundClips.h"
#include "engine/backend/headless/HeadlessAudio.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Holds one manager whose audio goes to a recording backend. The pointers are non-owning: the
// runtime owns the manager and the audio system owns the backend, so both are valid only while rt
// lives.
struct Feeling : testing::Test {
  Runtime rt{7};
  HeadlessAudio* audio = nullptr;
  FeelingManager* fm = nullptr;
  bool soundSwitch = true;

  void SetUp() override {
    auto backend = std::make_unique<HeadlessAudio>();
    // The raw pointer is taken before the move, because backend is empty afterwards.
    audio = backend.get();
    rt.Extension<AudioSystem>().SetBackend(std::move(backend));
    fm = rt.CreateObject("FeelingManager")->AddComponent<FeelingManager>();
    // The lambda reads the member through this, so a test that changes soundSwitch affects the
    // next sound without setting the callback again.
    fm->isSoundOn = [this] { return soundSwitch; };
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  // The cast drops the fraction and two extra frames carry the clock past the asked moment: 0.25 s
  // becomes 15 + 2 = 17 frames, about 0.28 s. Checks near a deadline must allow for that
  // overshoot.
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame) + 2); }
  // Flying images currently out of the pool under the holder.
  int Flying(const std::string& prefix) const {
    int n = 0;
    for (int i = 0; i < fm->efxHolder->transform().childCount(); ++i) {
      SceneObject* o = fm->efxHolder->transform().GetChild(i)->gameObject();
      // rfind with position 0 can match only at the start, so this is a prefix test. The
      // activeSelf check leaves out images that are back in the pool but still parented here.
      if (o->activeSelf() && o->name.rfind(prefix, 0) == 0) ++n;
    }
    return n;
  }
};
}  // namespace

TEST(FeelingManagerWake, FillsTheUnsetClipsAndMakesBothSourcesButKeepsWhatTheSceneSet) {
  Runtime other;
  auto* obj = other.CreateObject("FeelingManager");
  // Adding the component to an inactive object delays its wake-up until SetActive(true), which
  // leaves room to set clickSound first, as a loaded scene would.
  obj->SetActive(false);
  auto* mine = obj->AddComponent<FeelingManager>();
  auto scene = SoundClips::Get("voteSound");
  mine->clickSound = {scene, 0.4f};
  obj->SetActive(true);
  EXPECT_EQ(mine->clickSound.clip, scene);
  EXPECT_FLOAT_EQ(mine->clickSound.volume, 0.4f);
  EXPECT_EQ(mine->circleSound.clip, SoundClips::Get("circleSound"));
  EXPECT_EQ(mine->bgSound.clip, SoundClips::Get("bgSound"));
  EXPECT_EQ(mine->audienceSound.clip, nullptr);  // nothing plays it
  ASSERT_TRUE(mine->BackgroundSound && mine->SoundOne);
  EXPECT_EQ(mine->BackgroundSound->group, AudioGroup::Music);
  EXPECT_EQ(mine->SoundOne->group, AudioGroup::Sound);
  EXPECT_FALSE(mine->BackgroundSound->isPlaying());
  EXPECT_TRUE(mine->gold && mine->star && mine->emo && mine->efxHolder);
  for (auto* s : {&mine->fun1, &mine->fun2, &mine->fun3, &mine->sad1, &mine->sad2, &mine->sad3})
    ASSERT_TRUE(*s);
  // Compares pixel bytes, not pointers, so two separate textures with the same drawing would fail.
  EXPECT_NE(mine->fun1->texture->rgba, mine->sad1->texture->rgba);
}

TEST_F(Feeling, OneShotsFollowTheSoundSwitchAndTheClipWhileMusicIgnoresTheSwitch) {
  struct Case {
    const char* name;
    bool switchOn;
    bool hasClip;
    int plays;
  };
  const Case cases[] = {
      {"on, clip", true, true, 1},
      {"off, clip", false, true, 0},
      {"on, no clip", true, false, 0},
      {"off, no clip", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = audio->plays().size();  // records of voices still playing stay
    soundSwitch = c.switchOn;
    SoundInfor info{c.hasClip ? SoundClips::Get("clickSound") : nullptr, 0.5f};
    fm->PlaySoundOneShot(info);
    ASSERT_EQ(static_cast<int>(audio->plays().size() - before), c.plays);
    // back() is read only when this case added a record; otherwise it would show an earlier case's
    // play.
    if (c.plays) {
      EXPECT_EQ(audio->plays().back().clip, "clickSound");
      EXPECT_FLOAT_EQ(audio->plays().back().volume, 0.5f);
    }
  }

  // Music starts and keeps playing with sounds off; one-shots still overlap each other when on.
  Frames(60);
  // The second of frames just run lets the earlier one-shot end, so the voice count below covers
  // only what starts from here on.
  audio->Clear();
  soundSwitch = false;
  fm->PlayBackgroundSound(fm->bgSound, true);
  fm->PlaySoundOneShot(fm->clickSound);
  Frames(3);
  EXPECT_TRUE(fm->BackgroundSound->isPlaying());
  ASSERT_EQ(audio->PlaysOf("bgSound").size(), 1u);
  EXPECT_TRUE(audio->PlaysOf("bgSound")[0]->loop);
  EXPECT_TRUE(audio->PlaysOf("clickSound").empty());
  soundSwitch = true;
  fm->PlaySoundOneShot(fm->clickSound);
  fm->PlaySoundOneShot(fm->rate45Sound);
  // The looping music and the two one-shots started in the same frame make three voices.
  EXPECT_EQ(audio->PlayingCount(), 3);
}

TEST_F(Feeling, MusicAlreadyPlayingIsLeftAloneAndStopsOnlyWhenAsked) {
  fm->PlayBackgroundSound({nullptr, 1}, true);
  EXPECT_FALSE(fm->BackgroundSound->isPlaying());

  fm->PlayBackgroundSound(fm->bgSound, true);
  Frames(30);
  float played = fm->BackgroundSound->time();
  ASSERT_GT(played, 0.0f);
  // Clip, volume and loop all differ from the running music, so a call that took over just one of
  // them would show up in the checks below.
  fm->PlayBackgroundSound({SoundClips::Get("drumSound"), 0.2f}, false);
  EXPECT_EQ(fm->BackgroundSound->clip, fm->bgSound.clip);
  EXPECT_FLOAT_EQ(fm->BackgroundSound->volume, 1.0f);
  EXPECT_GE(fm->BackgroundSound->time(), played);  // not restarted
  EXPECT_EQ(audio->PlaysOf("bgSound").size(), 1u);

  fm->StopBgMusic();
  EXPECT_FALSE(fm->BackgroundSound->isPlaying());
  // The same request that was ignored above is accepted once the source has stopped.
  fm->PlayBackgroundSound({SoundClips::Get("drumSound"), 0.2f}, false);
  EXPECT_TRUE(fm->BackgroundSound->isPlaying());
  EXPECT_FALSE(fm->BackgroundSound->loop);
}

TEST_F(Feeling, CoinsDrawAFreshBoundPerCoinFlyOnUnscaledTimeAndAllGoBackToThePool) {
  // Replaying on a copy predicts the manager's draws without advancing the real generator. It must
  // be copied before GetGoldFx draws.
  Random replay = rt.random;
  Vector3 from{100, 200, 0}, to{400, 900, 5};
  fm->GetGoldFx(from, to);

  int expected = 0;
  std::vector<Vector3> mids;
  // The bound is drawn again at each check, and its upper end is exclusive. Counts 0 to 14 always
  // pass and 24 never does, so 15 to 24 coins result. The failing check uses a draw too: n coins
  // take 5n + 1 draws, for example 91 for 18.
  while (expected < replay.Range(15, 25)) {
    float dx = replay.Range(-1.0f, 1.0f), dy = replay.Range(-0.5f, 0.5f);
    mids.push_back({from.x + dx, from.y + dy, to.z});
    // These two values are not used, but they must be drawn in this order, or the next bound would
    // come from the wrong place in the sequence.
    replay.Range(0.3f, 0.8f);
    replay.Range(0.8f, 1.2f);
    ++expected;
  }
  ASSERT_GE(expected, 15);
  ASSERT_LE(expected, 24);
  EXPECT_EQ(rt.random.drawCount(), replay.drawCount());
  EXPECT_EQ(Flying("gold"), expected);
  for (int i = 0; i < fm->efxHolder->transform().childCount(); ++i) {
    Transform* t = fm->efxHolder->transform().GetChild(i);
    EXPECT_FLOAT_EQ(t->localScale().x, 0.65f);
    EXPECT_NEAR(t->position().x, from.x, 1e-3);
  }

  // A reward popup pauses the game; the coins still land.
  rt.time.timeScale = 0;
  Seconds(0.9f);
  EXPECT_EQ(Flying("gold"), expected);  // the slowest is still on its way
  // Together with the 0.9 s above this covers at least 2.1 s of unscaled time, while scaled time
  // has stood still.
  Seconds(1.2f);
  EXPECT_EQ(Flying("gold"), 0);
  EXPECT_EQ(SimplePool::FreeCount(*fm->gold), expected);

  // The next shower reuses the coins that landed.
  int objects = rt.ObjectCount();
  fm->GetGoldFx(from, to);
  int second = Flying("gold");
  // Only a shortfall creates objects: with 18 landed coins, a shower of 20 adds two, and a shower
  // of 16 adds none.
  EXPECT_EQ(rt.ObjectCount(), objects + std::max(0, second - expected));
  Seconds(2.1f);
  EXPECT_EQ(SimplePool::FreeCount(*fm->gold), std::max(expected, second));
}

TEST_F(Feeling, EachStarPlaysTheGoldSoundAsItLandsAndReturnsToThePool) {
  Vector3 from{540, 300, 0}, to{200, 1700, 0};
  fm->GetStarFx(from, to, 3);
  EXPECT_EQ(Flying("star"), 3);
  // Four draws per star on a generator that nothing else in this test has used.
  EXPECT_EQ(rt.random.drawCount(), 12u);
  Seconds(0.25f);
  EXPECT_TRUE(audio->PlaysOf("addGoldSound").empty());
  Seconds(2.0f);
  EXPECT_EQ(audio->PlaysOf("addGoldSound").size(), 3u);
  EXPECT_EQ(Flying("star"), 0);
  EXPECT_EQ(SimplePool::FreeCount(*fm->star), 3);
  for (int i = 0; i < fm->efxHolder->transform().childCount(); ++i) {
    Transform* t = fm->efxHolder->transform().GetChild(i);
    EXPECT_NEAR(t->position().x, to.x, 1e-2);
    EXPECT_NEAR(t->position().y, to.y, 1e-2);
    EXPECT_NEAR(t->position().z, 0, 1e-4);
  }

  // With the sound switch off they land silently.
  size_t before = audio->PlaysOf("addGoldSound").size();
  soundSwitch = false;
  fm->GetStarFx(from, to, 2);
  Seconds(2.0f);
  EXPECT_EQ(audio->PlaysOf("addGoldSound").size(), before);
  // Two of the three pooled stars were reused and came back, so the total stays at three.
  EXPECT_EQ(SimplePool::FreeCount(*fm->star), 3);
}

TEST_F(Feeling, TenEmojiRiseOneEveryFifthOfASecondWithTheSetOfTheVote) {
  // Both sets run on the same manager, so the sad wave flies on the ten objects the happy wave
  // returned. That is why the free count is 10 after each pass, not 20.
  for (bool isFun : {true, false}) {
    SCOPED_TRACE(isFun ? "happy" : "sad");
    std::set<Sprite*> allowed = isFun ? std::set<Sprite*>{fm->fun1.get(), fm->fun2.get(), fm->fun3.get()}
                                      : std::set<Sprite*>{fm->sad1.get(), fm->sad2.get(), fm->sad3.get()};
    fm->ShowEmotionFx({300, 500, 0}, isFun);
    EXPECT_EQ(Flying("emo"), 0);  // the first waits 0.2 s
    // Runs about 0.23 s, past the first emoji at 0.2 s and short of the second at 0.4 s. The next
    // step ends near 0.67 s, between the third and the fourth.
    Seconds(0.21f);
    EXPECT_EQ(Flying("emo"), 1);
    Seconds(0.4f);
    EXPECT_EQ(Flying("emo"), 3);
    // Each rises for 2 s, so all ten are up together just before the first lands.
    int most = 0;
    // The last emoji starts at 2.0 s and lands at 4.0 s; these four seconds on top of the 0.67 s
    // already run cover that.
    for (int f = 0; f < 240; ++f) {
      Frames(1);
      int now = Flying("emo");
      // Pictures are checked only on frames that set a new high, which is when another emoji has
      // joined.
      if (now <= most) continue;
      most = now;
      for (int i = 0; i < fm->efxHolder->transform().childCount(); ++i) {
        SceneObject* o = fm->efxHolder->transform().GetChild(i)->gameObject();
        // Pooled emoji may still carry the picture of the previous wave, so they are skipped.
        if (!o->activeSelf()) continue;
        EXPECT_TRUE(allowed.count(o->GetComponent<ui::Image>()->sprite.get()));
        EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);
      }
    }
    EXPECT_EQ(most, 10);
    EXPECT_EQ(Flying("emo"), 0);
    EXPECT_EQ(SimplePool::FreeCount(*fm->emo), 10);
  }
}

TEST_F(Feeling, AReusedEmojiStartsOpaqueAndAtItsRiseAgain) {
  fm->ShowEmotionFx({300, 500, 0}, true);
  Seconds(4.3f);
  // Ten free emoji guarantee that the next one shown is a reused object, which is the case under
  // test.
  ASSERT_EQ(SimplePool::FreeCount(*fm->emo), 10);
  fm->ShowEmotionFx({300, 500, 0}, false);
  Seconds(0.21f);
  ASSERT_EQ(Flying("emo"), 1);
  for (int i = 0; i < fm->efxHolder->transform().childCount(); ++i) {
    SceneObject* o = fm->efxHolder->transform().GetChild(i)->gameObject();
    if (!o->activeSelf()) continue;
    EXPECT_GT(o->GetComponent<ui::Image>()->color.a, 0.9f);
    EXPECT_LT(o->transform().localPosition().y, 300.0f);
  }
}

TEST_F(Feeling, EmojiStopComingWhenTheManagerGoesInactive) {
  fm->ShowEmotionFx({300, 500, 0}, true);
  Seconds(0.45f);
  int shown = Flying("emo");
  ASSERT_GE(shown, 2);
  // Had the wave gone on, about nine emoji would have appeared by the end of the next 1.5 s, so an
  // unchanged total shows that it stopped.
  fm->gameObject()->SetActive(false);
  Seconds(1.5f);
  // Those already up finish their rise; no more come.
  EXPECT_EQ(SimplePool::FreeCount(*fm->emo) + Flying("emo"), shown);
}

TEST(FeedbackArt, EveryImageIsOpaqueAtItsHeartAndClearInItsCorners) {
  // Relies on the enum values running from 0 to Sad3 without gaps; a picture added after Sad3
  // needs a new end value here.
  for (int i = 0; i <= static_cast<int>(FeedbackArt::Sad3); ++i) {
    SCOPED_TRACE(i);
    auto sprite = DrawFeedbackArt(static_cast<FeedbackArt>(i));
    const Texture& t = *sprite->texture;
    ASSERT_EQ(t.rgba.size(), static_cast<size_t>(t.width * t.height * 4));
    // Pixels are stored row by row with four bytes each, alpha last: in a picture 64 wide, x 2 and
    // y 1 give (64 + 2) * 4 + 3 = 267.
    auto alpha = [&](int x, int y) { return t.rgba[(static_cast<size_t>(y) * t.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(t.width / 2, t.height / 2 - 4), 255);
    // Spelling out the first std::pair fixes the element type, which the plain braces after it
    // cannot do.
    for (auto [x, y] : {std::pair{0, 0}, {t.width - 1, 0}, {0, t.height - 1}, {t.width - 1, t.height - 1}})
      EXPECT_EQ(alpha(x, y), 0);
  }
}

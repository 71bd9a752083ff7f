/*
 * Checks the audio system by playing silent clips through a headless back end, which keeps a
 * record of each play instead of making sound. Most tests build a source, start voices on it,
 * advance the runtime by fixed frames, and then compare the recorded start time, stop time, volume
 * and finished flag with exact expected values. The game-facing side, such as isPlaying, time and
 * VoiceCount, is checked alongside those records, so the two must agree. Nothing depends on the
 * wall clock: time moves only when a test runs a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/backend/headless/HeadlessAudio.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {
// An eighth of a second adds up exactly, so play times compare without slack.
constexpr float kStep = 0.125f;

// Builds a silent mono clip, as only its length matters here. The sample count is seconds times
// rate, cut to a whole number: 0.5 s at the default rate gives 500 samples.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds, int rate = 1000) {
  return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * rate)), rate, 1);
}

// Shared setup: one runtime, its audio system and a headless back end that the tests can inspect.
class AudioTest : public testing::Test {
 protected:
  AudioTest() {
    // The raw pointer is taken before the move because the audio system owns the back end
    // afterwards. It is valid only while that back end stays installed.
    auto backend = std::make_unique<HeadlessAudio>();
    heard = backend.get();
    audio.SetBackend(std::move(backend));
  }

  // Rounds to the nearest whole number of frames, so Run(0.25) is 2 frames and Run(kStep) exactly
  // 1. Adding 0.5 keeps a quotient that lands just under a whole number from losing a frame.
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5); i < n; ++i) rt.Frame(kStep);
  }
  // Turns playOnAwake off so that a voice starts only when the test asks for one.
  AudioSource* Source(const std::string& name, Transform* parent = nullptr) {
    auto* s = rt.CreateObject(name, parent)->AddComponent<AudioSource>();
    s->playOnAwake = false;
    return s;
  }
  // Expects exactly one play of the clip so far and returns the back end's own record, not a copy.
  // A reference kept by the caller therefore shows later changes, such as a stop time being filled
  // in.
  const HeadlessPlay& Only(const std::string& clip) {
    auto plays = heard->PlaysOf(clip);
    EXPECT_EQ(plays.size(), 1u) << clip;
    // Static, so the returned reference outlives the call when there is no play; the failed
    // expectation above has already been reported by then.
    static const HeadlessPlay none;
    return plays.empty() ? none : *plays.front();
  }

  // Must stay declared before audio, whose initializer asks this runtime for the extension.
  Runtime rt{1};
  AudioSystem& audio = rt.Extension<AudioSystem>();
  HeadlessAudio* heard = nullptr;
};
}  // namespace

TEST(AudioClip, LengthComesFromFramesAndRate) {
  // 44100 samples over 2 channels are 22050 frames, which last 1 s at a rate of 22050.
  auto stereo = AudioClip::FromSamples("s", std::vector<float>(44100), 22050, 2);
  EXPECT_EQ(stereo->frames(), 22050);
  EXPECT_FLOAT_EQ(stereo->length(), 1.0f);
  EXPECT_EQ(stereo->name(), "s");
}

TEST(AudioClip, RefusesSamplesThatCannotBePlayed) {
  struct Case {
    const char* what;
    size_t samples;
    int rate, channels;
  };
  // Each case breaks one rule only. 18 samples divide evenly into 9 channels, so that case can
  // fail only on the channel count, while 11 samples leave an incomplete frame for 2 channels.
  for (const Case& c :
       {Case{"zero rate", 10, 0, 1}, Case{"negative rate", 10, -8000, 1}, Case{"no channels", 10, 8000, 0},
        Case{"too many channels", 18, 8000, 9}, Case{"half a stereo frame", 11, 8000, 2}}) {
    EXPECT_THROW(AudioClip::FromSamples("bad", std::vector<float>(c.samples), c.rate, c.channels),
                 std::invalid_argument)
        << c.what;
  }
}

TEST_F(AudioTest, OneShotsOverlapAndEachEndsAtItsOwnLength) {
  AudioSource* sfx = Source("sfx");
  sfx->PlayOneShot(Clip("click", 0.5), 0.5f);
  Run(0.25);
  sfx->PlayOneShot(Clip("coin", 1.0));
  sfx->PlayOneShot(Clip("click", 0.5));  // the same clip again overlaps its first play
  EXPECT_EQ(sfx->VoiceCount(), 3);
  EXPECT_EQ(heard->PlayingCount(), 3);
  EXPECT_FALSE(sfx->isPlaying()) << "one-shots are not the main clip";

  // Takes the clock to 3.25 s, past every end: the clicks cover 0 to 0.5 and 0.25 to 0.75, the
  // coin 0.25 to 1.25.
  Run(3);
  auto clicks = heard->PlaysOf("click");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_DOUBLE_EQ(clicks[0]->startTime, 0);
  EXPECT_DOUBLE_EQ(*clicks[0]->stopTime, 0.5);
  EXPECT_FLOAT_EQ(clicks[0]->volume, 0.5f);
  EXPECT_DOUBLE_EQ(clicks[1]->startTime, 0.25);
  EXPECT_DOUBLE_EQ(*clicks[1]->stopTime, 0.75);
  const HeadlessPlay& coin = Only("coin");
  EXPECT_DOUBLE_EQ(*coin.stopTime, 1.25);
  EXPECT_TRUE(coin.finished);
  EXPECT_FALSE(coin.loop);
  EXPECT_EQ(sfx->VoiceCount(), 0);
  EXPECT_EQ(audio.VoiceCount(), 0);
}

// With frames at 0.25 and 0.375 s, a clip of 0.3 s ends inside a frame. The recorded stop must be
// the clip's own end, not the frame that noticed it.
TEST_F(AudioTest, AnEndBetweenFramesIsDatedAtTheClipsEnd) {
  AudioSource* sfx = Source("sfx");
  sfx->PlayOneShot(Clip("blip", 0.3));
  Run(1);
  EXPECT_NEAR(*Only("blip").stopTime, 0.3, 1e-6);
}

TEST_F(AudioTest, PitchScalesHowLongAClipLasts) {
  AudioSource* sfx = Source("sfx");
  sfx->pitch = 2;
  sfx->PlayOneShot(Clip("fast", 1.0));
  sfx->pitch = 0.5f;  // read when a voice starts
  sfx->PlayOneShot(Clip("slow", 0.3));
  Run(2);
  // Length is divided by pitch: 1.0 / 2 gives 0.5 s and 0.3 / 0.5 gives 0.6 s. Changing pitch for
  // the second voice leaves the first one's end alone.
  EXPECT_DOUBLE_EQ(*Only("fast").stopTime, 0.5);
  EXPECT_NEAR(*Only("slow").stopTime, 0.6, 1e-6);
}

TEST_F(AudioTest, LoopingMusicKeepsPlayingAndItsTimeWraps) {
  AudioSource* music = Source("music");
  music->clip = Clip("theme", 1.0);
  music->loop = true;
  music->Play();
  // 98 frames take the 1 s loop round 12 times and 0.25 s into the next pass. All of it is a
  // single play record with no stop time until Stop is called.
  Run(12.25);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.25f, 1e-4f);
  const HeadlessPlay& theme = Only("theme");
  EXPECT_TRUE(theme.loop);
  EXPECT_FALSE(theme.stopTime.has_value());

  music->Stop();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->time(), 0);
  EXPECT_DOUBLE_EQ(*theme.stopTime, 12.25);
  EXPECT_FALSE(theme.finished);
}

TEST_F(AudioTest, MainClipWithoutLoopEndsAndPlayRestartsIt) {
  AudioSource* src = Source("src");
  src->clip = Clip("jingle", 1.0);
  src->Play();
  src->PlayOneShot(Clip("long", 5.0));
  Run(0.5);
  EXPECT_NEAR(src->time(), 0.5f, 1e-4f);
  src->Play();  // restarts the main clip; the one-shot goes on
  EXPECT_NEAR(src->time(), 0, 1e-4f);
  // The restarted jingle runs from 0.5 to 1.5 s and finishes by itself, while the first play was
  // cut at 0.5 and so is not marked finished. The clock now stands at 2.0, where Stop cuts the 5 s
  // one-shot.
  Run(1.5);
  EXPECT_FALSE(src->isPlaying());

  auto jingles = heard->PlaysOf("jingle");
  ASSERT_EQ(jingles.size(), 2u);
  EXPECT_DOUBLE_EQ(*jingles[0]->stopTime, 0.5);
  EXPECT_FALSE(jingles[0]->finished);
  EXPECT_DOUBLE_EQ(*jingles[1]->stopTime, 1.5);
  EXPECT_TRUE(jingles[1]->finished);
  EXPECT_FALSE(Only("long").stopTime.has_value());

  src->Stop();  // ends one-shots too
  EXPECT_DOUBLE_EQ(*Only("long").stopTime, 2.0);
  EXPECT_EQ(src->VoiceCount(), 0);
}

TEST_F(AudioTest, SoundGoesOnWhileTheGameIsPausedByTimeScale) {
  AudioSource* src = Source("src");
  rt.time.timeScale = 0;
  src->PlayOneShot(Clip("click", 0.5));
  Run(1);
  EXPECT_DOUBLE_EQ(*Only("click").stopTime, 0.5);
}

TEST_F(AudioTest, FadesReachTheirVolume) {
  AudioSource* music = Source("music");
  music->clip = Clip("theme", 1.0);
  music->loop = true;
  music->volume = 0.8f;
  music->Play();
  DOFade(*music, 0.2f, 1.0f).SetEase(Ease::Linear);
  // Halfway through a linear fade from 0.8 to 0.2 the volume is near 0.5, so the checks only
  // require it to lie strictly between the ends.
  Run(0.5);
  EXPECT_GT(music->volume, 0.2f);
  EXPECT_LT(music->volume, 0.8f);
  EXPECT_FLOAT_EQ(Only("theme").currentVolume, music->volume) << "the back end hears the fade as it goes";
  Run(1);
  EXPECT_FLOAT_EQ(music->volume, 0.2f);
  EXPECT_FLOAT_EQ(Only("theme").currentVolume, 0.2f);
  // The record keeps the volume the play started with apart from the current one, so the fade
  // leaves this at 0.8.
  EXPECT_FLOAT_EQ(Only("theme").volume, 0.8f);

  // A fade out that stops the music on completion; unscaled, so it runs during a pause.
  rt.time.timeScale = 0;
  bool done = false;
  DOFade(*music, 0, 0.5f).SetUpdate(true).OnComplete([&] {
    done = true;
    music->Stop();
  });
  Run(1);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(music->volume, 0);
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioTest, VolumeIsSourceTimesGroupTimesMasterAndMuteSilences) {
  AudioSource* sfx = Source("sfx");
  AudioSource* music = Source("music");
  music->group = AudioGroup::Music;
  music->clip = Clip("theme", 1.0);
  music->loop = true;
  music->volume = 0.5f;
  music->Play();
  sfx->PlayOneShot(Clip("ding", 10.0), 0.5f);

  audio.SetMasterVolume(0.5f);
  audio.SetGroupVolume(AudioGroup::Music, 0.5f);
  // Source 0.5 x group 0.5 x master 0.5 is 0.125. The ding has its one-shot scale of 0.5 and the
  // master's 0.5, giving 0.25; the music group does not touch it.
  EXPECT_FLOAT_EQ(Only("theme").currentVolume, 0.125f);
  EXPECT_FLOAT_EQ(Only("ding").currentVolume, 0.25f);

  // The name "sound" must resolve to the group a source has by default, since this silences the
  // ding and leaves the theme as it was.
  audio.SetGroupVolume(*AudioGroupFromName("sound"), 0);
  EXPECT_FLOAT_EQ(Only("ding").currentVolume, 0);
  EXPECT_FLOAT_EQ(Only("theme").currentVolume, 0.125f);

  music->mute = true;
  // The setters above reach the back end at once, but mute is a plain field, so a frame has to
  // pass before the change is heard.
  Run(kStep);
  EXPECT_FLOAT_EQ(Only("theme").currentVolume, 0);
  music->mute = false;
  audio.SetMasterVolume(7);  // clamped
  Run(kStep);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 1);
  // With the master clamped to 1, 0.5 x 0.5 x 1 leaves 0.25.
  EXPECT_FLOAT_EQ(Only("theme").currentVolume, 0.25f);

  EXPECT_STREQ(ToString(AudioGroup::Music), "music");
  EXPECT_EQ(AudioGroupFromName("music"), AudioGroup::Music);
  EXPECT_FALSE(AudioGroupFromName("voice").has_value());
}

TEST_F(AudioTest, LeavingTheSceneStopsEveryVoiceOfTheSource) {
  struct Case {
    const char* how;
    std::function<void(SceneObject& parent, SceneObject& self, AudioSource&)> leave;
  };
  const Case cases[] = {
      {"object deactivated", [](SceneObject&, SceneObject& self, AudioSource&) { self.SetActive(false); }},
      {"parent deactivated",
       [](SceneObject& parent, SceneObject&, AudioSource&) { parent.SetActive(false); }},
      {"source disabled", [](SceneObject&, SceneObject&, AudioSource& s) { s.SetEnabled(false); }},
      {"object destroyed", [this](SceneObject&, SceneObject& self, AudioSource&) { rt.Destroy(&self); }},
      {"source destroyed", [this](SceneObject&, SceneObject&, AudioSource& s) { rt.Destroy(&s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Drops the earlier case's records, so the checks on plays() below see only this case.
    heard->Clear();
    SceneObject* parent = rt.CreateObject("parent");
    AudioSource* src = Source("src", &parent->transform());
    // Two of the cases destroy the source, after which src must not be used. The handle yields
    // null then, and the re-enable check is skipped.
    Handle<AudioSource> handle(src);
    src->clip = Clip("music", 1.0);
    src->loop = true;
    src->Play();
    src->PlayOneShot(Clip("voice", 5.0));
    Run(0.5);
    c.leave(*parent, *src->gameObject(), *src);
    Run(kStep);  // destroys land at the end of the frame
    EXPECT_EQ(heard->PlayingCount(), 0);
    EXPECT_EQ(audio.VoiceCount(), 0);
    for (const HeadlessPlay& p : heard->plays()) EXPECT_TRUE(p.stopTime.has_value()) << p.clip;

    // Undoes whichever way of leaving was used. The source has playOnAwake off, so any voice found
    // afterwards would be an old one resumed.
    parent->SetActive(true);
    if (AudioSource* still = handle.get()) {
      still->gameObject()->SetActive(true);
      still->SetEnabled(true);
      Run(kStep);
      EXPECT_EQ(still->VoiceCount(), 0) << "voices do not come back";
    }
    rt.Destroy(parent);
    Run(kStep);
  }
}

TEST_F(AudioTest, PlayOnAwakePlaysOnEveryEnableAndInCopies) {
  SceneObject* tmpl = rt.CreateTemplate("speaker");
  // Added directly rather than through Source(), which would turn playOnAwake off.
  auto* src = tmpl->AddComponent<AudioSource>();
  src->clip = Clip("hum", 10.0);
  EXPECT_EQ(heard->plays().size(), 0u) << "templates never play";

  SceneObject* copy = rt.Instantiate(*tmpl);
  auto* playing = copy->GetComponent<AudioSource>();
  EXPECT_TRUE(playing->isPlaying());
  copy->SetActive(false);
  copy->SetActive(true);
  EXPECT_TRUE(playing->isPlaying());
  // One play from instantiating the copy and one from re-enabling it.
  EXPECT_EQ(heard->PlaysOf("hum").size(), 2u);
}

TEST_F(AudioTest, ApplicationPauseHoldsEveryVoiceUntilResume) {
  HeadlessBackend platform;
  AttachBackend(rt, platform);
  AudioSource* sfx = Source("sfx");
  AudioSource* held = Source("held");
  sfx->clip = Clip("loop", 1.0);
  sfx->loop = true;
  sfx->Play();
  sfx->PlayOneShot(Clip("click", 1.0));
  held->clip = Clip("theme", 1.0);
  held->loop = true;
  held->Play();
  Run(0.5);
  held->Pause();  // the game's own pause outlasts the application's

  // The event takes effect in the next frame, so the voices still play from 0.5 to 0.625 s.
  platform.Inject({PlatformEvent::Type::Pause});
  Run(2);
  EXPECT_TRUE(audio.applicationPaused());
  EXPECT_TRUE(Only("click").paused);
  EXPECT_FALSE(Only("click").stopTime.has_value());
  EXPECT_FALSE(sfx->isPlaying());

  platform.Inject({PlatformEvent::Type::Resume});
  Run(1);
  EXPECT_FALSE(audio.applicationPaused());
  // Held from the pause's frame (0.625 s) to the resume's (2.625 s), so the click ends 2 s late.
  EXPECT_DOUBLE_EQ(*Only("click").stopTime, 3.0);
  EXPECT_NEAR(sfx->time(), 0.5f, 1e-4f) << "1.5 s played: 0.625 before the pause, 0.875 after";
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_TRUE(Only("theme").paused);
  EXPECT_FALSE(held->isPlaying());
  EXPECT_NEAR(held->time(), 0.5f, 1e-4f);

  held->UnPause();
  Run(0.25);
  EXPECT_TRUE(held->isPlaying());
  // Paused at 0.5 s by the game, it gained nothing from the application's resume; only the 0.25 s
  // since UnPause is added.
  EXPECT_NEAR(held->time(), 0.75f, 1e-4f);
}

TEST_F(AudioTest, MisuseIsLoggedAndPlaysNothing) {
  TestLogSink log;
  AudioSource* src = Source("src");
  src->PlayOneShot(nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "PlayOneShot was given no clip"), 1);

  src->Play();  // no clip: nothing, silently
  EXPECT_EQ(log.Lines().size(), 1u);

  src->clip = Clip("beep", 1.0);
  src->gameObject()->SetActive(false);
  src->Play();
  src->PlayOneShot(src->clip);
  // One warning each for Play and PlayOneShot; having a clip set is what makes Play warn here,
  // unlike the silent call above.
  EXPECT_EQ(log.Count(LogLevel::Warning, "ignored, the source is disabled or its object inactive"), 2);
  EXPECT_EQ(heard->plays().size(), 0u);
}

// No back end is installed, so the voice's end has to come from frame time alone: two frames of
// 0.25 s use up the 0.5 s clip.
TEST(AudioSystem, KeepsTimeWithoutABackEnd) {
  Runtime rt(1);
  auto* src = rt.CreateObject("src")->AddComponent<AudioSource>();
  src->clip = Clip("tone", 0.5);
  src->Play();
  rt.Frame(0.25f);
  EXPECT_TRUE(src->isPlaying());
  rt.Frame(0.25f);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(rt.Extension<AudioSystem>().VoiceCount(), 0);
}

TEST_F(AudioTest, SwitchingBackEndsStopsWhatPlayed) {
  AudioSource* src = Source("src");
  src->PlayOneShot(Clip("old", 5.0));
  TestLogSink log;
  auto next = std::make_unique<HeadlessAudio>();
  // Replacing the back end hands over ownership again, so the test reads from this pointer, not
  // heard, from here on.
  HeadlessAudio* fresh = next.get();
  audio.SetBackend(std::move(next));
  EXPECT_EQ(audio.backend(), fresh);
  EXPECT_EQ(audio.VoiceCount(), 0);
  EXPECT_EQ(src->VoiceCount(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "back end changed"), 1);
  src->PlayOneShot(Clip("new", 1.0));
  EXPECT_EQ(fresh->PlaysOf("new").size(), 1u);
}

// The SDL_mixer audio back end (on SDL's "dummy" driver, which plays in real time with no hardware)
// and the SDL_ttf text rasteriser. Tests skip when the driver or the fonts are not on the machine.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "engine/Fonts.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SoundClips.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Exercises the SDL audio back end and the SDL text rasteriser through their public calls. The
// audio tests start numbered voices and then read each one back with Inspect, which tells what its
// mixer channel is doing. Because the mixer runs on its own thread, a test either holds that
// thread out with MixerHeld, counts filled buffers through MixesPass, or polls with Eventually.
// The text tests render strings to RGBA bitmaps and compare sizes, ink rows, ids and cache
// contents. Both halves also check the fallback used when no device or no usable font can be
// opened.
const SdlAudioDesc kDummy{.driver = "dummy"};

std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds, int rate = 44100, int channels = 1) {
  // The length is cut to whole frames before it is multiplied by the channels, so the samples
  // always fill complete frames: 0.2 s at 22050 Hz in stereo is 4410 frames, or 8820 samples.
  std::vector<float> samples(static_cast<size_t>(seconds * rate) * channels);
  // Samples are interleaved, so i / channels is the frame number and each channel of a frame gets
  // the same value. In stereo, samples 0 and 1 both belong to frame 0.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        0.3f * static_cast<float>(std::sin(6.2831853 * 440.0 * static_cast<double>(i / channels) / rate));
  return AudioClip::FromSamples(name, std::move(samples), rate, channels);
}

// The mixer plays on SDL's own thread in real time: poll for what it should reach, with a bound far
// above the clip lengths involved so a slow machine does not fail.
bool Eventually(const std::function<bool()>& done) {
  // A steady clock keeps the limit unaffected by changes to the system time. The condition is
  // tested before the deadline, so one that already holds returns at once without sleeping.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// SDL_mixer does not say which device it opened; this test program opens no other.
SDL_AudioDeviceID MixerDevice() {
  // SDL reports an id that is not open as stopped, while an open device is either playing or
  // paused. The first id with another status is therefore the mixer's; 0 is never a valid device
  // id.
  for (SDL_AudioDeviceID id = 1; id < 64; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  return 0;
}

// Keeps the mixer's thread out while it lives, so what a test does meanwhile lands between two mixes
// however slowly the test's own thread runs. SDL's locks are recursive: the mixer's calls still work.
class MixerHeld {
 public:
  // EXPECT is used since the fatal ASSERT macros cannot be used in a constructor. With no device
  // the object is still built, but holds no lock.
  MixerHeld() : id_(MixerDevice()) {
    EXPECT_NE(id_, 0u) << "no open audio device";
    if (id_) SDL_LockAudioDevice(id_);
  }
  ~MixerHeld() {
    // Mirrors the constructor's condition, so only a lock that was taken is released.
    if (id_) SDL_UnlockAudioDevice(id_);
  }
  // A copy would unlock the device a second time for a single lock.
  MixerHeld(const MixerHeld&) = delete;
  MixerHeld& operator=(const MixerHeld&) = delete;

 private:
  SDL_AudioDeviceID id_;
};

// Written on the mixer's thread and read on the test's, hence atomic. It is global because the
// post-mix callback is a plain function pointer and its lambda can capture nothing.
std::atomic<int> mixes{0};  // buffers the mixer has filled since the fixture started

class SdlMediaAudio : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, so the lines below run only with an open device.
    if (!audio.OpenDevice()) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
    // Reset before the callback is installed, so buffers counted for an earlier test do not carry
    // over.
    mixes = 0;
    Mix_SetPostMix([](void*, Uint8*, int) { ++mixes; }, nullptr);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp has skipped, and the callback was installed only
    // if the device opened.
    if (audio.hasDevice()) Mix_SetPostMix(nullptr, nullptr);
  }
  // Reports an unknown voice as a test failure and then returns a default state, so the caller can
  // carry on with its other checks rather than read an empty optional.
  SdlVoiceState State(VoiceId id) {
    auto s = audio.Inspect(id);
    EXPECT_TRUE(s.has_value()) << "voice " << id;
    return s.value_or(SdlVoiceState{});
  }
  // Waits until the mixer has filled `count` more buffers: that much sound has been played.
  bool MixesPass(int count) {
    // The target is fixed on entry, so only buffers filled from now on count towards it.
    const int until = mixes + count;
    return Eventually([&] { return mixes >= until; });
  }
  // Buffers that hold at least `seconds` of sound at the device's rate.
  static int MixesFor(double seconds) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // The division is cut to whole buffers, and the two extra ones make up for that and for a
    // buffer already under way. For 0.2 s at 44100 Hz, 8820 / 1024 gives 8, plus 2 is 10 buffers,
    // or 10240 frames.
    return static_cast<int>(seconds * frequency / 1024) + 2;  // the default buffer is 1024 frames
  }

  // Declared before the back end, so it is built first and destroyed last and is there for the
  // back end's whole life.
  TestLogSink log;
  SdlAudio audio{kDummy};
};

}  // namespace

TEST_F(SdlMediaAudio, PlaysToTheEndThenHandsItsChannelBackOnStop) {
  auto clip = Tone("tone", 0.3);
  // Declared outside the locked block because its channel number is compared again further down.
  SdlVoiceState s;
  {
    MixerHeld held;  // the tone cannot end before it is looked at
    audio.Start(1, clip, 0.5f, false, 1);
    s = State(1);
    EXPECT_GE(s.channel, 0);
    EXPECT_TRUE(s.playing);
    EXPECT_FALSE(s.paused);
    EXPECT_FLOAT_EQ(s.volume, 0.5f);
    EXPECT_NEAR(s.seconds, 0.3, 0.005);
    EXPECT_FALSE(audio.IsFinished(1));
  }

  // The lock must be gone by now: the tone can only run out once the mixer's thread is let in
  // again.
  ASSERT_TRUE(Eventually([&] { return audio.IsFinished(1); }));
  EXPECT_FALSE(State(1).playing);
  // A finished voice keeps its channel until the system stops it, so nothing else lands there.
  audio.Start(2, clip, 1, true, 1);
  // Voice 1 has finished but was not stopped, so voice 2 must land on another channel. It loops,
  // which keeps that channel taken for the rest of the test.
  EXPECT_NE(State(2).channel, s.channel);
  audio.Stop(1);
  EXPECT_FALSE(audio.Inspect(1));
  audio.Start(3, clip, 1, true, 1);
  // Stop gave up the channel of voice 1, and the next voice started takes it.
  EXPECT_EQ(State(3).channel, s.channel);
}

TEST_F(SdlMediaAudio, LoopingVoicePlaysOnUntilStopped) {
  audio.Start(1, Tone("short", 0.03), 1, true, 1);
  // A clip of 0.03 s fits into 0.2 s more than six times, so a voice that did not loop would have
  // finished by now.
  ASSERT_TRUE(MixesPass(MixesFor(0.2)));  // several times the clip's length
  EXPECT_FALSE(audio.IsFinished(1));
  EXPECT_TRUE(State(1).playing);
  audio.Stop(1);
  // A stopped voice counts as finished even though Inspect no longer knows it.
  EXPECT_TRUE(audio.IsFinished(1));
  EXPECT_FALSE(audio.Inspect(1));
}

TEST_F(SdlMediaAudio, PausedVoiceHoldsUntilResumed) {
  {
    MixerHeld held;  // the pause lands before the first mix of the tone
    audio.Start(1, Tone("tone", 0.1), 1, false, 1);
    audio.Pause(1);
  }
  EXPECT_TRUE(State(1).paused);
  ASSERT_TRUE(MixesPass(MixesFor(0.3)));  // three times the tone's length
  // The mixer has kept running past the tone's full length, so an unfinished voice shows that the
  // pause held its position.
  EXPECT_FALSE(audio.IsFinished(1));
  audio.Resume(1);
  EXPECT_FALSE(State(1).paused);
  EXPECT_TRUE(Eventually([&] { return audio.IsFinished(1); }));
}

TEST_F(SdlMediaAudio, VolumeIsClampedToTheMixersRange) {
  struct Case {
    float set, heard;
  };
  // Values above 1 are cut to full volume and negative ones to silence. NaN compares false with
  // every number, so it gets its own case and must come out as silence.
  const Case cases[] = {
      {0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  auto clip = Tone("tone", 0.1);
  VoiceId id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    audio.Start(id, clip, c.set, true, 1);
    // SDL_mixer keeps volume as a whole number from 0 to 128, so the value read back may be off by
    // up to one step.
    EXPECT_NEAR(State(id).volume, c.heard, 1.0 / 128);
    // Moving to another level first makes the next call do the work; otherwise the value left by
    // Start would pass the check.
    audio.SetVolume(id, 0.5f);
    audio.SetVolume(id, c.set);
    EXPECT_NEAR(State(id).volume, c.heard, 1.0 / 128);
    ++id;
  }
}

TEST_F(SdlMediaAudio, AllocatesMoreChannelsWhenAllAreTaken) {
  auto clip = Tone("tone", 0.1);
  std::set<int> channels;
  // SDL_mixer has 8 channels unless more are asked for. All 40 voices loop, so none gives its
  // channel back and each needs one of its own.
  for (VoiceId id = 1; id <= 40; ++id) {
    audio.Start(id, clip, 1, true, 1);
    SdlVoiceState s = State(id);
    EXPECT_TRUE(s.playing) << id;
    channels.insert(s.channel);
  }
  EXPECT_EQ(channels.size(), 40u);
  // A single voice without a channel would add -1 as a distinct value and still leave 40 entries
  // in the set, so -1 is ruled out separately.
  EXPECT_EQ(channels.count(-1), 0u);
  EXPECT_GE(audio.ChannelCount(), 40);
}

TEST_F(SdlMediaAudio, ConvertsEachClipOncePerPitch) {
  auto mono = Tone("mono", 0.2);
  auto stereo = Tone("stereo", 0.2, 22050, 2);
  struct Case {
    std::shared_ptr<AudioClip> clip;
    float pitch;
    double seconds;
  };
  // Pitch divides the playing time: 0.2 s at pitch 2 lasts 0.1 s and at 0.5 lasts 0.4 s. At pitch
  // 50 the clamp gives 0.2 / 10 = 0.02 s. The stereo clip at 22050 Hz keeps its 0.2 s after
  // conversion.
  const Case cases[] = {{mono, 1, 0.2},
                        {mono, 2, 0.1},
                        {mono, 0.5f, 0.4},
                        {stereo, 1, 0.2},
                        {mono, 50, 0.02}};  // pitch clamped to 10
  VoiceId id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip->name() + " at pitch " + std::to_string(c.pitch));
    audio.Start(id, c.clip, 1, false, c.pitch);
    EXPECT_NEAR(State(id).seconds, c.seconds, 0.005);
    ++id;
  }
  // Each of the five cases differs in clip or pitch, so each has added one converted chunk.
  EXPECT_EQ(audio.CachedChunkCount(), 5);
  audio.Start(id, mono, 1, false, 1.001f);  // the same hundredth as pitch 1
  EXPECT_EQ(audio.CachedChunkCount(), 5);
}

TEST_F(SdlMediaAudio, ChunksOfFreedClipsAreDropped) {
  auto first = Tone("first", 0.05);
  audio.Start(1, first, 1, false, 1);
  // The voice is stopped before the test lets go of the clip, so nothing is playing from it when
  // the reference goes.
  audio.Stop(1);
  first.reset();
  audio.Start(2, Tone("second", 0.05), 1, false, 1);
  // Only the second clip's chunk is left, so the first one's entry was gone by the time the second
  // voice had started.
  EXPECT_EQ(audio.CachedChunkCount(), 1);
}

TEST_F(SdlMediaAudio, VoicesWithNothingToPlayAreFinishedAtOnce) {
  audio.Start(1, nullptr, 1, false, 1);
  audio.Start(2, AudioClip::FromSamples("empty", {}), 1, true, 1);
  for (VoiceId id : {1u, 2u}) {
    EXPECT_TRUE(audio.IsFinished(id));
    // The voice is still on record, but with -1 for a channel. Asking the empty clip to loop makes
    // no difference.
    EXPECT_EQ(State(id).channel, -1);
    // SDL_mixer reads channel -1 as all channels, so a -1 passed on by these calls would act on
    // every voice.
    audio.Pause(id);
    audio.SetVolume(id, 0.5f);
    audio.Stop(id);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "SdlAudio"), 0);
}

TEST_F(SdlMediaAudio, OnlyOneInstanceHoldsTheDevice) {
  SdlAudio second(kDummy);
  EXPECT_FALSE(second.OpenDevice());
  EXPECT_EQ(log.Count(LogLevel::Warning, "another SdlAudio holds the device"), 1);
  second.Start(1, Tone("tone", 0.1), 1, false, 1);
  // Without the device the second instance still notes the play in its recorder.
  EXPECT_EQ(second.recorder().plays().size(), 1u);
  audio.Start(1, Tone("tone", 0.1), 1, true, 1);
  EXPECT_TRUE(State(1).playing);
}

TEST(SdlMediaAudioSystem, PlaysWhatTheGameStarts) {
  TestLogSink log;
  Runtime rt{1};
  auto owned = std::make_unique<SdlAudio>(kDummy);
  // The pointer is taken before the move, since the system owns the back end from SetBackend on
  // and the test still needs to inspect it.
  SdlAudio* sdl = owned.get();
  if (!sdl->OpenDevice()) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
  AudioSystem& system = rt.Extension<AudioSystem>();
  system.SetBackend(std::move(owned));

  auto* music = rt.CreateObject("music")->AddComponent<AudioSource>();
  // Automatic start is off, so the explicit calls alone start sounds, and in a known order: the
  // music becomes voice 1 and the click voice 2.
  music->playOnAwake = false;
  music->clip = SoundClips::Get("bgSound");
  music->loop = true;
  music->group = AudioGroup::Music;
  music->Play();
  auto* sounds = rt.CreateObject("sounds")->AddComponent<AudioSource>();
  sounds->playOnAwake = false;
  sounds->PlayOneShot(SoundClips::Get("clickSound"));
  rt.Frame(1 / 60.0f);
  // These must be fatal, since the lines below dereference the optional.
  ASSERT_TRUE(sdl->Inspect(1));
  ASSERT_TRUE(sdl->Inspect(2));
  EXPECT_TRUE(sdl->Inspect(1)->playing);
  EXPECT_NEAR(sdl->Inspect(1)->seconds, music->clip->length(), 0.01);

  system.SetGroupVolume(AudioGroup::Music, 0.5f);
  // The source plays at full volume, so the group's factor of 0.5 is what the mixer channel shows,
  // within one of its 128 steps.
  EXPECT_NEAR(sdl->Inspect(1)->volume, 0.5f, 1.0 / 128);
  system.SetApplicationPaused(true);
  EXPECT_TRUE(sdl->Inspect(1)->paused);
  system.SetApplicationPaused(false);
  EXPECT_FALSE(sdl->Inspect(1)->paused);

  // The click ends on the game's clock, which runs far ahead of the mixer here.
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.0f);
  // Thirty frames of 1/60 s move the game clock on by half a second, after which the system has
  // let go of the click's voice.
  EXPECT_FALSE(sdl->Inspect(2));
  music->Stop();
  EXPECT_FALSE(sdl->Inspect(1));
}

TEST(SdlMediaAudioFallback, WithoutADeviceItTimesAndRecordsLikeHeadless) {
  TestLogSink log;
  {
    SdlAudio audio({.driver = "no-such-driver"});
    audio.SetTime(0);
    audio.Start(1, Tone("once", 0.5), 0.8f, false, 1);
    audio.Start(2, Tone("loop", 0.5), 0.8f, true, 1);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_FALSE(audio.OpenDevice());
    // Two starts and a direct request have all found no device, yet only one warning was logged.
    EXPECT_EQ(log.Count(LogLevel::Warning, "no audio device"), 1);
    ASSERT_EQ(audio.recorder().plays().size(), 2u);
    EXPECT_EQ(audio.recorder().plays()[0].clip, "once");
    EXPECT_FALSE(audio.Inspect(1));

    // With no mixer, time moves only through SetTime. At 0.25 s the 0.5 s clip is half way
    // through; at 1.0 s it has ended, while the looping voice goes on until stopped.
    audio.SetTime(0.25);
    EXPECT_FALSE(audio.IsFinished(1));
    audio.SetVolume(2, 0.3f);
    EXPECT_FLOAT_EQ(audio.recorder().Find(2)->currentVolume, 0.3f);
    audio.SetTime(1.0);
    EXPECT_TRUE(audio.IsFinished(1));
    EXPECT_FALSE(audio.IsFinished(2));
    audio.Stop(2);
    EXPECT_TRUE(audio.IsFinished(2));
  }
  // The failed attempt left SDL as it found it: a later back end still gets a device.
  SdlAudio later(kDummy);
  EXPECT_TRUE(later.OpenDevice());
}

// ---- text ------------------------------------------------------------------------------------------

namespace {

// Finds the first row from the top with a clearly visible pixel. Byte 3 of each RGBA pixel is its
// alpha, and the threshold of 64 out of 255 passes over faint smoothed edges. A bitmap without ink
// gives -1.
int TopInk(const TextBitmap& b) {
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.rgba[(static_cast<size_t>(y) * b.width + x) * 4 + 3] > 64) return y;
  return -1;
}

int BottomInk(const TextBitmap& b) {
  for (int y = b.height - 1; y >= 0; --y)
    for (int x = 0; x < b.width; ++x)
      if (b.rgba[(static_cast<size_t>(y) * b.width + x) * 4 + 3] > 64) return y;
  return -1;
}

// Starts at byte 3 and steps by 4, so it reads only alpha values, with the same threshold as the
// row searches.
size_t InkedPixels(const TextBitmap& b) {
  size_t n = 0;
  for (size_t i = 3; i < b.rgba.size(); i += 4) n += b.rgba[i] > 64;
  return n;
}

class SdlMediaText : public testing::Test {
 protected:
  void SetUp() override {
    // The rasteriser is a member and so is already built here; ok() tells whether it found its
    // font.
    if (!text.ok()) GTEST_SKIP() << "Noto Sans (fonts-noto-core) is not installed";
  }
  SdlText text;
};

}  // namespace

TEST_F(SdlMediaText, RendersEnglishAndVietnameseAsMeasured) {
  for (const char* s : {"Runway", "Tiếng Việt", "Chọn trang phục", "Giày cao gót đẹp"}) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(std::string(s) + (bold ? " bold" : ""));
      auto b = text.Render(s, 32, bold);
      // Fatal, as are the size checks, because the loop below indexes the pixels directly.
      ASSERT_FALSE(b->empty());
      ASSERT_EQ(b->rgba.size(), static_cast<size_t>(b->width) * b->height * 4);
      EXPECT_GT(InkedPixels(*b), 50u);
      EXPECT_GT(b->ascent, 0);
      EXPECT_LT(b->ascent, b->height);
      bool white = true;
      // Looks at every pixel, fully transparent ones included; shape is carried by alpha alone.
      for (size_t i = 0; i < b->rgba.size(); i += 4)
        white &= b->rgba[i] == 255 && b->rgba[i + 1] == 255 && b->rgba[i + 2] == 255;
      EXPECT_TRUE(white) << "colour belongs to the shader";
      TextMetrics m = text.Measure(s, 32, bold);
      // The measured width can be fractional while a bitmap has whole pixels, so up to one pixel
      // of difference is allowed. Height and ascent must agree exactly.
      EXPECT_NEAR(m.width, b->width, 1.0f);
      EXPECT_FLOAT_EQ(m.height, static_cast<float>(b->height));
      EXPECT_FLOAT_EQ(m.ascent, static_cast<float>(b->ascent));
    }
  }
}

TEST_F(SdlMediaText, VietnameseMarksReachAboveTheCapitalsAndBelowTheBaseline) {
  auto marked = text.Render("Tiếng Việt", 48, false);
  auto plain = text.Render("Tieng Viet", 48, false);
  auto capital = text.Render("T", 48, false);
  ASSERT_EQ(marked->height, plain->height);
  // With the baseline at the same row in these bitmaps, their row numbers can be compared
  // directly.
  ASSERT_EQ(marked->ascent, capital->ascent);
  // The stacked circumflex and acute on ế stand well above the T; a missing glyph's box would not.
  EXPECT_LE(TopInk(*marked), TopInk(*capital) - 4);
  EXPECT_LT(TopInk(*marked), TopInk(*plain));
  auto viet = text.Render("Việt", 48, false);
  auto bare = text.Render("Viet", 48, false);
  // The ascent counts the rows above the baseline, so letters without a descender end at about
  // that row. The dot under the marked letter must reach at least three rows further.
  EXPECT_LE(BottomInk(*bare), bare->ascent);
  EXPECT_GE(BottomInk(*viet), viet->ascent + 3) << "the dot below ệ";
}

TEST_F(SdlMediaText, MeasureGrowsWithLengthAndSize) {
  float last = 0;
  for (const char* s : {"R", "Ru", "Run", "Runw", "Runwa", "Runway"}) {
    float w = text.Measure(s, 40, false).width;
    EXPECT_GT(w, last) << s;
    last = w;
  }
  TextMetrics small = text.Measure("Runway", 20, false), mid = text.Measure("Runway", 40, false),
              large = text.Measure("Runway", 80, false);
  // Twice the size gives about twice the width; the tolerance leaves room for rounding of glyph
  // advances.
  EXPECT_NEAR(mid.width / small.width, 2.0f, 0.2f);
  EXPECT_NEAR(large.width / mid.width, 2.0f, 0.2f);
  EXPECT_GT(mid.lineHeight, small.lineHeight);
  EXPECT_GT(large.lineHeight, mid.lineHeight);
  EXPECT_GT(text.Measure("Runway", 40, true).width, mid.width);
  // Real advances, not one width per character.
  EXPECT_LT(text.Measure("iiii", 40, false).width, 0.6f * text.Measure("WWWW", 40, false).width);
  // Between whole sizes the width follows the size.
  float between = text.Measure("Runway", 40.4f, false).width;
  // A size rounded to a whole number would give exactly the width at 40 or at 41, so the strict
  // comparisons on both sides rule that out.
  EXPECT_GT(between, mid.width);
  EXPECT_LT(between, text.Measure("Runway", 41, false).width);
}

TEST_F(SdlMediaText, LineBreaksStackLinesInOneBitmap) {
  auto one = text.Render("Runway", 30, false);
  auto two = text.Render("Runway\nshow", 30, false);
  // The bitmap is as wide as its longest line, here the first.
  EXPECT_EQ(two->width, one->width);
  // Each further line adds one line height rather than the full height of a bitmap.
  EXPECT_EQ(two->height, one->height + one->lineHeight);
  TextMetrics m = text.Measure("Runway\nshow", 30, false);
  EXPECT_FLOAT_EQ(m.height, static_cast<float>(two->height));
  EXPECT_NEAR(m.width, one->width, 1.0f);
  // Ink below the height of a single line shows that the second line was really drawn and not just
  // given room.
  EXPECT_GT(BottomInk(*two), one->height);
}

TEST_F(SdlMediaText, OddInputGivesABitmapRatherThanAFailure) {
  TestLogSink log;
  struct Case {
    std::string text;
    bool ink;
  };
  // Empty, blank and newline-only strings give a bitmap with height but no ink. Invalid UTF-8
  // bytes do not stop the readable letters after them from being drawn.
  const Case cases[] = {
      {"", false}, {"\n", false}, {"   ", false}, {"\xff\xfe broken", true}, {"a\n\nb", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto b = text.Render(c.text, 24, false);
    ASSERT_TRUE(b);
    EXPECT_GT(b->height, 0);
    EXPECT_EQ(InkedPixels(*b) > 0, c.ink);
  }
  auto huge = text.Render("big", 100000, false);
  // Sizes are capped at 512, so a request for 100000 renders like 512 instead of asking for an
  // enormous bitmap.
  EXPECT_EQ(huge->height, text.Render("big", 512, false)->height);
  EXPECT_FALSE(text.Render("tiny", -3, false)->empty());
  EXPECT_EQ(text.Measure("abc", 0, false).width, 0.0f);
  EXPECT_EQ(log.Count(LogLevel::Error, "SdlText"), 0);
}

TEST_F(SdlMediaText, CacheHandsOutOneBitmapPerStyleAndForgetsTheOldest) {
  auto a = text.Render("Runway", 32, false);
  // Compares the shared pointers, so the second call must return the very same bitmap and not an
  // equal one.
  EXPECT_EQ(text.Render("Runway", 32, false), a);
  // Each variant changes one thing from the first: the size, the bold flag, the last flag or the
  // case of a letter. Five distinct ids mean that each of them is part of the cache key.
  std::set<uint64_t> ids{a->id, text.Render("Runway", 33, false)->id, text.Render("Runway", 32, true)->id,
                         text.Render("Runway", 32, false, true)->id, text.Render("runway", 32, false)->id};
  EXPECT_EQ(ids.size(), 5u);

  SdlText small({.cacheBytes = a->rgba.size() * 3});
  auto first = small.Render("Runway", 32, false);
  // Copied before the cache is pushed over its limit, to compare with afterwards.
  const std::vector<uint8_t> pixels = first->rgba;
  for (const char* s : {"one", "two", "three", "four", "five"}) small.Render(s, 32, false);
  EXPECT_LE(small.CachedBytes(), a->rgba.size() * 3);
  // A new id shows that the first bitmap was dropped and had to be rendered again, while the
  // test's own pointer kept the old one alive.
  EXPECT_NE(small.Render("Runway", 32, false)->id, first->id);
  EXPECT_EQ(first->rgba, pixels) << "a bitmap handed out stays whole after it leaves the cache";
}

TEST_F(SdlMediaText, MeasureHookServesLayoutWhileItsOwnerLives) {
  Runtime rt{1};
  // Looks the hook up again on each call, so it follows the change when the owner goes away.
  auto measure = [&](std::string_view s) {
    return rt.Extension<ui::TextMeasure>().measure(s, 40, false, false, "");
  };
  {
    SdlText owner;
    owner.InstallAsMeasure(rt);
    EXPECT_EQ(rt.Extension<ui::TextMeasure>().measure, &SdlText::MeasureHook);
    EXPECT_FLOAT_EQ(measure("iiii"), owner.Measure("iiii", 40, false).width);
    EXPECT_LT(measure("iiii"), measure("WWWW"));
  }
  // The owner's destruction put the default measure back, so layout does not call into a
  // rasteriser that no longer exists.
  EXPECT_FLOAT_EQ(measure("iiii"), ui::DefaultMeasure("iiii", 40, false, false, ""));
}

TEST(SdlMediaTextFonts, MissingOrBrokenFontsFallBackWithOneError) {
  const std::string junk = (std::filesystem::temp_directory_path() / "sdl-media-not-a-font.ttf").string();
  // The temporary stream closes at the end of this statement, so the junk is on disk before a font
  // is loaded from it.
  std::ofstream(junk) << "this is not a font";
  for (const std::string& path : {std::string("/nonexistent/NotoSans-Regular.ttf"), junk}) {
    SCOPED_TRACE(path);
    // A new sink for each path, so the count below starts from zero.
    TestLogSink log;
    SdlText broken({.regularFont = path});
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(broken.Render("Runway", 32, false)->empty());
    EXPECT_TRUE(broken.Render("Runway", 32, true)->empty());
    EXPECT_FLOAT_EQ(broken.Measure("abcd", 20, false).width,
                    ui::DefaultMeasure("abcd", 20, false, false, ""));
    // Two renders and a measure have used the broken font, but the failure was logged once.
    EXPECT_EQ(log.Count(LogLevel::Error, path), 1);
  }
  std::filesystem::remove(junk);
}

TEST(SdlMediaTextFonts, MissingBoldFaceUsesTheRegularOne) {
  std::optional<std::string> regular;
  {
    // The search has a sink of its own, so whatever it logs stays out of the counts below.
    TestLogSink quiet;
    regular = FindFontFile(false);
  }
  if (!regular) GTEST_SKIP() << "Noto Sans (fonts-noto-core) is not installed";
  TestLogSink log;
  SdlText text({.regularFont = *regular, .boldFont = "/nonexistent/NotoSans-Bold.ttf"});
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(log.Count(LogLevel::Warning, "bold"), 1);
  // A real bold face is wider, so equal widths show that both styles came from the regular font.
  EXPECT_EQ(text.Render("Runway", 32, true)->width, text.Render("Runway", 32, false)->width);
}

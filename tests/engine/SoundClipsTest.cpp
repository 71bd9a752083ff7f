/*
 * Checks the game's synthesised sounds by analysing their samples. A table of names with accepted
 * lengths drives most of the tests, so each clip meets the same rules on level, finiteness,
 * repeatability and silent ends. The background music is the exception: it loops, so its end has
 * to run on into its start. Get hands out one shared clip for a name, also when two threads ask at
 * once, while Generate makes a new one on each call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/SoundClips.h"

using namespace engine;

namespace {

struct ClipCase {
  const char* name;
  float minSeconds, maxSeconds;
};

// The sounds the game plays, with lengths a player would accept for each.
const ClipCase kClips[] = {
    {"clickSound", 0.02f, 0.15f},  {"circleSound", 0.4f, 2.0f}, {"wearFailSound", 0.2f, 1.0f},
    {"addGoldSound", 0.15f, 0.8f}, {"drumSound", 1.0f, 4.0f},   {"clapSoundWin", 1.0f, 4.0f},
    {"voteSound", 0.1f, 0.6f},     {"photoSound", 0.1f, 0.6f},  {"timeUpSound", 0.5f, 2.5f},
    {"rate13Sound", 0.5f, 2.5f},   {"rate45Sound", 0.5f, 2.5f}, {"bgSound", 8.0f, 16.0f},
};

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

// Covers the half-open range from..to. The divisor is at least 1, so an empty range gives 0 and
// not a division by zero.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

// One channel of an interleaved clip.
std::vector<float> Channel(const AudioClip& clip, int channel) {
  // Samples of the channels alternate, so channel 1 of a stereo clip is read from indices 1, 3, 5
  // and so on.
  std::vector<float> out;
  for (size_t i = channel; i < clip.samples().size(); i += clip.channels()) out.push_back(clip.samples()[i]);
  return out;
}

}  // namespace

TEST(SoundClips, EveryGameSoundIsThereWithAFittingLengthAndLevel) {
  std::vector<std::string> expected;
  for (const ClipCase& c : kClips) expected.push_back(c.name);
  // The match works both ways: a sound added to SoundClips without a row in kClips fails here too.
  EXPECT_THAT(SoundClips::Names(), testing::UnorderedElementsAreArray(expected));

  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.name);
    auto clip = SoundClips::Get(c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->sampleRate(), SoundClips::kSampleRate);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    // Peak cannot catch a NaN, because std::max(peak, NaN) keeps peak, so finiteness needs its own
    // check.
    EXPECT_TRUE(std::all_of(clip->samples().begin(), clip->samples().end(),
                            [](float v) { return std::isfinite(v); }));
    float peak = Peak(clip->samples());
    EXPECT_LE(peak, 1.0f);
    EXPECT_GE(peak, 0.3f) << "too quiet to hear over the music";
  }
}

TEST(SoundClips, AreMadeOnceAndIdenticallyEveryTime) {
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.name);
    auto shared = SoundClips::Get(c.name);
    EXPECT_EQ(SoundClips::Get(c.name), shared);
    auto fresh = SoundClips::Generate(c.name);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.get(), shared.get());
    EXPECT_EQ(fresh->channels(), shared->channels());
    // Samples are compared exactly, with no tolerance, so the synthesis may not depend on unseeded
    // randomness or on earlier calls.
    EXPECT_TRUE(fresh->samples() == shared->samples()) << "synthesis is not deterministic";
  }
}

// The loading screen starts the warm-up; the game may ask for a clip on another thread meanwhile.
TEST(SoundClips, MadeInTheBackgroundEachIsStillOneClip) {
  SoundClips::PrepareAll();
  std::vector<std::shared_ptr<const AudioClip>> here, there;
  std::thread other([&] {
    for (const std::string& name : SoundClips::Names()) there.push_back(SoundClips::Get(name));
  });
  // This thread walks the names backwards while the other walks them forwards, so they request
  // clips in different orders. Inserting at the front restores the order of Names(). The loop
  // compares iterators from separate calls, so Names() must return the same container each time.
  for (auto it = SoundClips::Names().rbegin(); it != SoundClips::Names().rend(); ++it)
    here.insert(here.begin(), SoundClips::Get(*it));
  other.join();
  SoundClips::PrepareAll();  // again: nothing more happens
  // This compares pointers, not samples: both threads must hold the very same clips.
  EXPECT_EQ(here, there);
  for (const auto& clip : here) EXPECT_TRUE(clip);
}

TEST(SoundClips, OneShotsStartAndEndInSilence) {
  // A clip that starts or stops on a non-zero sample clicks audibly on every play.
  for (const ClipCase& c : kClips) {
    auto clip = SoundClips::Get(c.name);
    // The music does not end in silence. Its seam has a test of its own below.
    if (clip->name() == "bgSound") continue;
    SCOPED_TRACE(c.name);
    const auto& s = clip->samples();
    ASSERT_GT(s.size(), 2u);
    EXPECT_LT(std::abs(s.front()), 0.01f);
    EXPECT_LT(std::abs(s.back()), 0.001f);
  }
}

TEST(SoundClips, MusicLoopJoinsItsStartWithoutAStep) {
  auto music = SoundClips::Get("bgSound");
  ASSERT_TRUE(music);
  ASSERT_EQ(music->channels(), 2);
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch == 0 ? "left" : "right");
    std::vector<float> s = Channel(*music, ch);
    const size_t n = s.size();
    ASSERT_GT(n, 4096u);
    // The steps and bends around the seam, on both sides of it; the seam itself must look like them.
    float step = 0, bend = 0;
    // Finds the largest first difference (step) and second difference (bend) within 256 samples of
    // either end. Neither includes the seam, and bend starts at i = 2 because i = 1 would read
    // s[n], past the end.
    for (size_t i = 1; i < 256; ++i) {
      step = std::max({step, std::abs(s[i] - s[i - 1]), std::abs(s[n - i] - s[n - i - 1])});
      if (i >= 2)
        bend = std::max({bend, std::abs(s[i] - 2 * s[i - 1] + s[i - 2]),
                         std::abs(s[n - i + 1] - 2 * s[n - i] + s[n - i - 1])});
    }
    // Playback goes from the last sample straight to the first. With s[n - 1] = 0.10 and s[0] =
    // 0.12 the seam step is 0.02, which passes if the largest neighbouring step is at least
    // 0.0134.
    const float seamStep = s[0] - s[n - 1];
    const float lastStep = s[n - 1] - s[n - 2];
    const float firstStep = s[1] - s[0];
    EXPECT_LE(std::abs(seamStep), 1.5f * step);
    // A small step can still hide a kink, so the change of slope is checked on both sides of the
    // seam.
    EXPECT_LE(std::abs(seamStep - lastStep), 1.5f * bend);
    EXPECT_LE(std::abs(firstStep - seamStep), 1.5f * bend);
    // Silence at both ends would pass the test above and still break the groove at every loop.
    EXPECT_GT(Rms(s, n - n / 64, n), 0.3 * Rms(s, 0, n));
    EXPECT_GT(Rms(s, 0, n / 64), 0.3 * Rms(s, 0, n));
  }
}

TEST(SoundClips, UnknownNameIsNullWithAWarning) {
  TestLogSink log;
  EXPECT_FALSE(SoundClips::Has("doorbell"));
  EXPECT_EQ(SoundClips::Get("doorbell"), nullptr);
  EXPECT_EQ(SoundClips::Generate("doorbell"), nullptr);
  // The three calls together log one warning.
  EXPECT_EQ(log.Count(LogLevel::Warning, "doorbell"), 1);
}

#include "engine/SoundClips.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iterator>
#include <map>
#include <mutex>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr double kRate = SoundClips::kSampleRate;
constexpr double kTwoPi = 6.283185307179586476925;

size_t Frames(double seconds) { return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kRate)); }
double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Accumulates in double; converted once the clip is finished.
using Track = std::vector<double>;

void Grow(Track& t, size_t size) {
  if (t.size() < size) t.resize(size, 0.0);
}

// Splitmix64: tiny, and the same numbers everywhere.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  double Uniform(double lo, double hi) {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return lo + (hi - lo) * static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }
  double White() { return Uniform(-1, 1); }

 private:
  uint64_t state_;
};

// RBJ cookbook biquads; a fresh one per note so every note starts from rest.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

  static Biquad Make(int kind, double freq, double q) {
    double w = kTwoPi * freq / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Biquad f;
    double a0 = 1 + alpha;
    if (kind == 0) {  // low-pass
      f.b0 = f.b2 = (1 - c) / 2 / a0;
      f.b1 = (1 - c) / a0;
    } else if (kind == 1) {  // high-pass
      f.b0 = f.b2 = (1 + c) / 2 / a0;
      f.b1 = -(1 + c) / a0;
    } else {  // band-pass, 0 dB at the centre
      f.b0 = alpha / a0;
      f.b1 = 0;
      f.b2 = -alpha / a0;
    }
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
  static Biquad LowPass(double freq, double q = 0.7071) { return Make(0, freq, q); }
  static Biquad HighPass(double freq, double q = 0.7071) { return Make(1, freq, q); }
  static Biquad BandPass(double freq, double q) { return Make(2, freq, q); }

  double operator()(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Rises linearly over `attack`, then decays with time constant `tau`.
double Strike(double t, double attack, double tau) {
  return t < attack ? t / attack : std::exp(-(t - attack) / tau);
}

// Rises over `attack`, holds until `release`, then decays with time constant `tau`.
double Gate(double t, double attack, double release, double tau) {
  if (t < attack) return t / attack;
  if (t < release) return 1;
  return std::exp(-(t - release) / tau);
}

// A sine table with linear interpolation: far cheaper than std::sin per sample, and its error
// (below 1e-6) is far under what 16-bit output can carry.
double Sine(double cycles) {
  constexpr int kSize = 4096;
  // An array, so nothing is freed at exit while the warm-up thread may still read it.
  static const std::array<double, kSize + 1> table = [] {
    std::array<double, kSize + 1> t{};
    for (int i = 0; i <= kSize; ++i) t[i] = std::sin(kTwoPi * i / kSize);
    return t;
  }();
  double x = (cycles - std::floor(cycles)) * kSize;
  size_t i = std::min(static_cast<size_t>(x), static_cast<size_t>(kSize - 1));
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<double>(i));
}

auto Constant(double v) {
  return [v](double) { return v; };
}

// Sum of integer harmonics (multiple, level) of one pitch curve under one envelope, over
// [start, start + seconds); the curves take the time since the start.
template <class Freq, class Amp>
void AddHarmonics(Track& out, double start, double seconds, Freq freq,
                  std::initializer_list<std::pair<int, double>> partials, Amp amp) {
  size_t s = Frames(start), n = Frames(seconds);
  Grow(out, s + n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate, sum = 0;
    for (auto [multiple, level] : partials) sum += Sine(phase * multiple) * level;
    out[s + i] += sum * amp(t);
    phase += freq(t) / kRate;
    phase -= std::floor(phase);
  }
}

template <class Freq, class Amp>
void AddTone(Track& out, double start, double seconds, Freq freq, Amp amp) {
  AddHarmonics(out, start, seconds, freq, {{1, 1.0}}, amp);
}

// Filtered white noise × amp over [start, start + seconds).
template <class Amp>
void AddNoise(Track& out, double start, double seconds, Noise& noise, Biquad filter, Amp amp) {
  size_t s = Frames(start), n = Frames(seconds);
  Grow(out, s + n);
  for (size_t i = 0; i < n; ++i) out[s + i] += filter(noise.White()) * amp(static_cast<double>(i) / kRate);
}

// Band-limited saw (polyBLEP), so the pads do not alias.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

template <class Amp>
void AddSaw(Track& out, double seconds, double freq, Biquad filter, Amp amp) {
  size_t n = Frames(seconds);
  Grow(out, n);
  double phase = 0, dt = freq / kRate;
  for (size_t i = 0; i < n; ++i) {
    double saw = 2 * phase - 1 - PolyBlep(phase, dt);
    out[i] += filter(saw) * amp(static_cast<double>(i) / kRate);
    phase += dt;
    phase -= std::floor(phase);
  }
}

void Mix(Track& out, double start, const Track& src, double gain) {
  size_t s = Frames(start);
  Grow(out, s + src.size());
  for (size_t i = 0; i < src.size(); ++i) out[s + i] += src[i] * gain;
}

// Equal-power pan, -1 left .. +1 right.
void MixPanned(Track& left, Track& right, double start, const Track& src, double gain, double pan) {
  double angle = (std::clamp(pan, -1.0, 1.0) + 1) * kTwoPi / 8;
  Mix(left, start, src, gain * std::cos(angle));
  Mix(right, start, src, gain * std::sin(angle));
}

void ScaleToPeak(std::vector<Track*> tracks, double peak) {
  double top = 0;
  for (Track* t : tracks)
    for (double v : *t) top = std::max(top, std::abs(v));
  if (top <= 0) return;
  for (Track* t : tracks)
    for (double& v : *t) v *= peak / top;
}

// A one-shot: cut to `seconds`, faded to silence over its last `fade` seconds, scaled to `peak`.
std::shared_ptr<AudioClip> OneShot(std::string name, Track t, double seconds, double fade, double peak) {
  t.resize(Frames(seconds), 0.0);
  size_t fadeFrames = std::min(t.size(), Frames(fade));
  for (size_t i = 0; i < fadeFrames; ++i) {
    size_t at = t.size() - 1 - i;
    t[at] *= static_cast<double>(i) / static_cast<double>(fadeFrames);
  }
  ScaleToPeak({&t}, peak);
  return AudioClip::FromSamples(std::move(name), std::vector<float>(t.begin(), t.end()),
                                SoundClips::kSampleRate, 1);
}

// ---- percussion, shared by the one-shots and the music --------------------------------------------

void Kick(Track& out, double at, double gain) {
  AddTone(
      out, at, 0.6, [](double t) { return 48 + 95 * std::exp(-t / 0.03); },
      [gain](double t) { return Strike(t, 0.002, 0.13) * gain; });
}

void Snare(Track& out, double at, double gain, double tau, Noise& noise) {
  AddNoise(out, at, tau * 7, noise, Biquad::BandPass(2200, 0.6),
           [=](double t) { return Strike(t, 0.0008, tau) * gain; });
  AddTone(out, at, tau * 5, Constant(185),
          [=](double t) { return Strike(t, 0.001, tau * 0.6) * gain * 0.35; });
}

void Hat(Track& out, double at, double gain, Noise& noise) {
  AddNoise(out, at, 0.18, noise, Biquad::HighPass(7000),
           [gain](double t) { return Strike(t, 0.0005, 0.025) * gain; });
}

// One pair of hands: three quick bursts, the last one ringing a little.
void Clap(Track& out, double at, double gain, double centre, Noise& noise) {
  const double offsets[] = {0, noise.Uniform(0.004, 0.008), noise.Uniform(0.010, 0.015)};
  const double levels[] = {0.55, 0.8, 1.0};
  for (int i = 0; i < 3; ++i) {
    double tau = i == 2 ? 0.012 : 0.003;
    AddNoise(out, at + offsets[i], tau * 8, noise, Biquad::BandPass(centre, 1.2),
             [=](double t) { return Strike(t, 0.0003, tau) * gain * levels[i]; });
  }
}

// A struck bell: partials (ratio, level, decay) of one pitch.
void Bell(Track& out, double at, double seconds, double freq, double gain) {
  struct Partial {
    double ratio, level, tau;
  };
  static constexpr Partial partials[] = {
      {1, 1, 0.34}, {2, 0.5, 0.22}, {3, 0.26, 0.15}, {4.2, 0.13, 0.09}, {5.4, 0.06, 0.06}};
  for (const Partial& p : partials)
    AddTone(out, at, seconds, Constant(freq * p.ratio),
            [=](double t) { return Strike(t, 0.002, p.tau) * p.level * gain; });
}

// ---- the clips -------------------------------------------------------------------------------------

std::shared_ptr<AudioClip> MakeClick() {
  Track t;
  Noise noise(0xC11C);
  AddTone(t, 0, 0.05, Constant(2100), [](double x) { return Strike(x, 0.0004, 0.006) * 0.8; });
  AddTone(t, 0, 0.05, Constant(4300), [](double x) { return Strike(x, 0.0003, 0.003) * 0.3; });
  AddNoise(t, 0, 0.02, noise, Biquad::HighPass(3000),
           [](double x) { return Strike(x, 0.0002, 0.0015) * 0.35; });
  return OneShot("clickSound", std::move(t), 0.05, 0.006, 0.6);
}

std::shared_ptr<AudioClip> MakeRing() {
  Track t;
  Bell(t, 0, 1.4, MidiHz(84), 0.8);      // C6
  Bell(t, 0.085, 1.4, MidiHz(91), 1.0);  // G6
  return OneShot("circleSound", std::move(t), 1.4, 0.3, 0.7);
}

std::shared_ptr<AudioClip> MakeFail() {
  Track t;
  auto buzz = [&](double at, double seconds, double from, double to) {
    auto pitch = [=](double x) { return from + (to - from) * x / seconds; };
    auto amp = [=](double x) { return Gate(x, 0.006, seconds - 0.05, 0.025); };
    AddHarmonics(t, at, seconds, pitch, {{1, 1}, {3, 0.27}, {5, 0.16}, {7, 0.1}, {9, 0.06}}, amp);
  };
  buzz(0, 0.17, 311.1, 293.7);
  buzz(0.2, 0.36, 233.1, 207.7);
  return OneShot("wearFailSound", std::move(t), 0.6, 0.05, 0.6);
}

std::shared_ptr<AudioClip> MakeCoin() {
  Track t;
  AddHarmonics(t, 0, 0.09, Constant(MidiHz(83)), {{1, 1}, {3, 0.3}, {5, 0.15}},
               [](double x) { return Gate(x, 0.002, 0.07, 0.005); });  // B5
  AddHarmonics(t, 0.075, 0.48, Constant(MidiHz(88)), {{1, 1}, {3, 0.3}, {5, 0.15}},
               [](double x) { return Strike(x, 0.002, 0.12); });  // E6
  return OneShot("addGoldSound", std::move(t), 0.55, 0.06, 0.55);
}

std::shared_ptr<AudioClip> MakeDrumRoll() {
  Track t;
  Noise noise(0xD2D2);
  const double rollEnd = 1.75, accent = 1.82;
  int stroke = 0;
  for (double at = 0; at < rollEnd; at += 0.042, ++stroke) {
    double progress = at / rollEnd;
    double gain = (0.25 + 0.55 * progress * progress) * (stroke % 2 ? 0.85 : 1.0);
    Snare(t, std::max(0.0, at + noise.Uniform(-0.004, 0.004)), gain, 0.05, noise);
  }
  Snare(t, accent, 1.2, 0.12, noise);
  Kick(t, accent, 1.0);
  AddNoise(t, accent, 1.5, noise, Biquad::HighPass(5000),
           [](double x) { return Strike(x, 0.001, 0.4) * 0.5; });
  return OneShot("drumSound", std::move(t), 3.3, 0.3, 0.7);
}

std::shared_ptr<AudioClip> MakeApplause() {
  Track t;
  Noise noise(0xA991);
  for (int person = 0; person < 14; ++person) {
    double period = noise.Uniform(0.19, 0.26), start = noise.Uniform(0, 0.25), stop = noise.Uniform(1.7, 2.4);
    double level = noise.Uniform(0.5, 1.0), centre = noise.Uniform(900, 2000);
    for (double at = start; at < stop; at += period) {
      double fade = std::min(1.0, (stop - at) / 0.6) * std::min(1.0, (at + 0.1) / 0.35);
      Clap(t, std::max(0.0, at + noise.Uniform(-0.015, 0.015)), level * fade, centre, noise);
    }
  }
  return OneShot("clapSoundWin", std::move(t), 2.6, 0.15, 0.6);
}

std::shared_ptr<AudioClip> MakeVote() {
  Track t;
  auto sweep = [](double x) { return 520 * std::pow(2.5, std::min(x / 0.09, 1.0)); };
  AddHarmonics(t, 0, 0.3, sweep, {{1, 1}, {2, 0.25}}, [](double x) { return Strike(x, 0.003, 0.07); });
  return OneShot("voteSound", std::move(t), 0.3, 0.04, 0.6);
}

std::shared_ptr<AudioClip> MakeShutter() {
  Track t;
  Noise noise(0x5A07);
  auto click = [&](double at, double gain) {
    AddNoise(t, at, 0.04, noise, Biquad::HighPass(2500),
             [=](double x) { return Strike(x, 0.0002, 0.004) * gain; });
    AddTone(t, at, 0.06, Constant(130), [=](double x) { return Strike(x, 0.0005, 0.012) * gain * 0.5; });
  };
  click(0, 1.0);
  AddNoise(t, 0.012, 0.07, noise, Biquad::BandPass(3200, 4),
           [](double x) { return Gate(x, 0.004, 0.055, 0.004) * 0.12; });
  click(0.09, 0.7);
  return OneShot("photoSound", std::move(t), 0.3, 0.05, 0.7);
}

std::shared_ptr<AudioClip> MakeTimeUp() {
  Track t;
  auto beep = [&](double at, double seconds, double freq) {
    AddHarmonics(t, at, seconds + 0.08, Constant(freq), {{1, 1}, {3, 0.3}, {5, 0.12}},
                 [=](double x) { return Gate(x, 0.004, seconds - 0.02, 0.012); });
  };
  for (int i = 0; i < 3; ++i) beep(0.25 * i, 0.12, MidiHz(81));  // A5
  beep(0.75, 0.6, MidiHz(84));                                   // C6
  return OneShot("timeUpSound", std::move(t), 1.5, 0.08, 0.6);
}

std::shared_ptr<AudioClip> MakeSadVote() {
  Track t;
  struct Note {
    double at, seconds;
    int midi;
  };
  static constexpr Note notes[] = {{0, 0.28, 62}, {0.3, 0.28, 61}, {0.6, 0.28, 60}, {0.9, 0.75, 59}};
  for (const Note& n : notes) {
    double base = MidiHz(n.midi);
    bool last = n.midi == 59;
    auto pitch = [=](double x) {
      return base * (last && x > 0.15 ? 1 + 0.012 * std::sin(kTwoPi * 5.5 * x) : 1);
    };
    auto amp = [=](double x) { return Gate(x, 0.04, n.seconds - 0.05, 0.05); };
    AddHarmonics(t, n.at, n.seconds + 0.25, pitch,
                 {{1, 1}, {2, 0.44}, {3, 0.27}, {4, 0.19}, {5, 0.14}, {6, 0.12}, {7, 0.1}}, amp);
  }
  return OneShot("rate13Sound", std::move(t), 1.8, 0.1, 0.6);
}

std::shared_ptr<AudioClip> MakeHappyVote() {
  Track t;
  const int arpeggio[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) Bell(t, 0.08 * i, 1.2, MidiHz(arpeggio[i]), i == 3 ? 1.0 : 0.75);
  Bell(t, 0.32, 1.1, MidiHz(88), 0.35);  // E6 sparkle
  return OneShot("rate45Sound", std::move(t), 1.5, 0.3, 0.7);
}

// 120 bpm, eight bars of Am F C G twice: four-on-the-floor kick, claps on two and four, off-beat hats,
// an octave bass, a soft saw pad and a plucked arpeggio with an echo that climbs in the second half.
// Notes ringing past the end are folded onto the start, so looping it sounds like one endless track.
// Each distinct note is rendered once and mixed wherever it recurs.
std::shared_ptr<AudioClip> MakeMusic() {
  constexpr double kBeat = 0.5, kBar = 4 * kBeat;
  constexpr int kBars = 8;
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const int roots[4] = {45, 41, 48, 43};
  const int arpLow[8] = {0, 1, 2, 1, 0, 1, 2, 3}, arpHigh[8] = {2, 3, 4, 3, 2, 3, 4, 5};
  Noise noise(0xB6B6);

  Track kick;
  Kick(kick, 0, 1.0);
  std::vector<Track> claps(4), hats(4);
  for (Track& c : claps) {
    Clap(c, 0, 0.35, 1400, noise);
    Snare(c, 0, 0.2, 0.06, noise);
  }
  for (Track& h : hats) Hat(h, 0, 1.0, noise);

  std::map<int, Track> bassNotes, plucks;
  auto bass = [&](int midi) -> const Track& {
    Track& t = bassNotes[midi];
    if (t.empty())
      AddHarmonics(t, 0, 0.35, Constant(MidiHz(midi)), {{1, 1.0}, {2, 0.3}, {3, 0.12}},
                   [](double x) { return Gate(x, 0.004, 0.2, 0.03) * std::exp(-x / 0.3); });
    return t;
  };
  auto pluck = [&](int midi) -> const Track& {
    Track& t = plucks[midi];
    if (t.empty())
      AddHarmonics(t, 0, 0.7, Constant(MidiHz(midi)), {{1, 1.0}, {2, 0.35}, {3, 0.1}},
                   [](double x) { return Strike(x, 0.002, 0.18); });
    return t;
  };
  // A chord's pad, two detuned saws per note spread left and right.
  auto pad = [&](int c) {
    std::pair<Track, Track> out;
    for (int i = 0; i < 3; ++i)
      for (double detune : {-7.0, 7.0}) {
        Track voice;
        AddSaw(voice, kBar + 1.5, MidiHz(chords[c][i]) * std::pow(2.0, detune / 1200), Biquad::LowPass(1400),
               [=](double x) { return Gate(x, 0.4, kBar, 0.25); });
        MixPanned(out.first, out.second, 0, voice, 0.08, detune < 0 ? -0.5 : 0.5);
      }
    return out;
  };

  // Sized once for the loop and the notes ringing past its end (the pads' 1.5 s is the longest),
  // so mixing never reallocates a 16-second track.
  Track left, right;
  Grow(left, Frames(kBars * kBar + 2.0));
  Grow(right, left.size());
  int hit = 0;
  for (int bar = 0; bar < kBars; ++bar) {
    const double start = bar * kBar;
    const int c = bar % 4;
    for (int beat = 0; beat < 4; ++beat, ++hit) {
      double at = start + beat * kBeat;
      MixPanned(left, right, at, kick, 0.9, 0);
      if (beat % 2) MixPanned(left, right, at, claps[hit % 4], 0.9, 0);
      MixPanned(left, right, at + kBeat / 2, hats[hit % 4], 0.22, 0.3);
      MixPanned(left, right, at + kBeat / 4, hats[(hit + 1) % 4], 0.07, 0.3);
      MixPanned(left, right, at + 3 * kBeat / 4, hats[(hit + 2) % 4], 0.07, 0.3);
    }
    for (int eighth = 0; eighth < 8; ++eighth)
      MixPanned(left, right, start + eighth * kBeat / 2, bass(roots[c] + (eighth % 2 ? 12 : 0)), 0.5, 0);

    const int* pattern = bar < kBars / 2 ? arpLow : arpHigh;
    for (int eighth = 0; eighth < 8; ++eighth) {
      int step = pattern[eighth];
      const Track& note = pluck(chords[c][step % 3] + 12 * (step / 3) + 12);
      double pan = eighth % 2 ? 0.35 : -0.35, at = start + eighth * kBeat / 2;
      MixPanned(left, right, at, note, 0.22, pan);
      MixPanned(left, right, at + 0.75 * kBeat, note, 0.08, -pan);  // dotted-eighth echo
    }
  }
  // Each chord's pad is made once and laid under every bar of that chord, then dropped: the four
  // pads together would be as large as the whole track.
  for (int c = 0; c < 4; ++c) {
    const std::pair<Track, Track> voices = pad(c);
    for (int bar = c; bar < kBars; bar += 4) {
      Mix(left, bar * kBar, voices.first, 1);
      Mix(right, bar * kBar, voices.second, 1);
    }
  }

  const size_t frames = Frames(kBars * kBar);
  for (Track* t : {&left, &right}) {
    for (size_t i = frames; i < t->size(); ++i) (*t)[i % frames] += (*t)[i];
    t->resize(frames, 0.0);
  }
  ScaleToPeak({&left, &right}, 0.6);
  std::vector<float> samples(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<float>(left[i]);
    samples[2 * i + 1] = static_cast<float>(right[i]);
  }
  left = {};
  right = {};
  return AudioClip::FromSamples("bgSound", std::move(samples), SoundClips::kSampleRate, 2);
}

using Maker = std::shared_ptr<AudioClip> (*)();
struct Entry {
  const char* name;
  Maker make;
};
constexpr Entry kClips[] = {
    {"clickSound", &MakeClick},    {"circleSound", &MakeRing},      {"wearFailSound", &MakeFail},
    {"addGoldSound", &MakeCoin},   {"drumSound", &MakeDrumRoll},    {"clapSoundWin", &MakeApplause},
    {"voteSound", &MakeVote},      {"photoSound", &MakeShutter},    {"timeUpSound", &MakeTimeUp},
    {"rate13Sound", &MakeSadVote}, {"rate45Sound", &MakeHappyVote}, {"bgSound", &MakeMusic},
};

const Entry* FindEntry(std::string_view name) {
  for (const Entry& e : kClips)
    if (name == e.name) return &e;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& SoundClips::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Entry& e : kClips) out.emplace_back(e.name);
    return out;
  }();
  return names;
}

bool SoundClips::Has(std::string_view name) { return FindEntry(name) != nullptr; }

std::shared_ptr<AudioClip> SoundClips::Generate(std::string_view name) {
  const Entry* e = FindEntry(name);
  return e ? e->make() : nullptr;
}

namespace {

// Each clip is made once, by whichever thread asks first; others asking meanwhile wait for it.
struct ClipCache {
  std::once_flag once[std::size(kClips)];
  std::shared_ptr<const AudioClip> clips[std::size(kClips)];
  std::mutex warmMutex;
  std::future<void> warming;
  std::atomic<bool> stopping{false};
  ~ClipCache() {
    stopping = true;  // the clip being made is finished, the rest left
    if (warming.valid()) warming.wait();
  }

  const std::shared_ptr<const AudioClip>& Make(const Entry& e) {
    const size_t i = static_cast<size_t>(&e - kClips);
    std::call_once(once[i], [&] { clips[i] = e.make(); });
    return clips[i];
  }
};

ClipCache& Cache() {
  static ClipCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const AudioClip> SoundClips::Get(std::string_view name) {
  const Entry* e = FindEntry(name);
  if (!e) {
    Log::Warning("SoundClips: no clip named '" + std::string(name) + "'");
    return nullptr;
  }
  return Cache().Make(*e);
}

void SoundClips::PrepareAll() {
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.warmMutex);
  if (cache.warming.valid()) return;
  cache.warming = std::async(std::launch::async, [&cache] {
    for (const Entry& e : kClips)
      if (!cache.stopping) cache.Make(e);
#if defined(__GLIBC__)
    // The synthesis scratch (tens of megabytes of tracks) was freed into this thread's own arena,
    // which glibc would otherwise keep for the whole run.
    malloc_trim(0);
#endif
  });
}

}  // namespace engine

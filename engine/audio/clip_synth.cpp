/*
 * Computes short mono sounds from sine waves and seeded noise. Looping sounds fill a buffer passed
 * in, while the struck or plucked ones run a wave function through a shared decay envelope. The
 * public makers wrap those samples in named clips; FillSamples instead picks a generator by words
 * in an existing clip's name. Nothing is cached, so each maker call computes its sound anew.
 */
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/math.h"

namespace engine::synth {

namespace {

constexpr float kTwoPi = 2.0f * kPi;

std::shared_ptr<AudioClip> Make(const char* name, std::vector<float> samples) {
  // Length follows from the sample count, so the two agree: 11025 samples make 0.5 s.
  auto clip = AudioClip::Create(name, static_cast<float>(samples.size()) / kSynthRate);
  clip->samples = std::move(samples);
  clip->sampleRate = kSynthRate;
  return clip;
}

// A repeatable noise source; the same sound every run.
struct Noise {
  // Must not be zero: shifts and xors would then yield zero forever, a constant -1 instead of
  // noise.
  std::uint32_t state = 0x9e3779b9u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

void FillEngine(std::vector<float>& out) {
  // 1 s of a 55 Hz note: whole cycles, so the loop is seamless at any pitch.
  out.resize(kSynthRate);
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSynthRate;
    const float p = kTwoPi * kEngineBaseHz * t;
    // Firing pulses: strong low harmonics, a rasp of odd ones.
    float v = 0.55f * std::sin(p) + 0.3f * std::sin(2 * p + 0.4f) + 0.18f * std::sin(3 * p) + 0.1f * std::sin(5 * p + 1.1f) +
              0.06f * std::sin(7 * p);
    v += 0.05f * std::sin(0.5f * p);  // a slight lope
    // The six amplitudes add up to 1.24, so the scaled peak cannot pass about 0.74.
    out[i] = 0.6f * v;
  }
}

void FillSqueal(std::vector<float>& out) {
  // Rubber scrubbing on asphalt: noise through a band-pass that wanders between about
  // 1.2 and 2.4 kHz, loudness fluttering a little. No steady tone in it: not a beep.
  out.resize(kSynthRate);
  Noise n;
  float low = 0.0f, band = 0.0f, peak = 1e-6f;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSynthRate;
    const float centre = 1800.0f + 600.0f * std::sin(kTwoPi * 3.0f * t) * std::sin(kTwoPi * 0.7f * t + 1.3f);
    // Tuning factor of a two-integrator filter, recomputed per sample because the centre moves; at
    // 1800 Hz it is about 0.51. The low and band values carry over from sample to sample.
    const float f = 2.0f * std::sin(kPi * centre / kSynthRate);
    const float q = 0.35f;  // wide: a hiss with a voice, not a whistle
    const float high = n.Next() - low - q * band;
    band += f * high;
    low += f * band;
    const float flutter = 0.8f + 0.2f * std::sin(kTwoPi * 11.0f * t + 0.5f * std::sin(kTwoPi * 2.0f * t));
    out[i] = band * flutter;
    peak = std::max(peak, std::fabs(out[i]));
  }
  // The peak is known only after the whole pass, hence a second loop; its tiny starting value
  // keeps this division off zero.
  for (float& v : out) v *= 0.55f / peak;
  // Fade the last milliseconds into the first so the loop holds.
  const size_t blend = kSynthRate / 100;
  for (size_t i = 0; i < blend; ++i) {
    const float k = static_cast<float>(i) / blend;
    out[out.size() - blend + i] = out[out.size() - blend + i] * (1 - k) + out[i] * k;
  }
}

// Calls wave exactly once per sample in time order, so a wave may keep running state such as noise
// or a filter. The attack ramp reaches full level after 2.5 ms, about 55 samples, which avoids a
// click at the start.
std::vector<float> Decaying(float seconds, float decay, auto&& wave) {
  std::vector<float> out(static_cast<size_t>(seconds * kSynthRate));
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSynthRate;
    const float attack = std::min(1.0f, t * 400.0f);
    out[i] = attack * std::exp(-decay * t) * wave(t);
  }
  return out;
}

std::vector<float> ImpactSamples() {
  Noise n;
  float low = 0.0f;
  return Decaying(0.45f, 9.0f, [&](float t) {
    // One-pole low-pass: each sample moves 8% of the way to fresh noise, leaving a dull rumble.
    low += 0.08f * (n.Next() - low);
    // The thump falls in pitch: the phase (70 - 40t)t has the slope 70 - 80t, so it drops from 70
    // Hz to 34 Hz at 0.45 s.
    return 0.7f * std::sin(kTwoPi * (70.0f - 40.0f * t) * t) + 1.6f * low + 0.15f * n.Next() * std::exp(-30.0f * t);
  });
}

std::vector<float> ClickSamples() {
  return Decaying(0.05f, 90.0f, [](float t) { return 0.6f * std::sin(kTwoPi * 1800.0f * t) + 0.2f * std::sin(kTwoPi * 3600.0f * t); });
}

std::vector<float> ChimeSamples() {
  return Decaying(0.6f, 5.0f, [](float t) {
    const float f = t < 0.12f ? 880.0f : 1320.0f;  // two rising notes
    return 0.45f * std::sin(kTwoPi * f * t) + 0.15f * std::sin(kTwoPi * 2.0f * f * t);
  });
}

std::vector<float> BuzzSamples() {
  return Decaying(0.4f, 4.0f, [](float t) {
    // Open from 0 to 0.14 s and from 0.2 to 0.34 s: two buzzes, with silence before the end, where
    // the envelope alone would still be at about 20%.
    const float gate = std::fmod(t, 0.2f) < 0.14f ? 1.0f : 0.0f;
    const float p = kTwoPi * 140.0f * t;
    return gate * 0.4f * (std::sin(p) + 0.5f * std::sin(3 * p) + 0.3f * std::sin(5 * p));
  });
}

std::vector<float> MusicSamples() {
  // Four chords of two seconds, soft sine pads: music that never tires the ear.
  static constexpr float kChords[4][3] = {{220.0f, 277.18f, 329.63f}, {196.0f, 246.94f, 293.66f},
                                          {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 329.63f}};
  std::vector<float> out(static_cast<size_t>(8 * kSynthRate));
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSynthRate;
    const int c = std::min(3, static_cast<int>(t / 2.0f));
    const float local = t - 2.0f * static_cast<float>(c);
    // Fades each chord in and out over a quarter second, so both the chord changes and the loop
    // point fall at silence.
    const float env = std::min(1.0f, local * 4.0f) * std::min(1.0f, (2.0f - local) * 4.0f);
    float v = 0.0f;
    for (float f : kChords[c]) v += std::sin(kTwoPi * f * t);
    // Adds the chord's first note an octave lower as a bass.
    v += 0.5f * std::sin(kTwoPi * 0.5f * kChords[c][0] * t);
    out[i] = 0.08f * env * v;
  }
  return out;
}

}  // namespace

std::shared_ptr<AudioClip> EngineNote() {
  std::vector<float> s;
  FillEngine(s);
  return Make("Engine", std::move(s));
}

std::shared_ptr<AudioClip> TyreSqueal() {
  std::vector<float> s;
  FillSqueal(s);
  return Make("Skid", std::move(s));
}

std::shared_ptr<AudioClip> Impact() { return Make("Impact", ImpactSamples()); }
std::shared_ptr<AudioClip> UiClick() { return Make("Click", ClickSamples()); }
std::shared_ptr<AudioClip> Purchase() { return Make("Purchase", ChimeSamples()); }
std::shared_ptr<AudioClip> Refusal() { return Make("Refusal", BuzzSamples()); }
std::shared_ptr<AudioClip> MusicLoop() { return Make("Music", MusicSamples()); }

void FillSamples(AudioClip& clip) {
  // The mixer calls this on every capture, so a filled clip must return at once; this also keeps
  // samples made elsewhere.
  if (!clip.samples.empty()) return;
  std::string name = clip.name;
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (name.find(w) != std::string::npos) return true;
    return false;
  };
  // The first match wins, so the order counts: "unlocked" also contains "locked", but the chime
  // words are tested before the buzz words.
  if (has({"engine", "motor"})) FillEngine(clip.samples);
  else if (has({"skid", "squeal", "tyre", "tire", "drift"})) FillSqueal(clip.samples);
  else if (has({"crash", "impact", "hit", "bump"})) clip.samples = ImpactSamples();
  else if (has({"buy", "purchase", "coin", "unlock", "cash", "success"})) clip.samples = ChimeSamples();
  else if (has({"error", "deny", "fail", "alert", "no_money", "locked"})) clip.samples = BuzzSamples();
  else if (has({"music", "theme", "song", "track"})) clip.samples = MusicSamples();
  else clip.samples = ClickSamples();
  // The mixer derives its step from this rate; left at 0, the voice would never advance.
  clip.sampleRate = kSynthRate;
}

}  // namespace engine::synth

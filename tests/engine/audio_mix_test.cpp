// The mixer on the samples it produces: the listener's volume and pause, one-shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "runtime_fixture.h"

namespace {

constexpr int kRate = 48000;

// Root mean square over the samples of both channels, a measure of loudness. It sums in double to
// keep precision over long buffers, and an empty buffer gives 0 instead of a division by zero.
float Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

class AudioMixTest : public testing_support::RuntimeTest {
 protected:
  engine::AudioMixer mixer{kRate};
  std::vector<float> Mix(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f);
    mixer.Mix(runtime, out.data(), frames);
    return out;
  }
  engine::AudioSource& Source(std::shared_ptr<engine::AudioClip> clip, bool loop) {
    auto& s = Create("Speaker").AddComponent<engine::AudioSource>();
    s.clip = std::move(clip);
    s.loop = loop;
    s.playWhenEnabled = false;
    Frames(1);
    s.Play();
    return s;
  }
};

TEST_F(AudioMixTest, ListenerVolumeScalesTheMixAndZeroIsSilent) {
  Source(engine::synth::EngineNote(), true);
  auto& listener = runtime.Service<engine::AudioListener>();
  const float full = Rms(Mix(4800));
  EXPECT_GT(full, 0.05f);
  listener.SetVolume(0.5f);
  // The two calls mix successive stretches of the looping note, 0.1 s each, so their loudness is
  // compared within 10% of full rather than exactly.
  EXPECT_NEAR(Rms(Mix(4800)), 0.5f * full, 0.1f * full);
  listener.SetVolume(0.0f);
  for (float v : Mix(4800)) ASSERT_EQ(v, 0.0f);
  // Volume goes back to 1 first, so the silence that follows can come only from the pause.
  listener.SetVolume(1.0f);
  listener.pause = true;
  for (float v : Mix(4800)) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioMixTest, NothingPlayingIsSilenceAndAStoppedSourceFallsQuiet) {
  for (float v : Mix(512)) ASSERT_EQ(v, 0.0f);  // the buffer is overwritten, not added to
  auto& s = Source(engine::synth::TyreSqueal(), true);
  EXPECT_GT(Rms(Mix(2400)), 0.01f);
  s.mute = true;
  EXPECT_EQ(Rms(Mix(2400)), 0.0f);
  s.mute = false;
  s.Stop();
  EXPECT_EQ(Rms(Mix(2400)), 0.0f);
}

TEST_F(AudioMixTest, OneShotSoundsOnceOverTheClipThenEnds) {
  // With no clip on the source, the one-shot is the single voice to be heard and counted.
  auto& s = Source(nullptr, false);
  auto click = engine::synth::UiClick();
  s.PlayOneShot(click, 1.0f);
  EXPECT_GT(Rms(Mix(1200)), 0.01f);
  EXPECT_EQ(mixer.LastVoiceCount(), 1);
  // One second of audio. No game frame runs between these Mix calls, so it is the mixing itself
  // that carries the one-shot to its end.
  Mix(kRate);  // far past the click's end
  EXPECT_EQ(Rms(Mix(1200)), 0.0f);
  EXPECT_EQ(mixer.LastVoiceCount(), 0);
}

TEST_F(AudioMixTest, ClipsWithoutSamplesAreMadeFromTheirNames) {
  auto named = engine::AudioClip::Create("shop_buy", 0.5f);
  ASSERT_TRUE(named->samples.empty());
  Source(named, false);
  EXPECT_GT(Rms(Mix(2400)), 0.01f);
  EXPECT_EQ(named->sampleRate, engine::synth::kSynthRate);
  EXPECT_FALSE(named->samples.empty());
}

// Many loud voices at once (a full grid revving): the limiter holds every sample under
// its ceiling, and a single quiet voice passes untouched.
TEST_F(AudioMixTest, TheLimiterKeepsAFullGridOutOfClipping) {
  struct Case {
    int voices;
    bool limited;
  } cases[] = {{1, false}, {8, true}, {40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.voices << " voices");
    std::vector<engine::AudioSource*> made;
    for (int i = 0; i < c.voices; ++i) {
      auto& s = Source(engine::synth::EngineNote(), true);
      s.pitch = 1.0f + 0.01f * static_cast<float>(i);
      s.volume = c.voices == 1 ? 0.5f : 1.0f;
      made.push_back(&s);
    }
    const auto out = Mix(kRate / 2);
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, engine::AudioMixer::kCeiling + 1e-6f);
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(mixer.LimiterGain() < 1.0f, c.limited);
    for (auto* s : made) runtime.Destroy(s->GetSceneObject());
    Frames(1);
    Mix(kRate);  // the limiter lets go in silence
  }
}

// A spatial source to the camera's right is heard more on the right, and one ahead
// evenly; farther away, quieter.
TEST_F(AudioMixTest, SpatialSourcesArePlacedAroundTheCamera) {
  auto& cam = Create("Camera");
  cam.SetTag("ViewCamera");
  cam.AddComponent<engine::Camera>();
  auto& s = Source(engine::synth::EngineNote(), true);
  s.spatialBlend = 1.0f;
  auto channels = [&](engine::Vec3 at) {
    s.GetTransform().SetPosition(at);
    Mix(kRate / 10);  // past the glide
    const auto out = Mix(kRate / 10);
    double l = 0.0, r = 0.0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) l += out[i] * out[i], r += out[i + 1] * out[i + 1];
    return std::pair<float, float>{static_cast<float>(std::sqrt(l)), static_cast<float>(std::sqrt(r))};
  };
  const auto [aheadL, aheadR] = channels({0, 0, 5});
  EXPECT_NEAR(aheadL, aheadR, 0.01f * aheadL);
  const auto [rightL, rightR] = channels({5, 0, 0});
  EXPECT_GT(rightR, 3.0f * rightL);
  const auto [leftL, leftR] = channels({-5, 0, 0});
  EXPECT_GT(leftL, 3.0f * leftR);
  const auto [farL, farR] = channels({0, 0, 60});
  EXPECT_LT(farL + farR, 0.5f * (aheadL + aheadR));
}

// The tyre squeal is a hiss, not a tone: no narrow band of its spectrum holds much of
// its energy (a whistle's does). The engine note is the tone it is measured against.
TEST_F(AudioMixTest, TheSquealIsNoiseLikeAndTheEngineATone) {
  auto strongestBand = [](const std::vector<float>& x) {
    // Share of the power in the strongest 30 Hz of a 4096-sample spectrum.
    constexpr size_t n = 4096, width = 6;
    std::vector<double> power(n / 2);
    double total = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
      double re = 0.0, im = 0.0;
      for (size_t i = 0; i < n; ++i) {
        const double a = 2.0 * engine::kPi * static_cast<double>(k * i) / n;
        re += x[i] * std::cos(a);
        im -= x[i] * std::sin(a);
      }
      power[k] = re * re + im * im;
      total += power[k];
    }
    double best = 0.0;
    for (size_t k = 1; k + width < n / 2; ++k) {
      double band = 0.0;
      for (size_t j = 0; j < width; ++j) band += power[k + j];
      best = std::max(best, band / total);
    }
    return best;
  };
  EXPECT_LT(strongestBand(engine::synth::TyreSqueal()->samples), 0.05);
  EXPECT_GT(strongestBand(engine::synth::EngineNote()->samples), 0.3);
}

}  // namespace

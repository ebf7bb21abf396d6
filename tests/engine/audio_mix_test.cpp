// The mixer on the samples it produces: the listener's volume and pause, one-shots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/scene/scene_object.h"
#include "runtime_fixture.h"

namespace {

constexpr int kRate = 48000;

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
  EXPECT_NEAR(Rms(Mix(4800)), 0.5f * full, 0.1f * full);
  listener.SetVolume(0.0f);
  for (float v : Mix(4800)) ASSERT_EQ(v, 0.0f);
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
  auto& s = Source(nullptr, false);
  auto click = engine::synth::UiClick();
  s.PlayOneShot(click, 1.0f);
  EXPECT_GT(Rms(Mix(1200)), 0.01f);
  EXPECT_EQ(mixer.LastVoiceCount(), 1);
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

}  // namespace

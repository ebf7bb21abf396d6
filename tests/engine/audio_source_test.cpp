/*
 * Tests an AudioSource's playback state without mixing any samples: what starts it, what stops it,
 * and how its position moves with pitch and time scale. Source builds a speaker holding the
 * one-second horn clip, and the half-second skid serves as the one-shot. The tests start sounds,
 * advance the runtime with RunFor and then read IsPlaying, Time and the play counters. The last
 * test checks the listener's volume range.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "runtime_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

class AudioTest : public testing_support::RuntimeTest {
 protected:
  std::shared_ptr<AudioClip> horn = AudioClip::Create("Horn", 1.0f);
  std::shared_ptr<AudioClip> skid = AudioClip::Create("Skid", 0.5f);

  AudioSource& Source(bool playWhenEnabled = false) {
    // The fields below are set after AddComponent, yet playWhenEnabled must be in place when the
    // source is enabled; the scope spans the whole set-up for that reason.
    engine::Runtime::BuildScope build(runtime);
    auto& s = Create("Speaker").AddComponent<AudioSource>();
    s.clip = horn;
    s.playWhenEnabled = playWhenEnabled;
    return s;
  }
};

struct PlayCase {
  const char* label;
  bool loop;
  float pitch;
  float timeScale;
  float after;  // seconds of real time
  bool playing;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.label; }

class AudioPlayTime : public AudioTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AudioPlayTime, PlaysForTheClipLengthInGameTime) {
  const PlayCase& c = GetParam();
  AudioSource& s = Source();
  s.loop = c.loop;
  s.pitch = c.pitch;
  runtime.GetTime().timeScale = c.timeScale;
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  RunFor(c.after);
  EXPECT_EQ(s.IsPlaying(), c.playing);
}

// The one-second horn advances by real time times timeScale times pitch. DoublePitchEndsSooner
// covers 0.6 * 2 = 1.2 s and has ended, SlowMotion covers 1.5 * 0.5 = 0.75 s and still plays, and
// PausedGame does not move at all but counts as playing.
INSTANTIATE_TEST_SUITE_P(Table, AudioPlayTime,
                         ::testing::Values(PlayCase{"HalfWay", false, 1, 1, 0.5f, true},
                                           PlayCase{"Ended", false, 1, 1, 1.1f, false},
                                           PlayCase{"Looping", true, 1, 1, 5.0f, true},
                                           PlayCase{"DoublePitchEndsSooner", false, 2, 1, 0.6f, false},
                                           PlayCase{"HalfPitchLasts", false, 0.5f, 1, 1.5f, true},
                                           PlayCase{"PausedGame", false, 1, 0, 3.0f, true},
                                           PlayCase{"SlowMotion", false, 1, 0.5f, 1.5f, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioTest, PlayRestartsAndCounts) {
  AudioSource& s = Source();
  s.Play();
  RunFor(0.8f);
  EXPECT_NEAR(s.Time(), 0.8f, 1e-3f);
  s.Play();
  // 0.8 + 0.5 = 1.3 s is longer than the horn, so without the restart it would have ended.
  RunFor(0.5f);
  EXPECT_TRUE(s.IsPlaying()) << "the second play started the clip over";
  EXPECT_EQ(s.PlayCount(), 2);
  EXPECT_EQ(s.LastPlayedClip(), horn);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0.0f);
}

TEST_F(AudioTest, OneShotsPlayOverTheClipWithoutReplacingIt) {
  AudioSource& s = Source();
  s.PlayOneShot(skid, 0.7f);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.clip, horn);
  EXPECT_EQ(s.LastPlayedClip(), skid);
  EXPECT_EQ(s.OneShotCount(), 1);
  EXPECT_FLOAT_EQ(s.LastOneShotVolume(), 0.7f);
  EXPECT_EQ(s.PlayCount(), 0);
  // Outlasts the 0.5 s skid. The horn was never started, so nothing else keeps the source playing.
  RunFor(0.6f);
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioTest, AnInactiveSourcePlaysNothingAndDisablingStops) {
  AudioSource& s = Source();
  s.SetEnabled(false);
  s.Play();
  s.PlayOneShot(skid);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.PlayCount() + s.OneShotCount(), 0);

  s.SetEnabled(true);
  s.Play();
  // The source itself stays enabled here; deactivating its object is enough to stop it.
  s.GetSceneObject().SetActive(false);
  EXPECT_FALSE(s.IsPlaying());

  s.clip.reset();
  s.GetSceneObject().SetActive(true);
  s.Play();
  EXPECT_FALSE(s.IsPlaying()) << "no clip, no sound";
}

TEST_F(AudioTest, PlayOnAwakeStartsTheClipWhenEnabled) {
  AudioSource& s = Source(/*playWhenEnabled=*/true);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.PlayCount(), 1);
}

TEST_F(AudioTest, ListenerVolumeIsClamped) {
  auto& listener = runtime.Service<engine::AudioListener>();
  EXPECT_FLOAT_EQ(listener.Volume(), 1.0f);
  // Each row is the volume set, then the volume expected back.
  const float cases[][2] = {{0.3f, 0.3f}, {-1, 0}, {4, 1}};
  for (const auto& c : cases) {
    listener.SetVolume(c[0]);
    EXPECT_FLOAT_EQ(listener.Volume(), c[1]) << c[0];
  }
}

}  // namespace

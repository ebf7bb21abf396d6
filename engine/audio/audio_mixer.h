#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/object.h"

namespace engine {

class AudioSource;
class Runtime;

// Turns the runtime's playing audio sources into samples: each source's clip at its
// pitch and volume, one-shots over it, quieter with distance from the main camera and
// placed left or right of it as far as the source is spatial, all times the listener's
// volume; silence while the listener is paused. A limiter keeps the sum of many voices
// out of clipping. Clips without samples get them from the synth by their name.
//
// Two halves, so a sound device can pull samples at its own pace: Capture (main thread,
// once a frame) reads the sources into voices; Render (the device's thread, never at
// the same time as Capture) plays the voices on, however long the frame takes.
// Volume changes glide over a few milliseconds instead of clicking. Nothing allocates
// once every clip has been heard once.
class AudioMixer {
 public:
  explicit AudioMixer(int sampleRate = 48000, size_t maxSources = 160, size_t maxOneShots = 32);

  void Capture(Runtime& runtime);
  // Writes `frames` stereo frames (left, right interleaved) into `out`.
  void Render(float* out, int frames);
  // Both at once, for a caller that mixes on the main thread.
  void Mix(Runtime& runtime, float* out, int frames) {
    Capture(runtime);
    Render(out, frames);
  }
  int SampleRate() const { return rate_; }
  // Voices that made sound in the last Render.
  int LastVoiceCount() const { return lastVoices_; }
  // The limiter's gain now: 1 while the mix stays inside the speaker's range.
  float LimiterGain() const { return limiter_; }

  static constexpr float kCeiling = 0.9f;  // the limiter's peak

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double position = 0.0;  // in clip samples
    double step = 0.0;      // clip samples per output frame
    float left = 0.0f, right = 0.0f;    // gains wanted
    float heardLeft = 0.0f, heardRight = 0.0f;  // gains reached, gliding toward those
    bool loop = false;
    bool playing = false;
  };
  struct Track {
    Handle<AudioSource> source;
    int seenPlays = 0;
    int seenShots = 0;
    Voice voice;
  };
  struct Shot {
    Handle<AudioSource> source;
    float volume = 1.0f;
    Voice voice;
  };
  Track* TrackFor(AudioSource& source);
  // Adds the voice into `out`; false once a clip that does not loop has ended.
  bool Play(Voice& voice, float* out, int frames);
  void Limit(float* out, int frames);

  int rate_;
  std::vector<Track> tracks_;
  std::vector<Shot> shots_;
  float master_ = 1.0f;
  bool paused_ = false;
  int lastVoices_ = 0;
  float limiter_ = 1.0f;
};

}  // namespace engine

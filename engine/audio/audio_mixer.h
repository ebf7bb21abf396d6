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
// pitch and volume, one-shots over it, attenuated with distance from the main camera
// as far as the source is spatial, all times the listener's volume; silence while the
// listener is paused. Clips without samples get them from the synth by their name.
// Mixing allocates nothing once every clip has been heard once.
class AudioMixer {
 public:
  explicit AudioMixer(int sampleRate = 48000, size_t maxSources = 160, size_t maxOneShots = 32);

  // Writes `frames` stereo frames (left, right interleaved) into `out`.
  void Mix(Runtime& runtime, float* out, int frames);
  int SampleRate() const { return rate_; }
  // Voices that made sound in the last Mix.
  int LastVoiceCount() const { return lastVoices_; }

 private:
  struct Track {
    Handle<AudioSource> source;
    int seenPlays = 0;
    int seenShots = 0;
    double position = 0.0;  // in clip samples
  };
  struct Shot {
    std::shared_ptr<AudioClip> clip;
    Handle<AudioSource> source;
    double position = 0.0;
    float volume = 1.0f;
  };
  Track* TrackFor(AudioSource& source);
  // Adds the clip from `position` on into `out`; false once a clip that does not loop has ended.
  bool Render(const AudioClip& clip, double& position, double step, bool loop, float gain, float* out, int frames);

  int rate_;
  std::vector<Track> tracks_;
  std::vector<Shot> shots_;
  int lastVoices_ = 0;
};

}  // namespace engine

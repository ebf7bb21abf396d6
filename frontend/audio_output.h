#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine {
class Runtime;
}

namespace frontend {

// The sound device: keeps a short queue of the engine mixer's samples ahead of the
// device, following the listener's volume and pause. Machines without a sound card fail
// only when the device opens, so it falls back to SDL's dummy driver (which still
// takes the samples at the device's pace).
class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // False (reason in *error) when not even the dummy driver opens.
  bool Open(std::string* error);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // "alsa", "pulseaudio", "dummy", ...
  const std::string& DriverName() const { return driver_; }
  // Mixes what the runtime plays and queues it; once per rendered frame.
  void Update(engine::Runtime& runtime);
  // Samples mixed so far (frames), for tests.
  long MixedFrames() const { return mixedFrames_; }

 private:
  bool TryOpen(std::string* error);
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = true;
  std::string driver_;
  std::unique_ptr<engine::AudioMixer> mixer_;
  std::vector<float> buffer_;
  int frameBytes_ = 8;
  long mixedFrames_ = 0;
};

}  // namespace frontend

#pragma once
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/audio/audio_mixer.h"

namespace engine {
class Runtime;
}

namespace frontend {

// The sound device. The device's own callback renders the engine mixer's voices, so
// sound runs on at any frame rate; once a frame the main thread hands the mixer what
// the runtime plays (Update). Drivers are tried in SDL's order, ALSA (and sndio over it)
// only where the machine has a sound card (so a machine without one prints no ALSA errors), SDL's
// dummy driver last (it still takes the samples at the device's pace). An
// SDL_AUDIODRIVER in the environment is obeyed as it is.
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
  // Hands the mixer what the runtime plays now; once per rendered frame.
  void Update(engine::Runtime& runtime);
  // Samples the device has taken so far (frames), for tests.
  long MixedFrames() const { return mixedFrames_.load(); }

 private:
  bool TryOpen(const char* driver, std::string* error);
  static void Pull(void* self, Uint8* stream, int bytes);
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = true;
  std::string driver_;
  std::unique_ptr<engine::AudioMixer> mixer_;
  std::atomic<long> mixedFrames_{0};
};

}  // namespace frontend

#pragma once
#include <SDL.h>

#include <string>

namespace engine {
class AudioListener;
}

namespace frontend {

// The sound device. Clips are timed by the engine in game time; this keeps an output
// open (silent for now) that follows the listener's pause. Machines without a sound
// card fail only when the device opens, so it falls back to SDL's dummy driver.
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
  void Update(const engine::AudioListener& listener);

 private:
  bool TryOpen(std::string* error);
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = true;
  std::string driver_;
};

}  // namespace frontend

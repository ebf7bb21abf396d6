#include "frontend/audio_output.h"

#include "engine/audio/audio_listener.h"

namespace frontend {

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::TryOpen(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued audio: nothing queued plays silence
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  return true;
}

bool AudioOutput::Open(std::string* error) {
  if (device_) return true;
  std::string first;
  if (TryOpen(&first)) return true;
  // No usable device: the dummy driver still runs the audio clock.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  std::string second;
  if (TryOpen(&second)) return true;
  if (error) *error = "audio: " + first + "; dummy driver: " + second;
  return false;
}

void AudioOutput::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  driver_.clear();
  paused_ = true;
}

void AudioOutput::Update(const engine::AudioListener& listener) {
  if (!device_) return;
  const bool pause = listener.pause;
  if (pause != paused_) {
    SDL_PauseAudioDevice(device_, pause ? 1 : 0);
    paused_ = pause;
  }
}

}  // namespace frontend

#include "frontend/audio_output.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/scene/runtime.h"

namespace frontend {

namespace {

// About 10 ms a buffer: the engine note answers the throttle within a frame or so.
constexpr int kDeviceFrames = 512;

// Whether ALSA has a card to open; without one, it (and sndio over it) only prints
// errors on the way to failing.
bool HasSoundCard() {
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

void AudioOutput::Pull(void* self, Uint8* stream, int bytes) {
  auto& out = *static_cast<AudioOutput*>(self);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  out.mixer_->Render(reinterpret_cast<float*>(stream), frames);
  out.mixedFrames_ += frames;
}

bool AudioOutput::TryOpen(const char* driver, std::string* error) {
  if (SDL_AudioInit(driver) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &AudioOutput::Pull;
  want.userdata = this;
  // The mixer is made for the device's rate before the device can call it.
  mixer_ = std::make_unique<engine::AudioMixer>(want.freq);
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    if (error) *error = SDL_GetError();
    mixer_.reset();
    SDL_AudioQuit();
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  return true;
}

bool AudioOutput::Open(std::string* error) {
  if (device_) return true;
  std::string why;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) {
    if (TryOpen(nullptr, &why)) return true;
  } else {
    const bool alsa = HasSoundCard();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
      const std::string_view name = SDL_GetAudioDriver(i);
      // The disk driver writes a file and the dummy one is the last resort: neither is a device.
      // sndio reaches the card through ALSA too.
      if (name == "disk" || name == "dummy" || ((name == "alsa" || name == "sndio") && !alsa)) continue;
      std::string failed;
      if (TryOpen(name.data(), &failed)) return true;
      why += (why.empty() ? "" : "; ") + std::string(name) + ": " + failed;
    }
  }
  // No usable device: the dummy driver still runs the audio clock.
  std::string dummy;
  if (TryOpen("dummy", &dummy)) return true;
  if (error) *error = "audio: " + (why.empty() ? std::string("no driver") : why) + "; dummy driver: " + dummy;
  return false;
}

void AudioOutput::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_AudioQuit();
  mixer_.reset();
  driver_.clear();
  paused_ = true;
}

void AudioOutput::Update(engine::Runtime& runtime) {
  if (!device_ || !mixer_) return;
  SDL_LockAudioDevice(device_);
  mixer_->Capture(runtime);
  SDL_UnlockAudioDevice(device_);
  const bool pause = runtime.Service<engine::AudioListener>().pause;
  if (pause != paused_) {
    SDL_PauseAudioDevice(device_, pause ? 1 : 0);
    paused_ = pause;
  }
}

}  // namespace frontend

/*
 * Feeds mixed samples to an SDL device through its queue, without a callback. Open() tries the
 * default device, then the dummy driver; Update() follows the listener's pause and tops up the
 * queue. A nonzero device_ marks the output as open.
 */
#include "frontend/audio_output.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/scene/runtime.h"

namespace frontend {

namespace {
constexpr int kChunkFrames = 1024;
}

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
  // Allowing no changes makes SDL convert for the hardware, so stereo float holds below.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (error) *error = SDL_GetError();
    // Balances the init above, so that a second try can start with another driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  mixer_ = std::make_unique<engine::AudioMixer>(have.freq);
  frameBytes_ = 2 * static_cast<int>(sizeof(float));
  buffer_.assign(2 * kChunkFrames, 0.0f);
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
  // SDL opens devices paused; this value must match, or the first Update() after reopening would
  // not start playback.
  paused_ = true;
}

void AudioOutput::Update(engine::Runtime& runtime) {
  if (!device_ || !mixer_) return;
  const bool pause = runtime.Service<engine::AudioListener>().pause;
  if (pause != paused_) {
    SDL_PauseAudioDevice(device_, pause ? 1 : 0);
    paused_ = pause;
  }
  // Nothing is mixed while paused, and what is already queued waits.
  if (pause) return;
  // About 60 ms ahead: enough for a slow frame, short enough that the engine note
  // answers the throttle at once.
  const int ahead = mixer_->SampleRate() * 6 / 100;
  // At 48000 Hz `ahead` is 2880 frames; an empty queue is filled with 1024, 1024 and 832.
  int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_)) / frameBytes_;
  while (queued < ahead) {
    const int frames = std::min(kChunkFrames, ahead - queued);
    mixer_->Mix(runtime, buffer_.data(), frames);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(frames * frameBytes_));
    queued += frames;
    mixedFrames_ += frames;
  }
}

}  // namespace frontend

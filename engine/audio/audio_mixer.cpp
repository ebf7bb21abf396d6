#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"

namespace engine {

AudioMixer::AudioMixer(int sampleRate, size_t maxSources, size_t maxOneShots) : rate_(std::max(sampleRate, 1000)) {
  tracks_.reserve(maxSources);
  shots_.reserve(maxOneShots);
}

AudioMixer::Track* AudioMixer::TrackFor(AudioSource& source) {
  for (auto& t : tracks_)
    if (t.source.Get() == &source) return &t;
  if (tracks_.size() >= tracks_.capacity()) return nullptr;  // more sources than voices: the rest stay silent
  // A one-shot started before this source was first mixed still sounds if it has not ended.
  const int shots = source.OneShotCount() - (source.OneShotCount() > 0 && source.IsPlaying() ? 1 : 0);
  tracks_.push_back({Handle<AudioSource>(&source), source.PlayCount(), shots, 0.0});
  return &tracks_.back();
}

bool AudioMixer::Render(const AudioClip& clip, double& position, double step, bool loop, float gain, float* out, int frames) {
  const auto& s = clip.samples;
  const double size = static_cast<double>(s.size());
  if (s.empty()) return false;
  for (int i = 0; i < frames; ++i) {
    if (position >= size) {
      if (!loop) return false;
      position = std::fmod(position, size);
    }
    const size_t a = static_cast<size_t>(position);
    const size_t b = a + 1 < s.size() ? a + 1 : (loop ? 0 : a);
    const float k = static_cast<float>(position - static_cast<double>(a));
    const float v = gain * (s[a] + (s[b] - s[a]) * k);
    out[2 * i] += v;
    out[2 * i + 1] += v;
    position += step;
  }
  return true;
}

void AudioMixer::Mix(Runtime& runtime, float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  lastVoices_ = 0;
  if (frames <= 0) return;
  const AudioListener& listener = runtime.Service<AudioListener>();
  const float master = listener.Volume();
  std::erase_if(tracks_, [](const Track& t) { return !t.source; });
  std::erase_if(shots_, [](const Shot& s) { return !s.source; });
  if (listener.pause) return;

  const Camera* cam = Camera::Main();
  const Vec3 ear = cam ? cam->GetTransform().Position() : Vec3::Zero();
  auto gainOf = [&](const AudioSource& src, float volume) {
    float g = master * Clamp01(volume);
    if (cam && src.spatialBlend > 0.0f) {
      const float d = Distance(src.GetTransform().Position(), ear);
      g *= Lerp(1.0f, 1.0f / (1.0f + d / 12.0f), Clamp01(src.spatialBlend));
    }
    return g;
  };

  for (const auto& h : runtime.Service<AudioSources>().sources) {
    AudioSource* src = h.Get();
    if (!src || !src->IsEnabledInScene()) continue;
    Track* track = TrackFor(*src);
    if (!track) continue;
    if (src->PlayCount() != track->seenPlays) {
      track->seenPlays = src->PlayCount();
      track->position = 0.0;
    }
    if (src->OneShotCount() != track->seenShots) {
      track->seenShots = src->OneShotCount();
      if (src->LastPlayedClip() && shots_.size() < shots_.capacity())
        shots_.push_back({src->LastPlayedClip(), h, 0.0, src->LastOneShotVolume()});
    }
    const std::shared_ptr<AudioClip>& clip = src->PlayingClip();
    if (!clip || src->mute) continue;
    synth::FillSamples(*clip);
    const double step = std::fabs(src->pitch) * clip->sampleRate / rate_;
    const float gain = gainOf(*src, src->volume);
    if (gain > 0.0f && step > 0.0) {
      Render(*clip, track->position, step, src->loop, gain, out, frames);
      ++lastVoices_;
    } else {
      track->position += step * frames;
    }
  }
  for (size_t i = 0; i < shots_.size();) {
    Shot& s = shots_[i];
    AudioSource* src = s.source.Get();
    synth::FillSamples(*s.clip);
    const double step = std::fabs(src->pitch) * s.clip->sampleRate / rate_;
    const float gain = src->mute ? 0.0f : gainOf(*src, src->volume * s.volume);
    if (step > 0.0 && Render(*s.clip, s.position, step, false, gain, out, frames)) {
      ++lastVoices_;
      ++i;
    } else {
      shots_.erase(shots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Many voices at once: keep the sum inside the speaker's range.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine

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

namespace {

constexpr float kGlideSeconds = 0.005f;     // a gain change takes this long to be heard
constexpr float kReleaseSeconds = 0.25f;    // the limiter lets go this slowly
constexpr float kHalfLoudDistance = 12.0f;  // metres at which a spatial source is half as loud
constexpr float kWidestPan = 0.8f;          // a source beside the ear still reaches the far side a little

}  // namespace

// The reserved capacities are also the voice limits tested before each push, so neither list
// reallocates while mixing. The floor on the rate keeps it a valid divisor.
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
  tracks_.push_back({Handle<AudioSource>(&source), source.PlayCount(), shots, {}});
  return &tracks_.back();
}

void AudioMixer::Capture(Runtime& runtime) {
  const AudioListener& listener = runtime.Service<AudioListener>();
  master_ = listener.Volume();
  paused_ = listener.pause;
  // A voice whose source is gone falls silent; its clip is let go here, not on the device's thread.
  std::erase_if(tracks_, [](const Track& t) { return !t.source; });
  std::erase_if(shots_, [](const Shot& s) { return !s.source || !s.voice.playing; });

  const Camera* cam = Camera::Main();
  const Vec3 ear = cam ? cam->GetTransform().Position() : Vec3::Zero();
  const Vec3 right = cam ? cam->GetTransform().Right() : Vec3::Right();
  auto aim = [&](Voice& v, const AudioSource& src, float volume) {
    float gain = Clamp01(volume), pan = 0.0f;
    const float blend = Clamp01(src.spatialBlend);
    if (cam && blend > 0.0f) {
      const Vec3 to = src.GetTransform().Position() - ear;
      const float d = to.Length();
      gain *= Lerp(1.0f, 1.0f / (1.0f + d / kHalfLoudDistance), blend);
      if (d > 1e-3f) pan = blend * kWidestPan * Dot(to, right) / d;
    }
    v.left = gain * std::min(1.0f, 1.0f - pan);
    v.right = gain * std::min(1.0f, 1.0f + pan);
    if (src.mute) v.left = v.right = v.heardLeft = v.heardRight = 0.0f;
  };

  for (const auto& h : runtime.Service<AudioSources>().sources) {
    AudioSource* src = h.Get();
    if (!src || !src->IsEnabledInScene()) continue;
    Track* track = TrackFor(*src);
    if (!track) continue;
    Voice& v = track->voice;
    if (src->PlayCount() != track->seenPlays) {
      track->seenPlays = src->PlayCount();
      v.position = 0.0;
    }
    if (src->OneShotCount() != track->seenShots) {
      track->seenShots = src->OneShotCount();
      if (src->LastPlayedClip() && shots_.size() < shots_.capacity()) {
        shots_.push_back({h, src->LastOneShotVolume(), {}});
        Voice& shot = shots_.back().voice;
        shot.clip = src->LastPlayedClip();
        synth::FillSamples(*shot.clip);
        shot.playing = true;
        aim(shot, *src, src->volume * src->LastOneShotVolume());
        shot.heardLeft = shot.left, shot.heardRight = shot.right;
      }
    }
    const std::shared_ptr<AudioClip>& clip = src->PlayingClip();
    if (clip != v.clip) {
      v.clip = clip;
      v.heardLeft = v.heardRight = 0.0f;  // a new sound starts from silence, not from the last one's level
    }
    v.playing = clip != nullptr;
    if (!clip) continue;
    synth::FillSamples(*clip);
    v.loop = src->loop;
    v.step = std::fabs(src->pitch) * clip->sampleRate / rate_;
    aim(v, *src, src->volume);
  }
  for (Shot& s : shots_) {
    const AudioSource& src = *s.source;
    s.voice.step = std::fabs(src.pitch) * s.voice.clip->sampleRate / rate_;
    aim(s.voice, src, src.volume * s.volume);
  }
}

bool AudioMixer::Play(Voice& voice, float* out, int frames) {
  const auto& s = voice.clip->samples;
  const double size = static_cast<double>(s.size());
  if (s.empty() || voice.step <= 0.0) return !s.empty();
  const float glide = 1.0f - std::exp(-1.0f / (kGlideSeconds * static_cast<float>(rate_)));
  const float gain = master_;
  for (int i = 0; i < frames; ++i) {
    if (voice.position >= size) {
      if (!voice.loop) return false;
      voice.position = std::fmod(voice.position, size);
    }
    const size_t a = static_cast<size_t>(voice.position);
    const size_t b = a + 1 < s.size() ? a + 1 : (voice.loop ? 0 : a);
    const float k = static_cast<float>(voice.position - static_cast<double>(a));
    const float v = gain * (s[a] + (s[b] - s[a]) * k);
    voice.heardLeft += (voice.left - voice.heardLeft) * glide;
    voice.heardRight += (voice.right - voice.heardRight) * glide;
    out[2 * i] += v * voice.heardLeft;
    out[2 * i + 1] += v * voice.heardRight;
    voice.position += voice.step;
  }
  return true;
}

void AudioMixer::Limit(float* out, int frames) {
  const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(rate_)));
  for (int i = 0; i < frames; ++i) {
    const float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
    const float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
    // Down at once on a peak, back up slowly: no sample past the ceiling, no pumping.
    limiter_ = wanted < limiter_ ? wanted : limiter_ + (wanted - limiter_) * release;
    out[2 * i] *= limiter_;
    out[2 * i + 1] *= limiter_;
  }
}

void AudioMixer::Render(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  lastVoices_ = 0;
  if (frames <= 0 || paused_) return;
  for (Track& t : tracks_) {
    Voice& v = t.voice;
    if (!v.playing || !v.clip) continue;
    if (master_ > 0.0f && (v.left > 0.0f || v.right > 0.0f || v.heardLeft > 0.0f || v.heardRight > 0.0f)) {
      v.playing = Play(v, out, frames);
      ++lastVoices_;
    } else {
      v.position += v.step * frames;  // unheard, it plays on in time
    }
  }
  for (Shot& s : shots_) {
    // An ended one-shot keeps its slot (and its clip) until the next capture lets it go.
    if (!s.voice.playing) continue;
    s.voice.playing = Play(s.voice, out, frames);
    lastVoices_ += s.voice.playing;
  }
  Limit(out, frames);
}

}  // namespace engine

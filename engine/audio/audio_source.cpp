/*
 * Tracks playback by game time alone: starting a clip stores a time, and whether it still sounds,
 * and where it has got to, is worked out from the clock on each query. Nothing runs per frame, so
 * a clip that ran out keeps its playing flag until Stop. Enabling lists the source in the
 * runtime's AudioSources, which the mixer walks, spotting new starts by the two counters.
 */
#include "engine/audio/audio_source.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/runtime.h"

namespace engine {

namespace {

// Game seconds a clip lasts at a pitch; pitch 0 holds it forever.
double Duration(const AudioClip& clip, float pitch) {
  float p = std::fabs(pitch);
  if (p < 1e-6f) return std::numeric_limits<double>::infinity();
  return static_cast<double>(clip.length) / p;
}

}  // namespace

double AudioSource::Now() const { return GetRuntime().GameTimeExact(); }

void AudioSource::Play() {
  // A source that is off plays nothing, as with any engine of this kind.
  if (!clip || !IsEnabledInScene()) return;
  // Held apart from clip, so assigning another clip mid-play leaves the current sound alone.
  playingClip_ = clip;
  startTime_ = Now();
  playing_ = true;
  ++playCount_;
  lastPlayed_ = clip;
}

void AudioSource::Stop() {
  playing_ = false;
  playingClip_.reset();
  oneShotEnd_ = -1.0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !IsEnabledInScene()) return;
  // Overlapping one-shots share the latest end: at pitch 1, a 2 s shot begun at 10 sets 12, and a
  // 0.5 s one at 11 leaves it.
  oneShotEnd_ = std::max(oneShotEnd_, Now() + Duration(*oneShot, pitch));
  ++oneShotCount_;
  lastOneShotVolume_ = volumeScale;
  lastPlayed_ = std::move(oneShot);
}

bool AudioSource::IsPlaying() const {
  double now = Now();
  if (now < oneShotEnd_) return true;
  if (!playing_ || !playingClip_) return false;
  return loop || now - startTime_ < Duration(*playingClip_, pitch);
}

float AudioSource::Time() const {
  if (!playing_ || !playingClip_ || !IsPlaying()) return 0.0f;
  double pos = (Now() - startTime_) * std::fabs(pitch);
  if (loop && playingClip_->length > 0.0f) pos = std::fmod(pos, static_cast<double>(playingClip_->length));
  return static_cast<float>(pos);
}

void AudioSource::OnEnable() {
  auto& list = GetRuntime().Service<AudioSources>().sources;
  std::erase_if(list, [this](const Handle<AudioSource>& h) { return !h || h.Get() == this; });
  list.emplace_back(this);
  if (playWhenEnabled && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  std::erase_if(GetRuntime().Service<AudioSources>().sources,
                [this](const Handle<AudioSource>& h) { return !h || h.Get() == this; });
}

const std::shared_ptr<AudioClip>& AudioSource::PlayingClip() const {
  // Returned by reference, so the null pointer has to outlive the call.
  static const std::shared_ptr<AudioClip> none;
  if (!playing_ || !playingClip_) return none;
  if (!loop && Now() - startTime_ >= Duration(*playingClip_, pitch)) return none;
  return playingClip_;
}

}  // namespace engine

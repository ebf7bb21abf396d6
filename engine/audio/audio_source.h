#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

namespace engine {

// Plays clips in game time: a clip started by Play() plays for length / |pitch|
// seconds of game time, forever when looping. Disabling the source stops it.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;
  bool loop = false;
  bool playWhenEnabled = true;  // plays `clip` when enabled
  bool mute = false;
  float spatialBlend = 0.0f;

  // Starts `clip` from the beginning; nothing without a clip.
  void Play();
  void Stop();
  // Plays a clip once over whatever plays; `clip` stays as it is.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  // True while `clip` or a one-shot is still playing.
  bool IsPlaying() const;
  // Position in `clip`, seconds (0 when stopped).
  float Time() const;

  // The clip started by Play() while it still plays, else null.
  const std::shared_ptr<AudioClip>& PlayingClip() const;

  // For tests: how often a clip was started and the last one started.
  int PlayCount() const { return playCount_; }
  int OneShotCount() const { return oneShotCount_; }
  const std::shared_ptr<AudioClip>& LastPlayedClip() const { return lastPlayed_; }
  float LastOneShotVolume() const { return lastOneShotVolume_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  double Now() const;
  bool playing_ = false;
  double startTime_ = 0.0;
  std::shared_ptr<AudioClip> playingClip_;
  double oneShotEnd_ = -1.0;  // game time when the last one-shot ends
  int playCount_ = 0;
  int oneShotCount_ = 0;
  float lastOneShotVolume_ = 0.0f;
  std::shared_ptr<AudioClip> lastPlayed_;
};

// Enabled audio sources of a runtime, for the mixer: no scene search per buffer.
class AudioSources : public RuntimeService {
 public:
  std::vector<Handle<AudioSource>> sources;
};

}  // namespace engine

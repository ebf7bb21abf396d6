#pragma once
// Start-up sounds: a fixed win jingle, or one clip drawn from a list.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace game {

class AudioWin : public engine::Component {
 public:
  std::shared_ptr<engine::AudioClip> audioWin;

  void OnFirstFrame() override;
};

class RandomSound : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> audioSource;
  std::vector<std::shared_ptr<engine::AudioClip>> shoot;
  std::shared_ptr<engine::AudioClip> shootClip;

  void OnFirstFrame() override;
};

}  // namespace game

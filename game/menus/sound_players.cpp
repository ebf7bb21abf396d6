#include "game/menus/sound_players.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void AudioWin::OnFirstFrame() {
  auto* source = GetSceneObject().GetComponent<engine::AudioSource>();
  if (!source) return;
  source->clip = audioWin;
  source->Play();
}

void RandomSound::OnFirstFrame() {
  audioSource = GetSceneObject().GetComponent<engine::AudioSource>();
  // No clip to choose from: stay silent rather than index an empty list.
  if (shoot.empty()) return;
  const int index = GetRuntime().GetRandom().Range(0, static_cast<int>(shoot.size()));
  shootClip = shoot[static_cast<size_t>(index)];
  if (!audioSource) return;
  audioSource->clip = shootClip;
  audioSource->Play();
}

}  // namespace game

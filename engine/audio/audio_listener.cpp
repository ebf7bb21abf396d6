/*
 * Stores the master volume, ignoring NaN and clamping other values.
 */
#include "engine/audio/audio_listener.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

void AudioListener::SetVolume(float volume) {
  if (std::isnan(volume)) return;
  volume_ = Clamp01(volume);
}

}  // namespace engine

#pragma once
#include "engine/scene/runtime.h"

namespace engine {

// The global listener: master volume and pause.
class AudioListener : public RuntimeService {
 public:
  float Volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  bool pause = false;

 private:
  float volume_ = 1.0f;
};

}  // namespace engine

#pragma once
#include "engine/scene/component.h"

namespace game {

// Turns its object about the vertical at a steady rate, in real time (a showroom's stand
// keeps turning while the game is paused).
class Turntable : public engine::Component {
 public:
  float degreesPerSecond = 24.0f;
  void OnFrame() override;
};

}  // namespace game

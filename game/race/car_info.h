#pragma once
#include <string>

#include "engine/core/math.h"

namespace game {

// Finish record of a car, kept by the race manager in finishing order.
struct CarInfo {
  std::string name;                          // the car's scene-object name when it finished
  engine::Color carColor = engine::Color::White();
  float time = 0.0f;                         // seconds from the race manager's first frame
  bool isPlayer = false;
  int entry = -1;  // the car's lap counter's entry number (CarLaps::entry)
};

}  // namespace game

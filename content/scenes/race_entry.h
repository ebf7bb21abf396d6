#pragma once
#include <string>

#include "engine/scene/component.h"

namespace content {

// What a lap race's results tell of a car beyond its driver's name: the car
// model it was built as (kept when the driver is given a random name) and its
// slot on the starting grid. On a car the model is set by its template; on the
// object a car is made at (an AI spawner, the player's spawn point) only the
// slot is, and it is the slot of the car made there.
class RaceEntry : public engine::Component {
 public:
  std::string car;    // the character template; "" on a spawn object
  int gridSlot = -1;  // 0 = pole; -1 = not placed by the race scene
};

}  // namespace content

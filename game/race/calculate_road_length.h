#pragma once
#include "engine/scene/component.h"

namespace game {

// Length of the vehicle package's AI waypoint list on the same object, in km.
class CalculateRoadLength : public engine::Component {
 public:
  float lengthInKm = 0.0f;  // its editor value is part of the sum

  void OnCreate() override;
};

}  // namespace game

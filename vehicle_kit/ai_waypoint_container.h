#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace vehicle_kit {

// The route AI cars follow: waypoint transforms in driving order.
class AIWaypointContainer : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> waypoints;
  float roadWidth = 12.0f;  // metres between the walls: how far off the route a car may drive
};

}  // namespace vehicle_kit

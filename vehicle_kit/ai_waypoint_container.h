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

  // At least two waypoints, every one set and alive. Objects are destroyed only
  // between frames, so one look per hook pass serves every car on the route.
  bool Usable() const;

 private:
  mutable long checkedFrame_ = -1;
  mutable float checkedTime_ = 0.0f;
  mutable bool checkedInStep_ = false;
  mutable const void* checkedList_ = nullptr;
  mutable size_t checkedCount_ = 0;
  mutable bool usable_ = false;
};

}  // namespace vehicle_kit

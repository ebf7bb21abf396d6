#pragma once
#include "engine/core/math.h"

namespace game {

// A point on a waypoint route and the unit direction the route runs there.
struct RoutePoint {
  engine::Vec3 position;
  engine::Vec3 direction;  // zero where the route does not move

  RoutePoint() = default;
  RoutePoint(engine::Vec3 position_, engine::Vec3 direction_) : position(position_), direction(direction_) {}
};

}  // namespace game

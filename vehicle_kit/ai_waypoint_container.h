#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace vehicle_kit {

// The bend of the route at one waypoint, from it and its two neighbours (flat).
struct RouteCorner {
  float turn = 0.0f;    // radians between the leg in and the leg out
  float half = 0.0f;    // half the shorter leg, metres
  float radius = 0.0f;  // of the arc that fits the corner within `half` (when turn >= kMinTurn)
  float legOut = 0.0f;  // metres to the next waypoint
  static constexpr float kMinTurn = 0.01f;
};

// The route AI cars follow: waypoint transforms in driving order.
class AIWaypointContainer : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> waypoints;
  float roadWidth = 12.0f;  // metres between the walls: how far off the route a car may drive

  // At least two waypoints, every one set and alive. Objects are destroyed only
  // between frames, so one look per hook pass serves every car on the route.
  bool Usable() const;
  // The corner at waypoint `index` (0..size-1) between the given positions. Every AI
  // car asks for the corners ahead each step: worked out once per waypoint and kept
  // while the three positions stay the same.
  const RouteCorner& Corner(int index, engine::Vec3 prev, engine::Vec3 here, engine::Vec3 next) const;

 private:
  struct KeptCorner {
    engine::Vec3 prev, here, next;
    RouteCorner corner;
    bool valid = false;
  };
  mutable std::vector<KeptCorner> corners_;
  mutable long checkedFrame_ = -1;
  mutable float checkedTime_ = 0.0f;
  mutable bool checkedInStep_ = false;
  mutable const void* checkedList_ = nullptr;
  mutable size_t checkedCount_ = 0;
  mutable bool usable_ = false;
};

}  // namespace vehicle_kit

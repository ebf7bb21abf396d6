#pragma once
#include <cstdint>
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
  float side = 0.0f;    // +1 a right-hand bend, -1 a left-hand one, 0 straight on
  static constexpr float kMinTurn = 0.01f;
};

// The route AI cars follow: waypoint transforms in driving order.
class AIWaypointContainer : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Transform>> waypoints;
  float roadWidth = 12.0f;  // metres between the walls: how far off the route a car may drive

  // At least two waypoints, every one set and alive. Objects are destroyed only
  // between frames, so one look per hook pass serves every car on the route; the
  // same look notes where each waypoint stands now.
  bool Usable() const;
  // The waypoint at `index`, at most a lap off either way, wrapped onto the route.
  int Wrap(int index) const {
    const int n = static_cast<int>(points_.size());
    if (index >= 0 && index < n) return index;
    if (index >= n && index - n < n) return index - n;
    if (index < 0 && index + n >= 0) return index + n;
    return ((index % n) + n) % n;
  }
  // Where waypoint `index` (wrapped) stood at this pass's look. Only after Usable() said yes.
  engine::Vec3 Position(int index) const { return points_[static_cast<size_t>(Wrap(index))].position; }
  // The corner at waypoint `index` (wrapped) as this pass's look found the route. Every AI
  // car asks for the corners ahead each step: worked out once per waypoint and kept until
  // it or a neighbour moves. Only after Usable() said yes.
  const RouteCorner& Corner(int index) const {
    const Point& point = points_[static_cast<size_t>(Wrap(index))];
    return point.cornerKept ? point.corner : WorkOutCorner(Wrap(index));
  }

 private:
  struct Point {
    engine::Handle<engine::Transform> seen;  // the transform `position` was read from
    uint64_t version = 0;                     // its world version then
    engine::Vec3 position;
    RouteCorner corner;
    bool cornerKept = false;
  };
  // Whether every waypoint is alive; reads again those that moved (or were swapped) since the last look.
  bool Look() const;
  void Read(size_t index) const;
  const RouteCorner& WorkOutCorner(int index) const;
  mutable std::vector<Point> points_;
  mutable long checkedFrame_ = -1;
  mutable float checkedTime_ = 0.0f;
  mutable bool checkedInStep_ = false;
  mutable const void* checkedList_ = nullptr;
  mutable size_t checkedCount_ = 0;
  mutable bool usable_ = false;
};

}  // namespace vehicle_kit

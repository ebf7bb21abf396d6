/*
 * Keeps a per-waypoint copy of the route's positions and corner shapes, so callers need not go
 * back to the transforms. Usable() must come first: it refreshes the positions through Look() and
 * Read(), at most once per pass for an unchanged list. Corners are worked out later, on first
 * request, from those kept positions.
 */
#include "vehicle_kit/ai_waypoint_container.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/runtime.h"

namespace vehicle_kit {

const RouteCorner& AIWaypointContainer::WorkOutCorner(int index) const {
  Point& point = points_[static_cast<size_t>(index)];
  RouteCorner& c = point.corner;
  point.cornerKept = true;
  const engine::Vec3 prev = Position(index - 1), here = point.position, next = Position(index + 1);
  const engine::Vec3 in = Flat(here - prev), out = Flat(next - here);
  c.turn = engine::Angle(in, out) * engine::kDeg2Rad;
  c.legOut = out.Length();
  // Heading +z and then turning to +x gives a positive value, a right-hand bend.
  const float cross = in.z * out.x - in.x * out.z;
  c.side = c.turn < RouteCorner::kMinTurn ? 0.0f : (cross > 0.0f ? 1.0f : -1.0f);
  c.half = 0.5f * std::min(in.Length(), c.legOut);
  // Legs of 20 m and 30 m meeting at 90 degrees give half = 10 and a radius of 10 / tan(45°) = 10
  // m. The cap of 3 radians keeps the tangent finite and positive when the route doubles back.
  c.radius = c.turn < RouteCorner::kMinTurn ? 0.0f : c.half / std::tan(0.5f * std::min(c.turn, 3.0f));
  return c;
}

bool AIWaypointContainer::Look() const {
  const size_t n = waypoints.size();
  if (points_.size() != n) points_.assign(n, Point{});
  for (size_t i = 0; i < n; ++i) {
    const engine::Transform* t = waypoints[i].Get();
    if (!t) return false;
    // A transform's world version grows whenever its pose may have changed; the kept
    // handle tells a dead waypoint from a new one made at the same address.
    const Point& point = points_[i];
    if (point.version != t->WorldVersion() || point.seen.Get() != t) Read(i);
  }
  return true;
}

void AIWaypointContainer::Read(size_t i) const {
  const size_t n = points_.size();
  Point& point = points_[i];
  const engine::Transform& t = *waypoints[i];
  const engine::Vec3 now = t.Position();
  // A corner depends on both neighbours, so a move also drops the corners before and after,
  // wrapping at the ends.
  if (!(now == point.position))
    for (size_t k : {i == 0 ? n - 1 : i - 1, i, i + 1 == n ? 0 : i + 1}) points_[k].cornerKept = false;
  point.seen = waypoints[i];
  point.version = t.WorldVersion();
  point.position = now;
}

bool AIWaypointContainer::Usable() const {
  const engine::Time& time = GetRuntime().GetTime();
  // The list's address and size are compared too, so replacing or resizing it within a pass forces
  // a new look.
  if (checkedFrame_ == time.frameCount && checkedTime_ == time.time && checkedInStep_ == time.inPhysicsStep &&
      checkedList_ == waypoints.data() && checkedCount_ == waypoints.size())
    return usable_;
  checkedFrame_ = time.frameCount;
  checkedTime_ = time.time;
  checkedInStep_ = time.inPhysicsStep;
  checkedList_ = waypoints.data();
  checkedCount_ = waypoints.size();
  usable_ = waypoints.size() >= 2 && Look();
  return usable_;
}

}  // namespace vehicle_kit

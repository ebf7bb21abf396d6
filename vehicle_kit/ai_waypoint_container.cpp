#include "vehicle_kit/ai_waypoint_container.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/runtime.h"

namespace vehicle_kit {

namespace {
engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

const RouteCorner& AIWaypointContainer::Corner(int index, engine::Vec3 prev, engine::Vec3 here,
                                               engine::Vec3 next) const {
  if (corners_.size() != waypoints.size()) corners_.assign(waypoints.size(), KeptCorner{});
  KeptCorner& kept = corners_[static_cast<size_t>(index)];
  if (kept.valid && kept.prev == prev && kept.here == here && kept.next == next) return kept.corner;
  kept.prev = prev;
  kept.here = here;
  kept.next = next;
  kept.valid = true;
  RouteCorner& c = kept.corner;
  const engine::Vec3 in = Flat(here - prev), out = Flat(next - here);
  c.turn = engine::Angle(in, out) * engine::kDeg2Rad;
  c.legOut = out.Length();
  c.half = 0.5f * std::min(in.Length(), c.legOut);
  c.radius = c.turn < RouteCorner::kMinTurn ? 0.0f : c.half / std::tan(0.5f * std::min(c.turn, 3.0f));
  return c;
}

bool AIWaypointContainer::Usable() const {
  const engine::Time& time = GetRuntime().GetTime();
  if (checkedFrame_ == time.frameCount && checkedTime_ == time.time && checkedInStep_ == time.inPhysicsStep &&
      checkedList_ == waypoints.data() && checkedCount_ == waypoints.size())
    return usable_;
  checkedFrame_ = time.frameCount;
  checkedTime_ = time.time;
  checkedInStep_ = time.inPhysicsStep;
  checkedList_ = waypoints.data();
  checkedCount_ = waypoints.size();
  usable_ = waypoints.size() >= 2;
  for (size_t i = 0; usable_ && i < waypoints.size(); ++i) usable_ = static_cast<bool>(waypoints[i]);
  return usable_;
}

}  // namespace vehicle_kit

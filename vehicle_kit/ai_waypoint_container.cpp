#include "vehicle_kit/ai_waypoint_container.h"

#include "engine/scene/runtime.h"

namespace vehicle_kit {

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

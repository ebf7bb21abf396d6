#include "game/race/calculate_road_length.h"

#include "engine/scene/scene_object.h"
#include "vehicle_kit/ai_waypoint_container.h"

namespace game {

void CalculateRoadLength::OnCreate() {
  auto* container = GetSceneObject().GetComponent<vehicle_kit::AIWaypointContainer>();
  if (!container) return;
  const auto& points = container->waypoints;
  float sum = lengthInKm;
  // An open sum: the list's last waypoint does not lead back to its first.
  for (size_t k = 1; k < points.size(); ++k)
    if (points[k - 1] && points[k]) sum += engine::Distance(points[k - 1]->Position(), points[k]->Position());
  lengthInKm = sum * 0.001f;
}

}  // namespace game

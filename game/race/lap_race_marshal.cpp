#include "game/race/lap_race_marshal.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/car_registry.h"

namespace game {

namespace {
bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void LapRaceMarshal::OnFrame() {
  for (const vehicle_kit::CarRegistry::Entry& entry : vehicle_kit::CarRegistry::Get().Cars()) {
    if (!entry.body || !entry.car) continue;
    const engine::Vec3 at = entry.body->Position();
    if (Finite(at) && Finite(entry.body->Velocity()) && at.y >= floor) continue;
    auto* brain = entry.car->GetSceneObject().GetComponent<vehicle_kit::AICarController>();
    if (!brain) continue;
    if (!brain->waypointsContainer) {
      // A player's car: its brain has never driven, so it learns the route and where the lap counter got to.
      auto* route = GetRuntime().FindObjectOfType<vehicle_kit::AIWaypointContainer>();
      if (!route) continue;
      brain->waypointsContainer = *route;
      const auto* laps = entry.car->GetSceneObject().GetComponent<vehicle_kit::LapCounter>();
      brain->currentWaypoint = laps ? std::max(0, laps->NextWaypointToPass()) : 0;
    }
    const vehicle_kit::AIWaypointContainer* route = brain->waypointsContainer.Get();
    if (!route || !route->Usable()) continue;
    // A pose that is no number has no "where it got to": the start of its leg serves.
    if (!Finite(at)) entry.car->GetTransform().SetPosition(route->Position(brain->currentWaypoint - 1));
    brain->PlaceOnRoute(*entry.car);
    ++resets;
  }
}

}  // namespace game

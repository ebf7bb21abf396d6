#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/object.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"

namespace game {

// Adds one AI car, picked at random from the candidates, that follows the
// waypoint container from a given waypoint and is always allowed to drive.
class r_OffroadAISpawner : public engine::Component {
 public:
  engine::Handle<vehicle_kit::CarController> m_SpawnedAI;
  // Only each entry's object name is used: the car is loaded from resources by that name.
  std::vector<engine::Handle<vehicle_kit::CarController>> spawningVehicles;
  float m_AIMaxSpeed = 200.0f;
  engine::Handle<engine::SceneObject> rcp;  // the spawned car's "Raycast Spot", kept hidden
  engine::Handle<vehicle_kit::AIWaypointContainer> m_Container;
  int m_SpawnPoint = 0;

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
};

}  // namespace game

#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace vehicle_kit {

class AIWaypointContainer;
class CarController;

enum class AIMode { FollowWaypoints, Idle };

// Drives the car controller on the same object along a waypoint container.
// Enabled flag = the component's own. Makes a child sensor trigger tagged
// "Detector" in front of the car when created.
class AICarController : public engine::Component {
 public:
  AIMode aiMode = AIMode::FollowWaypoints;
  engine::Handle<AIWaypointContainer> waypointsContainer;
  int currentWaypoint = 0;         // index of the waypoint the car heads for
  float waypointReachDistance = 12.0f;
  float lookAheadDistance = 14.0f;  // metres along the route the car aims at
  float cornerSpeedFactor = 1.0f;   // scales the speed chosen for corners

  engine::GameObject* Sensor() const { return sensor_.Get(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPhysicsStep() override;

 private:
  engine::Handle<engine::GameObject> sensor_;
  engine::Handle<CarController> car_;
};

}  // namespace vehicle_kit

#pragma once
#include <string>

#include "engine/core/math.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle_kit/car_controller.h"

namespace engine {
class SceneObject;
}

namespace content {

// Everything that makes one drivable kit car. The defaults are a 1200 kg
// rear-drive coupe tuned for 50 Hz physics (numbers in docs/vehicle_kit.md).
struct KitCarSetup {
  // Body.
  float mass = 1200.0f;
  engine::Vec3 chassisSize{1.8f, 0.5f, 4.2f};  // main box, centred over the axles
  float chassisCentreHeight = 0.75f;           // above the car's origin (the road at rest)
  engine::Vec3 cabinSize{1.5f, 0.45f, 2.0f};   // second box on top, set size.y 0 for none
  float cabinOffsetZ = -0.25f;
  engine::Vec3 centerOfMass{0.0f, 0.35f, 0.05f};
  engine::Color bodyColor{0.8f, 0.1f, 0.1f, 1.0f};
  std::string bodyMaterial = "Kit Car Paint";  // a material asset of the resources, shared by name
  bool bodyMesh = true;  // the low-poly body, lamps and tyres; false draws the collider boxes

  // Wheels and suspension.
  float wheelRadius = 0.34f;
  float wheelMass = 20.0f;
  float wheelDampingRate = 0.25f;
  float trackWidth = 1.56f;    // between left and right wheel centres
  float frontAxleZ = 1.35f;
  float rearAxleZ = -1.3f;
  float suspensionDistance = 0.2f;
  engine::JointSpring spring{35000.0f, 4200.0f, 0.5f};
  float forceAppPointDistance = 0.25f;  // up from the contact point: low roll, no jitter at rest
  // Against slip ratio and the tangent of the slip angle (see CarController::forwardGrip).
  engine::WheelFrictionCurve forwardGrip{0.2f, 1.0f, 0.6f, 0.75f, 1.3f};
  engine::WheelFrictionCurve frontSideGrip{0.2027f, 1.0f, 0.5273f, 0.75f, 1.25f};
  engine::WheelFrictionCurve rearSideGrip{0.2027f, 1.0f, 0.5273f, 0.75f, 1.3f};

  // Drive.
  vehicle_kit::WheelDrive wheelDrive = vehicle_kit::WheelDrive::Rear;
  float maxSpeed = 180.0f;  // km/h
  float maxMotorTorque = 2000.0f;
  float maxBrakeTorque = 1300.0f;
  float handbrakeTorque = 4000.0f;
  float maxSteerAngle = 32.0f;

  // Who drives at first: the race start, the spawners or a registration changes these.
  bool playerControlled = false;
  bool aiEnabled = false;
};

// Builds a complete racing car on `root`: rigid body, chassis boxes, a "Body"
// child with a mesh renderer, four wheel children ("Wheel FL", "Wheel FR",
// "Wheel RL", "Wheel RR") with wheel collider, audio source and wheel effects,
// a car controller and an AI car controller (enabled as the setup says), and the
// car body look (content/visuals/car_body.h) on "Body" and the wheels. The parts
// are created when the outermost build scope closes (at return, without one).
engine::SceneObject& BuildKitCar(engine::SceneObject& root, const KitCarSetup& setup = {});

}  // namespace content

#pragma once
#include <span>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
class MeshRenderer;
class WheelCollider;
}  // namespace engine
namespace vehicle_kit {
class CarController;
class CarLights;
}  // namespace vehicle_kit

namespace content {

// Proportions of a low-poly car body, in metres, about the body object's origin
// (the middle of the chassis).
struct CarBodyShape {
  engine::Vec3 chassis{1.8f, 0.5f, 4.2f};
  engine::Vec3 cabin{1.5f, 0.45f, 2.0f};
  float cabinOffsetZ = -0.25f;
};

struct CarBodyParts {
  engine::Handle<engine::MeshRenderer> trim, headLights, brakeLights, reverseLights;
  engine::Handle<vehicle_kit::CarLights> lights;
};

// Gives `body` (an object with a mesh renderer holding the car's paint) the car body
// mesh, adds trim, head, brake and reverse lamps under it, and a tyre that follows each
// wheel collider's pose. With `car` set, the lamps follow its brake and reverse commands;
// without, write CarLights::braking / reversing. Meshes are built once and shared by
// every car.
CarBodyParts BuildCarBody(engine::SceneObject& body, std::span<engine::WheelCollider* const> wheels,
                          const CarBodyShape& shape = {}, vehicle_kit::CarController* car = nullptr);

// The same body standing still (a showroom's): its tyres at `wheelCentres` (in the body's
// space) of `wheelRadius`, not following any wheel collider.
CarBodyParts BuildStillCarBody(engine::SceneObject& body, std::span<const engine::Vec3> wheelCentres, float wheelRadius,
                               const CarBodyShape& shape = {});

}  // namespace content

#pragma once
// Shared by the vehicle kit tests: a kit car on a large flat road.
#include "content/cars/kit_car.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "tests/content/flat_road_fixture.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/drift_source.h"

namespace kit_test {

// Helpers to build and drive kit cars on the flat road.
class KitCarTest : public testing_support::FlatRoadTest {
 protected:

  // A car at `position` facing +z, its fields set before it is created.
  vehicle_kit::CarController& MakeCar(const content::KitCarSetup& setup = {}, engine::Vec3 position = {0, 0.05f, 0},
                                      const char* name = "Car") {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& root = Create(name);
    root.GetTransform().SetPosition(position);
    content::BuildKitCar(root, setup);
    return *root.GetComponent<vehicle_kit::CarController>();
  }

  content::KitCarSetup Driven() {
    content::KitCarSetup setup;
    setup.playerControlled = true;
    return setup;
  }

  // Full throttle on the input axis until the car is going at least `kmh`.
  void SpeedUpTo(vehicle_kit::CarController& car, float kmh, float maxSeconds = 30.0f) {
    input().SetAxis("Vertical", 1.0f);
    for (int i = 0; i < static_cast<int>(maxSeconds / kStep) && car.ForwardSpeed() * 3.6f < kmh; ++i) Steps(1);
  }

  static float SlipAngle(const engine::WheelCollider& w) {
    engine::WheelHit hit;
    return w.GetGroundHit(hit) ? hit.SlipAngle() : 0.0f;
  }
};

// A car part the drift source takes for a wall sensor.
class WallSensor : public vehicle_kit::DriftWallSensor {};

}  // namespace kit_test

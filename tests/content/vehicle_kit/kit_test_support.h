#pragma once
// Shared by the vehicle kit tests: a kit car on a large flat road.
#include "content/cars/kit_car.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/drift_source.h"

namespace kit_test {

// A runtime with a flat ground plane (a triangle mesh: wheel rays against
// huge boxes are imprecise) and helpers to build and drive kit cars.
class KitCarTest : public testing_support::RuntimeTest {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step per frame

  void SetUp() override {
    auto& ground = Create("Ground");
    ground.SetTag("Road");
    const float h = 3000.0f;
    ground.AddComponent<engine::MeshCollider>().SetMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                                        {0, 2, 1, 0, 3, 2});
  }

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

  engine::Input& input() { return runtime.Service<engine::Input>(); }
  void Steps(int n) { Frames(n, kStep); }
  void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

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

#pragma once
// The game's own car model on a large flat road, driven by a test driver.
#include "content/cars/own_car.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/vehicles/car_engine.h"
#include "tests/content/flat_road_fixture.h"

namespace own_car_test {

// Holds one command and hands it to its car every physics step, like an input source.
class FixedDriver : public engine::Component {
 public:
  engine::Handle<game::CarEngine> car;
  float steering = 0.0f, accel = 0.0f, footbrake = 0.0f, handbrake = 0.0f;
  void OnPhysicsStep() override {
    if (car) car->GetInput(steering, accel, footbrake, handbrake);
  }
  void Drive(float throttle) { accel = footbrake = throttle; }
};

class OwnCarTest : public testing_support::FlatRoadTest {
 protected:

  // A car at `position` facing +z.
  game::CarEngine& MakeCar(const content::OwnCarSetup& setup = {},
                           content::OwnCarDriver driver = content::OwnCarDriver::None,
                           engine::Vec3 position = {0, 0.02f, 0}, engine::Transform* aiTarget = nullptr,
                           const char* name = "Car") {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& root = Create(name);
    root.GetTransform().SetPosition(position);
    return content::BuildOwnCar(root, setup, driver, aiTarget);
  }
  // A car driven by a FixedDriver.
  FixedDriver& MakeDrivenCar(const content::OwnCarSetup& setup = {}, engine::Vec3 position = {0, 0.02f, 0}) {
    game::CarEngine& car = MakeCar(setup, content::OwnCarDriver::None, position);
    auto& driver = car.GetSceneObject().AddComponent<FixedDriver>();
    driver.car = car;
    return driver;
  }
};

}  // namespace own_car_test

// Checkpoints crossed through real trigger events: a kinematic car body is moved
// through the trigger walls the race manager builds from its waypoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "race_fixture.h"

namespace {

using game::CarLaps;
using game::LapsManager;
using race_test::RaceTest;

constexpr float kStep = 0.02f;    // one physics step per frame
constexpr float kSpeed = 0.5f;    // metres per step, well under the 1 m wall depth

// Counts the "OnWaypoint" messages reaching the car.
class WaypointSpy : public engine::Component {
 public:
  int messages = 0;
  bool OnMessage(std::string_view name, engine::MessageArg) override {
    if (name != "OnWaypoint") return false;
    ++messages;
    return true;
  }
};

class RaceCheckpointPhysicsTest : public RaceTest {
 protected:
  // Three checkpoints on a straight: z = 0 (start/finish), 30 and 60.
  LapsManager& MakeTrack(int laps) {
    // The race manager makes the checkpoints on create, when this scope closes.
    engine::Runtime::BuildScope scope(runtime);
    LapsManager& m = MakeManager(0, laps);
    for (float z : {0.0f, 30.0f, 60.0f}) {
      engine::SceneObject& w = Create("Waypoint");
      w.GetTransform().SetPosition({0, 0, z});
      m.waypoints.emplace_back(w.GetTransform());
    }
    return m;
  }

  // A car with two solid colliders (chassis and front bumper) on a kinematic body.
  CarLaps& MakePhysicsCar(const std::string& name, bool player, float z) {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& car = Create(name);
    car.GetTransform().SetPosition({0, 0, z});
    CarLaps& laps = car.AddComponent<CarLaps>();
    car.AddComponent<WaypointSpy>();
    auto& body = car.AddComponent<engine::Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    car.AddComponent<vehicle_kit::AICarController>().SetEnabled(!player);
    engine::SceneObject& chassis = Create("Chassis", &car.GetTransform());
    chassis.AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
    engine::SceneObject& bumper = Create("Bumper", &car.GetTransform());
    bumper.GetTransform().SetLocalPosition({0, 0, 2.2f});
    bumper.AddComponent<engine::BoxCollider>().SetSize({2, 0.5f, 0.4f});
    return laps;
  }

  void DriveTo(CarLaps& car, float z) {
    engine::Transform& t = car.GetTransform();
    while (t.Position().z < z) {
      t.SetPosition({0, 0, std::min(z, t.Position().z + kSpeed)});
      Frames(1, kStep);
    }
  }
  // Back behind the start line without touching any wall.
  void TeleportTo(CarLaps& car, float z) {
    car.GetTransform().SetPosition({0, 0, z});
    Frames(1, kStep);
  }
  static int Messages(CarLaps& car) { return car.GetSceneObject().GetComponent<WaypointSpy>()->messages; }
};

TEST_F(RaceCheckpointPhysicsTest, PlayerDrivesTwoLapsAndFinishesAtTheLine) {
  LapsManager& m = MakeTrack(2);
  AddFinishScreen(m);
  CarLaps& car = MakePhysicsCar("Player", true, 40.0f);
  Frames(1, kStep);
  ASSERT_TRUE(car.isPlayer);
  ASSERT_EQ(m.cars.size(), 1u);

  DriveTo(car, 70.0f);  // checkpoint 2, the last one
  EXPECT_EQ(car.currentWaypoint, 2);
  EXPECT_TRUE(car.isLastWaypoint);
  // Both colliders reported the crossing; only one could be accepted.
  EXPECT_EQ(Messages(car), 2);

  TeleportTo(car, -20.0f);
  DriveTo(car, 10.0f);
  EXPECT_EQ(car.currentLap, 1);
  EXPECT_EQ(car.currentWaypoint, 0);
  EXPECT_EQ(Messages(car), 4);
  EXPECT_FALSE(m.finished);

  DriveTo(car, 40.0f);
  EXPECT_EQ(car.currentWaypoint, 1);
  DriveTo(car, 70.0f);
  EXPECT_TRUE(car.isLastWaypoint);
  TeleportTo(car, -20.0f);
  DriveTo(car, 10.0f);
  EXPECT_EQ(car.currentLap, 2);
  ASSERT_EQ(m.finishedCars.size(), 1u);
  EXPECT_TRUE(m.finishedCars[0].isPlayer);
  EXPECT_TRUE(m.finished);
  ASSERT_EQ(Rows(m).size(), 1u);
  EXPECT_EQ(Rows(m)[0].driver, "You");
  EXPECT_EQ(Rows(m)[0].animator->TriggerCount("show"), 1);
}

TEST_F(RaceCheckpointPhysicsTest, AICarsSensorReachingACheckpointFirstDoesNotCount) {
  MakeTrack(3);
  CarLaps& car = MakePhysicsCar("Rival", false, 40.0f);
  Frames(1, kStep);
  ASSERT_FALSE(car.isPlayer);
  // At z = 50 the sensor (2.3 .. 11.3 m ahead) is in the wall at 60, the car is not.
  DriveTo(car, 50.0f);
  EXPECT_EQ(car.currentWaypoint, 1);
  EXPECT_EQ(Messages(car), 0);
  DriveTo(car, 62.0f);
  EXPECT_EQ(car.currentWaypoint, 2);
  EXPECT_TRUE(car.isLastWaypoint);
}

TEST_F(RaceCheckpointPhysicsTest, StartLineAndCheckpointOneOfTheFirstLapCountNothing) {
  LapsManager& m = MakeTrack(3);
  CarLaps& car = MakePhysicsCar("Player", true, -20.0f);
  Frames(1, kStep);
  // Start/finish, then checkpoint 1 again: neither is the next one to take.
  DriveTo(car, 40.0f);
  EXPECT_EQ(car.currentLap, 0);
  EXPECT_EQ(car.currentWaypoint, 1);
  EXPECT_FALSE(car.isLastWaypoint);
  EXPECT_GT(Messages(car), 0);
  EXPECT_TRUE(m.finishedCars.empty());
}

}  // namespace

// Checkpoints, the lap counter and joining/leaving the race, driven through the
// checkpoints' "OnWaypoint" message (trigger-driven runs are in race_checkpoint_physics_test).
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/collider.h"
#include "race_fixture.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/camera_rig.h"

namespace {

using game::CarLaps;
using game::LapsManager;
using game::Waypoint;
using race_test::RaceTest;

class RaceLapsTest : public RaceTest {};

// Starting at 1 makes checkpoint 2 the next one that counts, so on a three-checkpoint course the
// first lap is just 2 and then 0.
TEST_F(RaceLapsTest, NewLapCounterStartsAsIfCheckpointsZeroAndOneWereBehind) {
  CarLaps& car = MakeCar("Car", false);
  EXPECT_EQ(car.currentLap, 0);
  EXPECT_EQ(car.currentWaypoint, 1);
  EXPECT_FALSE(car.isLastWaypoint);
}

// One drive through a course: passed holds indices into the course in the order they are crossed,
// and the last three fields are the car's expected state after the whole sequence.
struct LapSequenceCase {
  const char* what;
  int checkpoints;        // course size
  std::vector<int> passed;
  int lap, waypoint;
  bool atLast;
};

// Two moves count: the checkpoint numbered one above the current one, and 0 once the last has been
// reached, which adds a lap and returns to 0. Everything else is ignored. In {2, 0, 0, 2, 1} the
// car goes 1 to 2, then 0 with lap 1; the second 0 is a repeat, 2 skips checkpoint 1, and 1 is
// accepted, leaving lap 1 at checkpoint 1. With two checkpoints the car already stands at 1
// without the last flag, so neither 1 nor 0 moves it.
const LapSequenceCase kLapSequences[] = {
    {"first lap on three checkpoints needs 2 then 0", 3, {2, 0}, 1, 0, false},
    {"later laps run 1, 2, 0", 3, {2, 0, 1, 2, 0}, 2, 0, false},
    {"2 alone reaches the last checkpoint", 3, {2}, 0, 2, true},
    {"checkpoint 1 at the start is a repeat", 3, {1}, 0, 1, false},
    {"0 before the last checkpoint does nothing", 4, {2, 0}, 0, 2, false},
    {"3 while at 1 does nothing", 4, {3}, 0, 1, false},
    {"skipped checkpoint must still be passed", 4, {3, 2, 3}, 0, 3, true},
    {"backwards through lower checkpoints changes nothing", 4, {2, 3, 2, 1}, 0, 3, true},
    {"backwards into 0 after the last completes the lap", 4, {2, 3, 2, 1, 0}, 1, 0, false},
    {"second lap backwards changes nothing", 3, {2, 0, 0, 2, 1}, 1, 1, false},
    {"repeated messages count once", 3, {2, 2, 0, 0}, 1, 0, false},
    {"two checkpoints never complete a lap", 2, {1, 0, 1, 0, 1, 0}, 0, 1, false},
    {"one checkpoint never completes a lap", 1, {0, 0, 0}, 0, 1, false},
};

TEST_F(RaceLapsTest, LapCountingFollowsTheCheckpointOrder) {
  LapsManager::lapsCount = 10;  // no finish in these runs
  for (const auto& c : kLapSequences) {
    SCOPED_TRACE(c.what);
    // Each case gets its own course and car. Those of earlier cases stay in the scene but cannot
    // interfere, as messages go straight to the given car and no frame is run.
    std::vector<Waypoint*> course = MakeCourse(c.checkpoints);
    CarLaps& car = MakeCar("Car", false);
    for (int n : c.passed) Cross(car, *course[static_cast<size_t>(n)]);
    EXPECT_EQ(car.currentLap, c.lap);
    EXPECT_EQ(car.currentWaypoint, c.waypoint);
    EXPECT_EQ(car.isLastWaypoint, c.atLast);
  }
}

TEST_F(RaceLapsTest, DetectorSensorEnteringACheckpointIsIgnored) {
  LapsManager::lapsCount = 10;
  std::vector<Waypoint*> course = MakeCourse(3);
  CarLaps& car = MakeCar("Car", false);
  // The sensor is added after the chassis, so the chassis remains child 0. Both colliders sit
  // below the same lap counter, which leaves the tag as the difference under test.
  engine::SceneObject& sensor = Create("Sensor", &car.GetTransform());
  sensor.SetTag("Detector");
  auto& sensorBox = sensor.AddComponent<engine::BoxCollider>();
  auto& chassisBox = car.GetTransform().Child(0).GetSceneObject().AddComponent<engine::BoxCollider>();

  // The trigger method is called directly, so the result does not depend on physics steps or on
  // where the objects are.
  course[2]->OnTriggerEnter(sensorBox);
  EXPECT_EQ(car.currentWaypoint, 1);
  course[2]->OnTriggerEnter(chassisBox);
  EXPECT_EQ(car.currentWaypoint, 2);
  // The car is at the last checkpoint by now, so this crossing would complete a lap if the sensor
  // counted.
  course[0]->OnTriggerEnter(sensorBox);
  EXPECT_EQ(car.currentLap, 0);
  // Two colliders of the car: the first completes the lap, the second is no new lap.
  course[0]->OnTriggerEnter(chassisBox);
  course[0]->OnTriggerEnter(chassisBox);
  EXPECT_EQ(car.currentLap, 1);
  EXPECT_EQ(car.currentWaypoint, 0);
}

// The message climbs from the crate and finds no receiver. That has to pass silently, because
// anything with a collider may touch a checkpoint.
TEST_F(RaceLapsTest, CheckpointWithoutALapCounterAboveIsNoError) {
  std::vector<Waypoint*> course = MakeCourse(3);
  engine::SceneObject& stray = Create("Crate");
  auto& box = stray.AddComponent<engine::BoxCollider>();
  course[2]->OnTriggerEnter(box);
  EXPECT_TRUE(log.Lines().empty());
}

// Red and blue paints make a mix-up between the cars visible. The player flag is expected to
// follow playerControlled as set by MakeCar, and the list order follows the order in which the
// cars were made.
TEST_F(RaceLapsTest, FirstFrameRegistersAndSettlesColourAndPlayerFlag) {
  LapsManager& m = MakeManager(0, 3);
  CarLaps& ai = MakeCar("AI", false, {1, 0, 0, 1});
  CarLaps& player = MakeCar("Player", true, {0, 0, 1, 1});
  Frames(1);
  EXPECT_EQ(CarNames(m), (std::vector<std::string>{"AI", "Player"}));
  EXPECT_FALSE(ai.isPlayer);
  EXPECT_TRUE(player.isPlayer);
  EXPECT_EQ(ai.carColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(player.carColor, (engine::Color{0, 0, 1, 1}));
  // Reading the paint gives the body no material copy of its own.
  auto* renderer = ai.GetSceneObject().GetComponentInChildren<engine::MeshRenderer>();
  EXPECT_FALSE(renderer->HasOwnMaterial());
}

TEST_F(RaceLapsTest, CarWithRandomColourKeepsTheColourItWasGiven) {
  MakeManager(0, 3);
  CarLaps& car = MakeCar("AI", false, {1, 0, 0, 1});
  car.GetSceneObject().GetComponent<game::CarRandomColor>()->SetEnabled(true);
  // The paint is red and the given colour green, so a car that still read its paint on the first
  // frame would show red here.
  car.carColor = {0, 1, 0, 1};
  Frames(1);
  EXPECT_EQ(car.carColor, (engine::Color{0, 1, 0, 1}));
}

TEST_F(RaceLapsTest, WithoutARaceManagerCarsCountAgainstTheLastLapCount) {
  CarLaps& car = MakeCar("AI", false);
  std::vector<Waypoint*> course = MakeCourse(3);
  Frames(1);
  EXPECT_EQ(log.Count("NO LAPS MANAGER INSTANCE"), 1);
  // lapsCount is 1 before any race manager ran: one lap finishes the car, which then goes.
  Cross(car, *course[2]);
  Cross(car, *course[0]);
  EXPECT_EQ(car.currentLap, 1);
  // A handle turns false once its object is destroyed, so it can be tested after the car is gone,
  // when the reference car no longer may be used.
  engine::Handle<engine::SceneObject> object = car.GetSceneObject();
  RunFor(5.2f);
  EXPECT_FALSE(object);
}

// A car is driven lapsDriven laps against a race of lapsCount laps; finishesOnLap is the lap on
// which its record should first appear.
struct FinishLapCase {
  int lapsCount;
  int lapsDriven;
  int finishesOnLap;  // 0 = never
};

// Two of the cases drive one lap past the finish to show that nothing more happens. With a count
// of 0 the laps 1, 2 and 3 all pass without a finish, so a plain "lap is at least the count" check
// would fail this case on lap 1.
const FinishLapCase kFinishLaps[] = {{0, 3, 0}, {1, 2, 1}, {3, 4, 3}};

TEST_F(RaceLapsTest, CarFinishesOnTheLapThatReachesTheLapCount) {
  for (const auto& c : kFinishLaps) {
    SCOPED_TRACE("lapsCount " + std::to_string(c.lapsCount));
    LapsManager& m = MakeManager(0, c.lapsCount);
    std::vector<Waypoint*> course = MakeCourse(3);
    CarLaps& car = MakeCar("AI", false);
    // The first frame copies the stored lap count into the static one and registers the car. The
    // assertion below makes sure the laps are driven against the right count.
    Frames(1);
    ASSERT_EQ(LapsManager::lapsCount, c.lapsCount);
    int finishedOn = 0;
    for (int lap = 1; lap <= c.lapsDriven; ++lap) {
      // Lap 1 needs no checkpoint 1 because a new car already stands there; from lap 2 on the car
      // stands at 0 and must pass it.
      if (lap > 1) Cross(car, *course[1]);
      Cross(car, *course[2]);
      Cross(car, *course[0]);
      // Keeps the first lap that shows a record; later laps leave it alone.
      if (!finishedOn && !m.finishedCars.empty()) finishedOn = lap;
    }
    EXPECT_EQ(finishedOn, c.finishesOnLap);
    // The lap counter keeps rising after the finish: with a count of 1 and two laps driven it ends
    // at 2.
    EXPECT_EQ(car.currentLap, c.lapsDriven);
    // A car that keeps driving never finishes twice.
    EXPECT_EQ(m.finishedCars.size(), c.finishesOnLap ? 1u : 0u);
    EXPECT_EQ(m.cars.size(), c.finishesOnLap ? 0u : 1u);
    // The manager is destroyed and a frame run, so the next case starts with a manager of its own.
    // Cars left from earlier cases have already registered and do not join the new one, which is
    // why the sizes above stay at 0 or 1.
    runtime.Destroy(m.GetSceneObject());
    Frames(1);
  }
}

TEST_F(RaceLapsTest, FinishedAICarIsRecordedAndGoesFiveSecondsLater) {
  LapsManager& m = MakeManager(0, 2);
  std::vector<Waypoint*> course = MakeCourse(3);
  CarLaps& ai = MakeCar("Rival", false, {1, 0.5f, 0, 1});
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  RunFor(2.0f);
  // Sets lap 1 of 2 at checkpoint 2, so the single crossing below is the finish.
  OnLastStretch(ai, 2, 2);
  Cross(ai, *course[0]);
  ASSERT_EQ(m.finishedCars.size(), 1u);
  // This reference points into the vector, so another car finishing could leave it dangling. Copy
  // the record if the test is extended that way.
  const game::CarInfo& record = m.finishedCars[0];
  EXPECT_EQ(record.name, "Rival");
  EXPECT_EQ(record.carColor, (engine::Color{1, 0.5f, 0, 1}));
  EXPECT_FALSE(record.isPlayer);
  // The recorded time is race time, counted from the manager's start. The looser check after it
  // leaves room for the registering frame and for frame rounding.
  EXPECT_NEAR(record.time, runtime.GetTime().time - m.startTime, 1e-4f);
  EXPECT_NEAR(record.time, 2.0f, 0.05f);
  EXPECT_EQ(CarNames(m), (std::vector<std::string>{"Player"}));
  // The flag stands for the player's finish, so a rival crossing the line first must not set it.
  EXPECT_FALSE(m.finished);

  engine::Handle<engine::SceneObject> object = ai.GetSceneObject();
  // The two runs bracket the five-second delay: the car still exists after 4.8 seconds and is gone
  // after 5.2.
  RunFor(4.8f);
  EXPECT_TRUE(object);
  RunFor(0.4f);
  EXPECT_FALSE(object);
  EXPECT_TRUE(player.GetSceneObject().ActiveSelf());
}

TEST_F(RaceLapsTest, PlayerFinishingLeavesPlayerControlAndSwitchesTheCameraRig) {
  LapsManager& m = MakeManager(0, 1);
  AddFinishScreen(m);
  std::vector<Waypoint*> course = MakeCourse(3);
  auto& rig = Create("Camera").AddComponent<vehicle_kit::CameraRig>();
  CarLaps& early = MakeCar("Early", false);
  CarLaps& player = MakeCar("Player", true);
  MakeCar("Late", false);
  Frames(1);
  // The three cars cover both kinds of row: "Early" and the player have finished, while "Late" is
  // still racing when the screen is built. That makes three rows from two finish records.
  OnLastStretch(early, 1, 2);
  Cross(early, *course[0]);
  OnLastStretch(player, 1, 2);
  Cross(player, *course[0]);
  // A second message of the same crossing (another collider) is no second finish.
  Cross(player, *course[0]);

  ASSERT_EQ(m.finishedCars.size(), 2u);
  EXPECT_EQ(m.finishedCars[0].name, "Early");
  EXPECT_EQ(m.finishedCars[1].name, "Player");
  EXPECT_TRUE(m.finishedCars[1].isPlayer);
  EXPECT_TRUE(m.finished);
  EXPECT_EQ(Rows(m).size(), 3u);  // the finish screen was built once
  EXPECT_FALSE(player.GetSceneObject().GetComponent<vehicle_kit::CarController>()->playerControlled);
  EXPECT_TRUE(rig.CinematicMode());
  EXPECT_FALSE(rig.canChangeCamera);
  // The player's car stays in the scene.
  engine::Handle<engine::SceneObject> object = player.GetSceneObject();
  // Six seconds is beyond the five after which a finished rival is removed, so a player car
  // treated in the same way would be gone by now.
  RunFor(6.0f);
  EXPECT_TRUE(object);
}

// Finding no camera rig must not cut the finish short: the screen still has to open and the player
// still has to lose control. The menu was created inactive, so its active state is proof that it
// was opened.
TEST_F(RaceLapsTest, PlayerFinishWithoutACameraRigStillShowsTheFinishScreen) {
  LapsManager& m = MakeManager(0, 1);
  AddFinishScreen(m);
  std::vector<Waypoint*> course = MakeCourse(3);
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  OnLastStretch(player, 1, 2);
  Cross(player, *course[0]);
  EXPECT_TRUE(m.finished);
  EXPECT_TRUE(m.finishMenu->ActiveSelf());
  EXPECT_FALSE(player.GetSceneObject().GetComponent<vehicle_kit::CarController>()->playerControlled);
}

// Checkpoint set-up on create.
class CheckpointSetUpTest : public RaceTest {
 protected:
  // Makes bare objects with a position and nothing else. Any collider or Waypoint found on them
  // later was therefore put there by the race manager.
  std::vector<engine::Handle<engine::Transform>> Points(const std::vector<engine::Vec3>& at) {
    std::vector<engine::Handle<engine::Transform>> points;
    for (size_t i = 0; i < at.size(); ++i) {
      engine::SceneObject& o = Create("WP" + std::to_string(i));
      o.GetTransform().SetPosition(at[i]);
      points.emplace_back(o.GetTransform());
    }
    return points;
  }
};

TEST_F(CheckpointSetUpTest, EveryWaypointBecomesANumberedTriggerFacingTheNext) {
  const std::vector<engine::Vec3> at = {{0, 0, 0}, {0, 0, 100}, {80, 0, 100}, {80, 0, 0}};
  auto points = Points(at);
  LapsManager* m = nullptr;
  {
    // The list has to be filled before the manager's create step reads it, which happens as this
    // scope closes. The checks below run without a single frame.
    engine::Runtime::BuildScope scope(runtime);
    m = &Create("RaceManager").AddComponent<LapsManager>();
    m->waypoints = points;
  }
  EXPECT_EQ(LapsManager::instance.Get(), m);
  for (size_t i = 0; i < at.size(); ++i) {
    SCOPED_TRACE(i);
    engine::SceneObject& o = points[i]->GetSceneObject();
    auto* box = o.GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    // This is the manager's default collider size, as the test sets none.
    EXPECT_EQ(box->Size(), (engine::Vec3{50, 45, 1}));
    auto* w = o.GetComponent<Waypoint>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->num, static_cast<int>(i));
    EXPECT_EQ(w->isLast, i == at.size() - 1);
    // The modulo closes the loop: waypoint 3 at (80, 0, 0) faces waypoint 0 at the origin, so its
    // forward is (-1, 0, 0).
    const engine::Vec3 toNext = (at[(i + 1) % at.size()] - at[i]).Normalized();
    const engine::Vec3 forward = points[i]->Forward();
    EXPECT_NEAR(forward.x, toNext.x, 1e-4f);
    EXPECT_NEAR(forward.y, toNext.y, 1e-4f);
    EXPECT_NEAR(forward.z, toNext.z, 1e-4f);
  }
}

TEST_F(CheckpointSetUpTest, EmptyListTakesTheAIWaypointContainersListAndTheColliderSize) {
  auto points = Points({{0, 0, 0}, {0, 0, 50}, {0, 0, 90}});
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create("RaceManager");
    // The container sits on the same object as the manager, whose own list stays empty, so the
    // manager has to take this one. Comparing handle targets shows that the same objects are used,
    // in the same order.
    o.AddComponent<vehicle_kit::AIWaypointContainer>().waypoints = points;
    o.AddComponent<LapsManager>().colliderSize = {12, 6, 2};
  }
  LapsManager& m = *LapsManager::instance;
  ASSERT_EQ(m.waypoints.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.waypoints[i].Get(), points[i].Get());
    EXPECT_EQ(points[i]->GetSceneObject().GetComponent<engine::BoxCollider>()->Size(), (engine::Vec3{12, 6, 2}));
  }
  EXPECT_TRUE(points[2]->GetSceneObject().GetComponent<Waypoint>()->isLast);
}

TEST_F(CheckpointSetUpTest, NoWaypointsAnywhereMakesNoCheckpoints) {
  // Without a build scope the create step runs at once, on an empty list and with no container
  // beside it.
  LapsManager& m = Create("RaceManager").AddComponent<LapsManager>();
  EXPECT_TRUE(m.waypoints.empty());
  EXPECT_EQ(runtime.FindObjectOfType<Waypoint>(), nullptr);
  EXPECT_EQ(runtime.FindObjectOfType<engine::BoxCollider>(), nullptr);
}

TEST_F(CheckpointSetUpTest, SecondRaceManagerReplacesTheFirstForCarsRegisteringLater) {
  // The newer manager becomes the instance as soon as it is created. A car looks the instance up
  // once, on its first frame, so "Early" stays with the first manager and "Late" joins the second.
  LapsManager& first = Create("First").AddComponent<LapsManager>();
  CarLaps& early = MakeCar("Early", false);
  Frames(1);
  LapsManager& second = Create("Second").AddComponent<LapsManager>();
  MakeCar("Late", false);
  Frames(1);
  EXPECT_EQ(LapsManager::instance.Get(), &second);
  EXPECT_EQ(CarNames(first), (std::vector<std::string>{"Early"}));
  EXPECT_EQ(CarNames(second), (std::vector<std::string>{"Late"}));
  (void)early;
}

TEST_F(CheckpointSetUpTest, DestroyedRaceManagerIsNoInstance) {
  engine::SceneObject& o = Create("RaceManager");
  o.AddComponent<LapsManager>();
  runtime.Destroy(o);
  Frames(1);
  // The instance must read as empty and not point at the destroyed manager; a car arriving
  // afterwards takes the same logged path as one in a scene that had no manager.
  EXPECT_FALSE(LapsManager::instance);
  MakeCar("Car", false);
  Frames(1);
  EXPECT_EQ(log.Count("NO LAPS MANAGER INSTANCE"), 1);
}

}  // namespace

/*
 * Checks that the off-road spawner turns a candidate car into an AI driver on a route. The fixture
 * builds a scorer spy and a route of five waypoints; each test registers templates by name, adds
 * candidates whose object names refer to them, and builds a spawner, which does its work in the
 * first frame after that. The tests then read the result through m_SpawnedAI and use the spy to
 * tell whether the car reports drifts. Candidates supply the name; the template supplies the car.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/drift/drift_collision.h"
#include "game/progression/car_random_color.h"
#include "game/progression/p_deadbody.h"
#include "game/vehicles/r_offroad_ai_spawner.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"
#include "vehicle_kit/drift_source.h"

namespace {

using vehicle_kit::AICarController;
using vehicle_kit::CarController;

// Counts what drift sources report to it.
class SpyScorer : public vehicle_kit::DriftScorer {
 public:
  int calls = 0;
  void StartDrfit() override { ++calls; }
  void StopDrift() override { ++calls; }
  void ReportSliding(bool, float) override { ++calls; }
};

class OffroadSpawner : public testing_support::RuntimeTest {
 protected:
  const engine::Vec3 kPos{5.0f, 0.0f, 7.0f};
  const engine::Quat kRot = engine::Quat::Euler(0.0f, 45.0f, 0.0f);
  vehicle_kit::AIWaypointContainer* route = nullptr;
  SpyScorer* spy = nullptr;

  void SetUp() override {
    engine::Runtime::BuildScope scope(runtime);
    // The spy exists before any car does, so a car that reports drifts finds it as its scorer.
    spy = &Create("Drift Manager").AddComponent<SpyScorer>();
    engine::SceneObject& r = Create("Offroad Route");
    route = &r.AddComponent<vehicle_kit::AIWaypointContainer>();
    for (int i = 0; i < 5; ++i) {
      engine::SceneObject& w = Create("WP" + std::to_string(i), &r.GetTransform());
      // Waypoints lie 30 apart along z, so the start index 3 used by the spawner is the one at z =
      // 90.
      w.GetTransform().SetPosition({0.0f, 0.0f, 30.0f * static_cast<float>(i)});
      route->waypoints.emplace_back(&w.GetTransform());
    }
  }

  // An AI car template as authored: player-style controller reporting drifts,
  // the AI driver and the random look switched off until the spawner turns them on.
  void AddAICarTemplate(const std::string& name) {
    runtime.GetResources().AddTemplate(name, [](engine::SceneObject& root) {
      engine::Runtime& rt = engine::Runtime::Current();
      auto& controller = root.AddComponent<CarController>();
      // These three settings are the reverse of what a spawned car must have, so a spawner that
      // skipped one of them would be caught.
      controller.useDriftManager = true;
      controller.wheelDrive = vehicle_kit::WheelDrive::Rear;
      controller.engineRunning = false;
      root.AddComponent<AICarController>().SetEnabled(false);
      root.AddComponent<game::DriftCollision>();
      root.AddComponent<game::CarRandomColor>().SetEnabled(false);
      rt.CreateObject("Raycast Spot", &root.GetTransform());
      engine::SceneObject& body = rt.CreateObject("Body", &root.GetTransform());
      body.AddComponent<game::p_Deadbody>();
      body.AddComponent<engine::MeshRenderer>().material = engine::Material::Create("Paint");
    });
  }

  // The editor's candidate list: references whose object names name the templates.
  CarController& Candidate(const std::string& name) {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create(name);
    // Inactive, the candidate does not drive in the scene itself; the spawner needs its name to
    // look up the template.
    o.SetActive(false);
    return o.AddComponent<CarController>();
  }

  game::r_OffroadAISpawner& MakeSpawner(const std::vector<CarController*>& candidates) {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& o = Create("Offroad Spawner");
    o.GetTransform().SetPositionAndRotation(kPos, kRot);
    auto& s = o.AddComponent<game::r_OffroadAISpawner>();
    for (CarController* c : candidates) s.spawningVehicles.emplace_back(c);
    s.m_Container = route;
    s.m_SpawnPoint = 3;
    return s;
  }
};

TEST_F(OffroadSpawner, SpawnedCarIsAnAllWheelDriveAIOnTheRouteWithItsLook) {
  AddAICarTemplate("Jeep");
  auto& spawner = MakeSpawner({&Candidate("Jeep")});
  // Building the spawner spawns nothing yet; the car appears during the first frame.
  EXPECT_FALSE(spawner.m_SpawnedAI);
  Frames(1);

  ASSERT_TRUE(spawner.m_SpawnedAI);
  CarController& car = *spawner.m_SpawnedAI;
  engine::SceneObject& obj = car.GetSceneObject();
  EXPECT_EQ(obj.Name(), "Jeep");
  EXPECT_EQ(obj.Tag(), "OffroadSpawn");
  // The car is a child of the spawner and takes over its pose; the small tolerances below allow
  // for rounding in the transforms.
  EXPECT_EQ(obj.GetTransform().Parent(), &spawner.GetTransform());
  EXPECT_LT(engine::Distance(obj.GetTransform().Position(), kPos), 1e-4f);
  EXPECT_LT(engine::Angle(obj.GetTransform().Rotation(), kRot), 0.01f);
  EXPECT_FALSE(car.useDriftManager);
  EXPECT_EQ(car.wheelDrive, vehicle_kit::WheelDrive::All);
  EXPECT_FLOAT_EQ(car.maxSpeed, 200.0f);
  EXPECT_TRUE(car.engineRunning);

  auto* ai = obj.GetComponent<AICarController>();
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(ai->Enabled());
  EXPECT_EQ(ai->aiMode, vehicle_kit::AIMode::FollowWaypoints);
  EXPECT_EQ(ai->waypointsContainer.Get(), route);
  EXPECT_EQ(ai->currentWaypoint, 3);

  auto* look = obj.GetComponent<game::CarRandomColor>();
  ASSERT_NE(look, nullptr);
  EXPECT_TRUE(look->Enabled());
  // The template leaves this component disabled, so the check covers both enabling it and letting
  // it pick a colour within the first frame.
  EXPECT_TRUE(look->colSet);

  ASSERT_TRUE(spawner.rcp);
  EXPECT_EQ(spawner.rcp->Name(), "Raycast Spot");
  EXPECT_EQ(spawner.rcp->GetTransform().Parent(), &obj.GetTransform());
  EXPECT_FALSE(spawner.rcp->ActiveSelf());
}

TEST_F(OffroadSpawner, OneCandidateIsAlwaysTheCarSpawned) {
  AddAICarTemplate("Jeep");
  CarController& jeep = Candidate("Jeep");
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    // With one entry the picked index must be 0 for each seed; a random range that included its
    // upper bound would reach past the list.
    runtime.GetRandom().Seed(seed);
    auto& spawner = MakeSpawner({&jeep});
    Frames(1);
    ASSERT_TRUE(spawner.m_SpawnedAI) << seed;
    EXPECT_EQ(spawner.m_SpawnedAI->GetSceneObject().Name(), "Jeep");
  }
}

TEST_F(OffroadSpawner, EveryCandidateCanBePickedAndOnlyCandidatesAre) {
  AddAICarTemplate("Jeep");
  AddAICarTemplate("Buggy");
  AddAICarTemplate("Truck");  // a template that is not a candidate
  CarController& jeep = Candidate("Jeep");
  CarController& buggy = Candidate("Buggy");
  std::set<std::string> seen;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    // Fixed seeds make the picks repeatable. Spawners from earlier seeds stay in the scene, so
    // each pass reads the car of the new one.
    runtime.GetRandom().Seed(seed);
    auto& spawner = MakeSpawner({&jeep, &buggy});
    Frames(1);
    ASSERT_TRUE(spawner.m_SpawnedAI);
    seen.insert(spawner.m_SpawnedAI->GetSceneObject().Name());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Buggy", "Jeep"}));
}

TEST_F(OffroadSpawner, NothingToSpawnLeavesTheSceneAsItWas) {
  AddAICarTemplate("Jeep");
  CarController& missing = Candidate("Hovercraft");  // no template of that name
  // An empty list and a name without a template must end the same way: no car, no ray object, no
  // child and no log line.
  for (const auto& list : {std::vector<CarController*>{}, std::vector<CarController*>{&missing}}) {
    auto& spawner = MakeSpawner(list);
    Frames(3);
    EXPECT_FALSE(spawner.m_SpawnedAI);
    EXPECT_FALSE(spawner.rcp);
    EXPECT_EQ(spawner.GetTransform().ChildCount(), 0);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(OffroadSpawner, SpawnedCarIsAllowedToDriveAgainAfterEveryPhysicsStep) {
  AddAICarTemplate("Jeep");
  auto& spawner = MakeSpawner({&Candidate("Jeep")});
  Frames(2);
  ASSERT_TRUE(spawner.m_SpawnedAI);
  CarController& car = *spawner.m_SpawnedAI;
  EXPECT_TRUE(car.playerControlled);
  for (int i = 0; i < 5; ++i) {
    // Clearing the flag in each of five rounds shows that it is set again repeatedly; a single
    // assignment at spawn time would not pass.
    car.playerControlled = false;  // e.g. the race start holding every car
    Frames(2);                     // two frames at 60 fps hold at least one physics step
    EXPECT_TRUE(car.playerControlled);
  }
}

TEST_F(OffroadSpawner, SpawnedCarNeverFeedsTheDriftScorer) {
  AddAICarTemplate("Jeep");
  auto& spawner = MakeSpawner({&Candidate("Jeep")});
  // The same template placed directly does report, so the spy would notice.
  engine::SceneObject& placed = runtime.Instantiate(*runtime.GetResources().FindTemplate("Jeep"));
  // Both cars run side by side for half a second, one with the template's settings and one as the
  // spawner left it.
  Frames(30);
  ASSERT_TRUE(spawner.m_SpawnedAI);
  EXPECT_FALSE(spawner.m_SpawnedAI->useDriftManager);
  EXPECT_EQ(spawner.m_SpawnedAI->Scorer(), nullptr);
  EXPECT_EQ(placed.GetComponent<CarController>()->Scorer(), spy);
  const int fromPlaced = spy->calls;
  // Without reports from the placed car, silence from the spawned one would prove nothing, since
  // the spy might not be reached at all.
  EXPECT_GT(fromPlaced, 0);
  placed.SetActive(false);
  // Reset after the placed car is switched off, so reports made up to then are not charged to the
  // spawned car.
  spy->calls = 0;
  Frames(30);
  EXPECT_EQ(spy->calls, 0);
}

}  // namespace

// Driving, AI, drift reporting, wheel effects and the camera allocate nothing per
// frame or step once running. Counts every allocation of this test binary.
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "tools/alloc_counter/alloc_counter.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/camera_rig.h"
#include "vehicle_kit/drift_source.h"
#include "vehicle_kit/wheel_effects.h"



namespace {

class SilentScorer : public vehicle_kit::DriftScorer {
 public:
  long calls = 0;
  void StartDrfit() override { ++calls; }
  void StopDrift() override { ++calls; }
  void ReportSliding(bool, float) override { ++calls; }
};

class SteadyStateTest : public kit_test::KitCarTest {};

TEST_F(SteadyStateTest, ARunningRaceAllocatesNothingPerFrame) {
  auto& scorer = Create("Scorer").AddComponent<SilentScorer>();
  engine::SceneObject& routeObj = Create("Route");
  auto& route = routeObj.AddComponent<vehicle_kit::AIWaypointContainer>();
  for (engine::Vec2 p : {engine::Vec2{0, 60}, {60, 60}, {60, -20}, {0, -20}}) {
    engine::SceneObject& w = Create("Waypoint", &routeObj.GetTransform());
    w.GetTransform().SetPosition({p.x, 0, p.y});
    route.waypoints.emplace_back(&w.GetTransform());
  }
  vehicle_kit::CarController* player = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    player = &MakeCar(Driven(), {-20, 0.05f, 0}, "Player");
    player->useDriftManager = true;
    player->GetSceneObject().AddComponent<kit_test::WallSensor>();
    content::KitCarSetup ai = Driven();
    ai.aiEnabled = true;
    vehicle_kit::CarController& aiCar = MakeCar(ai, {0, 0.05f, 0}, "AI");
    aiCar.GetSceneObject().GetComponent<vehicle_kit::AICarController>()->waypointsContainer = &route;
    Create("Rig").AddComponent<vehicle_kit::CameraRig>().target = player;
  }
  auto* smoke = player->rearRight->GetSceneObject().GetComponent<vehicle_kit::WheelEffects>();
  input().SetAxis("Vertical", 1.0f);
  input().SetAxis("Horizontal", 0.3f);
  Seconds(3.0f);
  smoke->EmitTyreSmoke();
  smoke->PlayAudio();
  Frames(2, kStep);

  // The cars drive their own wheel effects; one wheel also starts and ends a skid every
  // few frames by hand, more skids than its pool has trails.
  const long emittedBefore = smoke->EmittedCount();
  long before = alloc_counter::Count();
  for (int i = 0; i < 150; ++i) {
    Frames(1, kStep);
    if (i % 10 == 9) smoke->EndSkidTrail();
    smoke->EmitTyreSmoke();
  }
  EXPECT_EQ(alloc_counter::Count() - before, 0);
  EXPECT_GT(smoke->EmittedCount() - emittedBefore, 150);  // the car's own slides emitted too
  // The counter does see allocations.
  before = alloc_counter::Count();
  Create("Probe");
  EXPECT_GT(alloc_counter::Count() - before, 0);
  EXPECT_GT(scorer.calls, 0);
  EXPECT_GT(player->SpeedKmh(), 20.0f);
}

}  // namespace

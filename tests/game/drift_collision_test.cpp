/*
 * Checks that hitting a tagged wall wipes the points and multiplier of a running drift, and for
 * which cars it does so. The fixture puts a DriftCollision sensor on the scripted car and a
 * barrier in the scene; most tests hand the sensor a collision directly, and one lets the physics
 * step produce it. The sensor looks up its scorer on the first frame, so Frames(1) has to run
 * before a hit can have any effect.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "drift_test_scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/drift/drift_collision.h"
#include "vehicle_kit/ai_car_controller.h"

namespace {

using drift_test::DriftScene;

// AIDisabled still has the AI controller on the car, only switched off; the sensor then treats the
// car as the player's.
enum class Driver { Player, AIEnabled, AIDisabled };

// otherTag goes on the object that is hit and cornerTag on the sensor; wipes is the expected
// result.
struct HitCase {
  const char* name;
  const char* otherTag;
  const char* cornerTag;
  Driver driver;
  bool wipes;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class DriftWallHit : public DriftScene, public ::testing::WithParamInterface<HitCase> {
 protected:
  game::DriftCollision* sensor = nullptr;
  engine::BoxCollider* wall = nullptr;

  void BuildWithSensor(const char* cornerTag, Driver driver) {
    Build();
    engine::Runtime::BuildScope scope(runtime);
    sensor = &carObject->AddComponent<game::DriftCollision>();
    sensor->cornerTag = cornerTag;
    if (driver != Driver::Player) {
      auto& ai = carObject->AddComponent<vehicle_kit::AICarController>();
      ai.SetEnabled(driver == Driver::AIEnabled);
    }
    engine::SceneObject& w = Create("Barrier");
    w.GetTransform().SetPosition({0, 0, 50});
    wall = &w.AddComponent<engine::BoxCollider>();
  }

  // What the physics step delivers to the car when it touches the wall.
  void HitWall() {
    // Only the collider and its object are filled in; the contact's other fields keep their
    // defaults.
    engine::Collision c;
    c.collider = wall;
    c.sceneObject = &wall->GetSceneObject();
    sensor->OnCollisionEnter(c);
  }
};

TEST_P(DriftWallHit, WallHitWipesThePointsAndRestartsTheMultiplierOnlyForThePlayersCar) {
  const HitCase& c = GetParam();
  BuildWithSensor(c.cornerTag, c.driver);
  wall->GetSceneObject().SetTag(c.otherTag);
  Frames(1);
  ASSERT_EQ(sensor->manager.Get(), dm) << "found on first frame";
  Slide(2.5f);
  // 2.5 s at 60 points a second gives 150, and the multiplier has risen by one at 1 s and at 2 s,
  // from 1 to 3.
  ASSERT_FLOAT_EQ(dm->driftScore(), 150.0f);
  ASSERT_FLOAT_EQ(dm->driftFactor, 3.0f);

  car->sliding = false;  // the impact ends the slide, not the drift
  HitWall();
  Frames(1);
  EXPECT_TRUE(dm->isDrifting);
  // The restart must replace the counting routine. If the old one kept running beside the new one,
  // the multiplier would climb twice as fast.
  EXPECT_EQ(dm->RunningRoutines("DriftFactor"), 1);
  if (c.wipes) {
    EXPECT_EQ(scoreText->text, "0");
    EXPECT_FLOAT_EQ(dm->driftFactor, 1.0f);
    EXPECT_EQ(factorText->text, "1x");
    // Just over one second, enough for a single step from 1 to 2; a leftover second counter would
    // have added its own step by now.
    Slide(1.05f);
    EXPECT_FLOAT_EQ(dm->driftFactor, 2.0f) << "counts again from the hit";
  } else {
    EXPECT_EQ(scoreText->text, "150");
    EXPECT_FLOAT_EQ(dm->driftScore(), 150.0f);
    EXPECT_FLOAT_EQ(dm->driftFactor, 3.0f);
  }
}

// OwnCornerTag shows that the match is against the sensor's cornerTag rather than a fixed "Wall".
// The two AI rows differ only in whether the controller is enabled.
INSTANTIATE_TEST_SUITE_P(
    Hits, DriftWallHit,
    ::testing::Values(HitCase{"PlayerWall", "Wall", "Wall", Driver::Player, true},
                      HitCase{"PlayerFence", "Fence", "Wall", Driver::Player, false},
                      HitCase{"PlayerUntagged", "Untagged", "Wall", Driver::Player, false},
                      HitCase{"OwnCornerTag", "Barrier", "Barrier", Driver::Player, true},
                      HitCase{"EnabledAI", "Wall", "Wall", Driver::AIEnabled, false},
                      HitCase{"DisabledAI", "Wall", "Wall", Driver::AIDisabled, true}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// Gives tests without parameters the same builders. They must not call GetParam(), which has no
// value outside TEST_P.
class DriftWallHitIdle : public DriftWallHit {};

// A bump while no drift is in progress must not leave the multiplier counting
// unseen: the next drift would start with it already high.
TEST_F(DriftWallHitIdle, WallHitBetweenDriftsLeavesTheNextMultiplierAtOne) {
  BuildWithSensor("Wall", Driver::Player);
  wall->GetSceneObject().SetTag("Wall");
  Frames(1);
  HitWall();
  EXPECT_EQ(dm->RunningRoutines("DriftFactor"), 0);
  // A multiplier left counting by the hit would have reached 4 after these three seconds.
  RunFor(3.0f);
  EXPECT_FLOAT_EQ(dm->driftFactor, 1.0f);
  Slide(0.1f);
  EXPECT_FLOAT_EQ(dm->driftFactor, 1.0f);
  EXPECT_EQ(factorText->text, "1x");
  EXPECT_EQ(dm->RunningRoutines("DriftFactor"), 1);
  auto end = EndDrift();
  EXPECT_FLOAT_EQ(end.multiplier, 2.0f) << "0.1 s slide + 1 s to end = one step";
}

// An AI car with a scorer of its own: its wall hit wipes its own drift, never the player's.
TEST_F(DriftWallHitIdle, AnAICarsHitWipesItsOwnScorersDriftNotThePlayers) {
  // The same enabled AI car leaves the player's scorer alone in the table above; here it has a
  // scorer of its own as a child, and the sensor must choose that one over the scene's.
  BuildWithSensor("Wall", Driver::AIEnabled);
  wall->GetSceneObject().SetTag("Wall");
  game::DriftManager* own = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    own = &Create("Drift Scorer", &carObject->GetTransform()).AddComponent<game::DriftManager>();
    own->paysPlayer = false;
  }
  Frames(1);
  ASSERT_EQ(sensor->manager.Get(), own);
  Slide(2.5f);  // the player's scorer, fed by the scripted car
  own->driftScore(80.0f);
  HitWall();
  EXPECT_FLOAT_EQ(own->driftScore(), 0.0f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 150.0f);
}

TEST_F(DriftWallHitIdle, WithoutAScorerInTheSceneAHitDoesNothing) {
  BuildWithSensor("Wall", Driver::Player);
  wall->GetSceneObject().SetTag("Wall");
  // Destroyed before the first frame, so the sensor's lookup finds nothing and its handle stays
  // empty.
  runtime.Destroy(dm->GetSceneObject());
  Frames(1);
  EXPECT_FALSE(sensor->manager);
  HitWall();  // must not crash
  Frames(1);
}

// The same through the physics world: a car body driven into a tagged wall.
TEST_F(DriftWallHitIdle, CarBodyHittingAWallThroughThePhysicsStep) {
  BuildWithSensor("Wall", Driver::Player);
  wall->GetSceneObject().SetTag("Wall");
  wall->SetSize({20, 4, 1});
  engine::Rigidbody* body = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    carObject->AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
    body = &carObject->AddComponent<engine::Rigidbody>();
    // There is no ground in this scene, so gravity would pull the car down and away from the wall.
    body->useGravity = false;
    body->mass = 1200.0f;
  }
  carObject->GetTransform().SetPosition({0, 0, 40});
  Frames(1);
  Slide(1.0f);
  ASSERT_GT(dm->driftScore(), 50.0f);
  body->SetVelocity({0, 0, 20});  // 4 m to the wall, there in well under a second
  car->sliding = false;
  // At 20 m/s, 0.6 s would carry the car 12 m, from z = 40 past the wall's centre at z = 50, so
  // the contact falls within the run. It is also under the one second after which the multiplier
  // would step to 2 or the drift would end, as the checks below need.
  RunFor(0.6f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 0.0f);
  EXPECT_FLOAT_EQ(dm->driftFactor, 1.0f);
  EXPECT_TRUE(dm->isDrifting);
}

}  // namespace

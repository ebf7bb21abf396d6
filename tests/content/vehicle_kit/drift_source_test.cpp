// The car controller as drift source: which cars report, and what they report.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_test_support.h"
#include "vehicle_kit/drift_source.h"

namespace {

using vehicle_kit::CarController;

// Records what a kit car tells a drift scorer: a start or a stop on each physics step, and sliding
// with speed on each frame. The fake only counts the calls and keeps the last report, and the
// tests compare counts taken before and after stepping. A car keeps its drift flag past the first
// frame only if it has a wall sensor and the scene has a scorer, so the scorer must be added
// before the car first runs.
class FakeScorer : public vehicle_kit::DriftScorer {
 public:
  int starts = 0, stops = 0, reports = 0;
  bool lastSliding = false;
  // A reported speed is a vector's length and can't be negative, so -1 means that nothing has been
  // reported yet.
  float lastSpeed = -1.0f;
  void StartDrfit() override { ++starts; }
  void StopDrift() override { ++stops; }
  void ReportSliding(bool slidingNow, float speedKmh) override {
    ++reports;
    lastSliding = slidingNow;
    lastSpeed = speedKmh;
  }
};

class DriftSourceTest : public kit_test::KitCarTest {
 protected:
  FakeScorer* scorer = nullptr;
  void AddScorer() { scorer = &Create("Drift Manager").AddComponent<FakeScorer>(); }
  CarController& DriftCar(bool useDrift = true, bool wallSensor = true) {
    // Stays open past the scope inside MakeCar, so the flag and the sensor are set before the
    // car's first frame.
    engine::Runtime::BuildScope scope(runtime);
    CarController& car = MakeCar(Driven());
    car.useDriftManager = useDrift;
    if (wallSensor) car.GetSceneObject().AddComponent<kit_test::WallSensor>();
    return car;
  }
};

TEST_F(DriftSourceTest, FirstFrameKeepsTheFlagOnlyWithWallSensorAndScorer) {
  struct Case {
    bool flag, wallSensor, scorer, kept;
  };
  // The last case has sensor and scorer but no flag: the controller may clear the flag, never
  // raise it.
  const Case cases[] = {{true, true, true, true},    {true, false, true, false}, {true, true, false, false},
                        {true, false, false, false}, {false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " sensor " << c.wallSensor << " scorer " << c.scorer);
    engine::Runtime fresh;  // a scene of its own, so no other case's scorer is found
    FakeScorer* s = nullptr;
    CarController* car = nullptr;
    {
      engine::Runtime::BuildScope scope(fresh);
      if (c.scorer) s = &fresh.CreateObject("Drift Manager").AddComponent<FakeScorer>();
      // MakeCar would build into the fixture's runtime, so the car is put together here by hand.
      engine::SceneObject& root = fresh.CreateObject("Car");
      content::BuildKitCar(root, Driven());
      car = root.GetComponent<CarController>();
      car->useDriftManager = c.flag;
      if (c.wallSensor) root.AddComponent<kit_test::WallSensor>();
    }
    fresh.Frame(0.02f);
    fresh.Frame(0.02f);
    EXPECT_EQ(car->useDriftManager, c.kept);
    EXPECT_EQ(car->Scorer() != nullptr, c.kept);
    if (s) {
      // Either call counts, because this scene has no road and a wheel without contact has no slip
      // to start a drift.
      EXPECT_EQ(s->starts + s->stops > 0, c.kept);
      EXPECT_EQ(s->reports > 0, c.kept);
    }
  }
}

TEST_F(DriftSourceTest, StartAndStopFollowTheRearRightSlipEveryStep) {
  AddScorer();
  CarController& car = DriftCar();
  Steps(2);
  ASSERT_TRUE(car.useDriftManager);
  SpeedUpTo(car, 100.0f);
  input().SetAxis("Horizontal", -1.0f);
  int slideSteps = 0, gripSteps = 0;
  for (int i = 0; i < 150; ++i) {
    // The controller reads the contact the last world step left behind.
    float slip = SlipAngle(*car.rearRight);
    // The counts are taken before the step so that the differences belong to this step alone.
    int starts = scorer->starts, stops = scorer->stops;
    Steps(1);
    const bool sliding = std::fabs(slip) > 0.25f;
    ASSERT_EQ(car.driftingNow, sliding) << "step " << i << " slip " << slip;
    // The calls repeat on every step, not only on a change: a slip of 0.3 adds one start and no
    // stop, a slip of 0.1 the reverse.
    EXPECT_EQ(scorer->starts - starts, sliding ? 1 : 0);
    EXPECT_EQ(scorer->stops - stops, sliding ? 0 : 1);
    (sliding ? slideSteps : gripSteps)++;
  }
  // The turn really exercised both sides of the threshold.
  EXPECT_GT(slideSteps, 10);
  // Grip steps come at least from the entry, before the turn has built up slip.
  EXPECT_GT(gripSteps, 5);
}

TEST_F(DriftSourceTest, EveryFrameReportsSlidingAndSpeedInKmh) {
  AddScorer();
  CarController& car = DriftCar();
  SpeedUpTo(car, 60.0f);
  int reports = scorer->reports;
  Frames(3, kit_test::KitCarTest::kStep);
  EXPECT_EQ(scorer->reports - reports, 3);
  // No step runs after the last report, so the body still has the velocity that was reported.
  EXPECT_NEAR(scorer->lastSpeed, car.Body()->Velocity().Length() * 3.6f, 1e-3f);
  EXPECT_GT(scorer->lastSpeed, 55.0f);
  EXPECT_EQ(scorer->lastSliding, car.driftingNow);
  // Frames without a physics step still report.
  reports = scorer->reports;
  Frames(2, 0.005f);
  EXPECT_EQ(scorer->reports - reports, 2);
}

TEST_F(DriftSourceTest, ACarWhoseFlagWasClearedNeverCallsTheScorer) {
  AddScorer();
  // The scorer is there but the sensor is not, so the first frame clears the flag.
  CarController& car = DriftCar(true, /*wallSensor=*/false);
  SpeedUpTo(car, 100.0f);
  input().SetAxis("Horizontal", 1.0f);
  bool slid = false;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    slid = slid || car.driftingNow;
  }
  EXPECT_TRUE(slid);  // it still knows it slides
  // The sum runs from the car's creation, so even a single call before the flag was cleared would
  // fail.
  EXPECT_EQ(scorer->starts + scorer->stops + scorer->reports, 0);
}

}  // namespace

/*
 * Exercises the scorer in its four modes: which gauges show, how the start delay holds back
 * points, how the damage gauge fills and recovers, and how a second scorer follows an AI car. Each
 * test sets the mode through the callback given to Build, runs one frame for the scorer's set-up,
 * then drives the scripted car with Slide and EndDrift. Results are read from the scorer, from the
 * UI objects and from the stored totals, which change when a drift is banked.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "drift_test_scene.h"
#include "engine/core/math.h"

namespace game {
// The mode's name in the test's name, not its bytes.
void PrintTo(DriftMode mode, std::ostream* os) {
  // Indexed by the enum's value, so the order must match DriftMode, and a new mode needs an entry
  // here or the lookup reads past the end.
  constexpr const char* kNames[] = {"Normal", "Power", "Delay", "DelayPower"};
  *os << kNames[static_cast<int>(mode)];
}
}  // namespace game

namespace {

using drift_test::DriftScene;
using game::DriftMode;
namespace keys = game::keys;

// The two flags say which gauges the set-up should show in that mode.
struct ModeSetup {
  DriftMode mode;
  bool damageGauge;
  bool delayGauge;
};
void PrintTo(const ModeSetup& c, std::ostream* os) { game::PrintTo(c.mode, os); }

class DriftModeSetup : public DriftScene, public ::testing::WithParamInterface<ModeSetup> {};

TEST_P(DriftModeSetup, FirstFrameShowsOnlyTheGaugesOfTheMode) {
  const ModeSetup& c = GetParam();
  Build([&](game::DriftManager& d) { d.driftMode = c.mode; });
  // Deliberately wrong starting values: the set-up has to bring the maximum to 300 and hide the
  // icon in each mode, and empty the gauge where it is in use.
  health->maxValue = 1000.0f;
  health->SetValue(500.0f);
  damageIcon->SetActive(true);
  // Seen between the first-frame set-up and the first per-frame step, which
  // hides the delay gauge again while no drift is in progress.
  bool damageShown = false, delayShown = false, iconShown = true;
  // Clears itself after one call, because later frames would overwrite what was seen. iconShown
  // starts as true, so the test also fails if the callback never runs.
  car->beforeScorerFrame = [&] {
    damageShown = health->GetSceneObject().ActiveSelf();
    delayShown = delayGauge->GetSceneObject().ActiveSelf();
    iconShown = damageIcon->ActiveSelf();
    car->beforeScorerFrame = nullptr;
  };
  Frames(1);
  EXPECT_EQ(damageShown, c.damageGauge);
  EXPECT_EQ(delayShown, c.delayGauge);
  EXPECT_FALSE(iconShown);
  EXPECT_FALSE(delayGauge->GetSceneObject().ActiveSelf()) << "hidden again until a drift starts";
  EXPECT_FLOAT_EQ(health->maxValue, 300.0f);
  if (c.damageGauge) {
    EXPECT_FLOAT_EQ(health->Value(), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DriftModeSetup,
                         ::testing::Values(ModeSetup{DriftMode::Normal, false, false},
                                           ModeSetup{DriftMode::Power, true, false},
                                           ModeSetup{DriftMode::Delay, false, true},
                                           ModeSetup{DriftMode::DelayPower, true, true}));

// ---- start delay ------------------------------------------------------------------

class DriftDelay : public DriftScene, public ::testing::WithParamInterface<DriftMode> {};

// The gauge drains with speed, so a slide at speed 0 leaves it full. isDrifting and canDrift part
// ways here: the drift is running, but scoring stays locked until the gauge is empty.
TEST_P(DriftDelay, AtStandstillTheGaugeNeverDrainsSoNothingScores) {
  Build([&](game::DriftManager& d) { d.driftMode = GetParam(); });
  Frames(1);
  Slide(3.0f, 0.0f);
  EXPECT_TRUE(dm->isDrifting);
  EXPECT_TRUE(delayGauge->GetSceneObject().ActiveSelf());
  EXPECT_FLOAT_EQ(delayGauge->fillAmount, 1.0f);
  EXPECT_FALSE(dm->canDrift);
  EXPECT_FLOAT_EQ(dm->driftScore(), 0.0f);
  EXPECT_FALSE(panel->ActiveSelf()) << "the drift panel waits for the delay";
  EndDrift();
  EXPECT_EQ(Stored(keys::TotalScores), 0);
}

TEST_P(DriftDelay, At100KmhTheGaugeDrainsInHalfASecondThenPointsAccrue) {
  Build([&](game::DriftManager& d) { d.driftMode = GetParam(); });
  Frames(1);
  // Half of the 0.5 s delay, so the gauge should be half empty; the tolerance allows for whole
  // frames.
  Slide(0.25f);
  EXPECT_NEAR(delayGauge->fillAmount, 0.5f, 0.05f);
  EXPECT_FALSE(dm->canDrift);
  EXPECT_FLOAT_EQ(dm->driftScore(), 0.0f);
  // Brings the slide to 1.5 s. Less the 0.5 s delay, that leaves 1 s of scoring at 60 points a
  // second; the margin of 3 points equals 0.05 s.
  Slide(1.25f);
  EXPECT_TRUE(dm->canDrift);
  EXPECT_FLOAT_EQ(delayGauge->fillAmount, 0.0f);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_NEAR(dm->driftScore(), 60.0f, 3.0f) << "a second of scoring after the delay";

  auto end = EndDrift();
  EXPECT_GT(end.points, 0.0f);
  EXPECT_FALSE(dm->canDrift);
  // The end of the drift refills the gauge and locks scoring again, so the next drift has to wait
  // out the delay too.
  EXPECT_FLOAT_EQ(delayGauge->fillAmount, 1.0f);
  EXPECT_FALSE(delayGauge->GetSceneObject().ActiveSelf());
  // The banked total is points times multiplier, cut to a whole number.
  EXPECT_EQ(Stored(keys::TotalScores), static_cast<int>(end.points * end.multiplier));
}

INSTANTIATE_TEST_SUITE_P(DelayModes, DriftDelay, ::testing::Values(DriftMode::Delay, DriftMode::DelayPower));

// ---- damage gauge -------------------------------------------------------------------

class DriftDamage : public DriftScene, public ::testing::WithParamInterface<DriftMode> {
 protected:
  // Runs frames until the gauge holds `value`.
  void SlideUntil(float value) {
    // The cap of 2000 frames stops a gauge that never arrives from hanging the run. The check is
    // exact, so the gauge must land on the value and not jump over it. A failed ASSERT leaves only
    // this helper, and the calling test carries on.
    car->sliding = true;
    for (int i = 0; i < 2000 && health->Value() < value; ++i) runtime.Frame(kFrame);
    ASSERT_FLOAT_EQ(health->Value(), value);
  }
  void CoastUntil(float value) {
    car->sliding = false;
    for (int i = 0; i < 2000 && health->Value() > value; ++i) runtime.Frame(kFrame);
    ASSERT_FLOAT_EQ(health->Value(), value);
  }
};

TEST_P(DriftDamage, GaugeFillsWhileSlidingAndColoursWithHysteresisOnTheIcon) {
  Build([&](game::DriftManager& d) {
    d.driftMode = GetParam();
    d.driftTime = 100.0f;  // one long drift, so only "while drifting" steps run
  });
  Frames(1);
  // In this mode the damage gauge is tested only once scoring is unlocked. This slide must end
  // with the gauge still at or below 150, the first value in the table.
  if (GetParam() == DriftMode::DelayPower) {
    Slide(1.0f);  // past the start delay
    ASSERT_TRUE(dm->canDrift);
  }
  // With a maximum of 300 the limits are 210 (70 %) and 270 (90 %), and a value exactly on a limit
  // keeps the lower colour. The icon comes on above 270 but goes off only at 210, so at 250 the
  // fill is yellow both ways while the icon depends on the direction. The rows build on each other
  // and must stay in this order.
  struct Step {
    bool sliding;
    float value;  // gauge value reached (colour follows on the next frame)
    engine::Color fill;
    bool icon;
  } steps[] = {
      {true, 150.0f, engine::Color::Green(), false},  {true, 210.0f, engine::Color::Green(), false},
      {true, 211.0f, engine::Color::Yellow(), false}, {true, 270.0f, engine::Color::Yellow(), false},
      {true, 271.0f, engine::Color::Red(), true},     {true, 300.0f, engine::Color::Red(), true},
      {false, 250.0f, engine::Color::Yellow(), true},  // icon stays until 70 %
      {false, 210.0f, engine::Color::Green(), false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    if (s.sliding) SlideUntil(s.value);
    else CoastUntil(s.value);
    // This frame also moves the gauge on. After 210 it must not go beyond 211, or the exact check
    // of the next row fails.
    runtime.Frame(kFrame);  // colour of the value reached
    EXPECT_EQ(healthFill->color, s.fill);
    EXPECT_EQ(damageIcon->ActiveSelf(), s.icon);
  }
  CoastUntil(0.0f);
  // Further frames at zero must not take the gauge below it.
  Frames(5);
  EXPECT_FLOAT_EQ(health->Value(), 0.0f);
}

TEST_P(DriftDamage, GaugeRecoversAfterTheDriftEndsAndNeverScoresDifferently) {
  Build([&](game::DriftManager& d) { d.driftMode = GetParam(); });
  Frames(1);
  Slide(3.0f);
  auto end = EndDrift();
  EXPECT_GT(end.points, 0.0f);
  const float afterDrift = health->Value();
  EXPECT_GT(afterDrift, 50.0f);
  Frames(10);
  // Outside a drift the gauge falls by one unit per frame, so ten frames take off 10.
  EXPECT_FLOAT_EQ(health->Value(), afterDrift - 10.0f);
  EXPECT_EQ(Stored(keys::TotalScores), static_cast<int>(end.points * end.multiplier));
}

INSTANTIATE_TEST_SUITE_P(PowerModes, DriftDamage, ::testing::Values(DriftMode::Power, DriftMode::DelayPower));

TEST_F(DriftScene, NormalModeLeavesTheGaugesAlone) {
  Build();
  // The set-up makes the maximum 300 in every mode, so it is set to that beforehand and only a
  // change of the value or colour can show.
  health->maxValue = 300.0f;
  health->SetValue(120.0f);
  Frames(1);
  Slide(2.0f);
  EndDrift();
  EXPECT_FLOAT_EQ(health->Value(), 120.0f);
  EXPECT_EQ(healthFill->color, engine::Color::White());
  EXPECT_FLOAT_EQ(delayGauge->fillAmount, 1.0f);
}

}  // namespace

// ---- a scorer watching an AI car ------------------------------------------------------

// The same rules as the player's scorer, with no panel or gauges of its own: the same
// slide banks the same points (multiplier and start delay included), which stay its own.
class DriftWatcher : public DriftScene, public ::testing::WithParamInterface<DriftMode> {};

TEST_P(DriftWatcher, ScoresAnAICarsSlideAsThePlayersAndKeepsThePointsToItself) {
  Build([&](game::DriftManager& d) { d.driftMode = GetParam(); });
  game::DriftManager* watcher = nullptr;
  drift_test::ScriptedDriftSource* aiCar = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    aiCar = &Create("AI Car").AddComponent<drift_test::ScriptedDriftSource>();
    watcher = &Create("AI Drift Scorer").AddComponent<game::DriftManager>();
    // Must follow Build, which has set the player's scorer to the mode under test, so that both
    // score by the same rules.
    watcher->TakeRulesOf(*dm);
    watcher->paysPlayer = false;
  }
  Frames(1);
  aiCar->scorer = watcher;
  // Slide and EndDrift drive the player's car and run the frames for both, so the AI car's flag is
  // switched around them to make the two slides cover the same frames. It has to drop before
  // EndDrift, or the AI car's drift would go on.
  for (float seconds : {3.0f, 1.5f}) {
    aiCar->sliding = true;
    Slide(seconds);
    aiCar->sliding = false;
    EndDrift();
    Frames(2);
  }
  EXPECT_FALSE(watcher->isDrifting);
  ASSERT_GT(dm->PointsBanked(), 200) << "the multiplier grew over the long slide";
  EXPECT_EQ(watcher->PointsBanked(), dm->PointsBanked());
  // With paysPlayer off the watcher still banks points but pays nothing, so the stored scores and
  // cash match the player's scorer alone.
  EXPECT_EQ(watcher->XpPaid(), 0);
  EXPECT_EQ(Stored(keys::TotalScores), dm->PointsBanked()) << "the player's points alone";
  EXPECT_EQ(Stored(keys::Cash), dm->XpPaid());
}

INSTANTIATE_TEST_SUITE_P(Modes, DriftWatcher,
                         ::testing::Values(DriftMode::Normal, DriftMode::Power, DriftMode::Delay, DriftMode::DelayPower));

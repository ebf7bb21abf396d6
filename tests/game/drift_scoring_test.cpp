/*
 * Checks how a drift becomes stored points and XP. The usual course of a test is Build(), one
 * frame in which the car finds the scorer and the scorer makes a first, empty bank, then Slide()
 * to gather points and EndDrift() to wait out the stop timer and bank. Balances from before the
 * race go into the store ahead of Build(), those of other writers after the first frame, because
 * the scorer takes its starting totals in between. Results are compared across the progress store,
 * the scorer's fields and the HUD texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "drift_test_scene.h"
#include "runtime_fixture.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/scene/runtime.h"

namespace {

using drift_test::DriftScene;
namespace keys = game::keys;
namespace progress = game::progress;

class DriftScoring : public DriftScene {};

// Points grow by 60 a second at 100 km/h, so 3 s give 180. Banking multiplies, cuts to a whole
// number and pays a tenth as XP by integer division: a multiplier of 4 makes 720 points and 72 XP,
// 5 makes 900 and 90.
TEST_F(DriftScoring, ThreeSecondSlideAt100KmhBanksPointsTimesMultiplierAndATenthAsXp) {
  Build();
  Frames(1);
  Slide(3.0f, 100.0f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 180.0f);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(scoreText->text, "180");
  EXPECT_EQ(Stored(keys::TotalScores), 0) << "nothing is banked while the drift lasts";

  // EndDrift() takes points and multiplier before it runs the banking frame. The bank resets both,
  // so reading the scorer afterwards would give 0 and 1.
  auto end = EndDrift();
  EXPECT_FLOAT_EQ(end.points, 180.0f);
  EXPECT_TRUE(end.multiplier == 4.0f || end.multiplier == 5.0f) << end.multiplier;
  const int banked = static_cast<int>(180.0f * end.multiplier);
  EXPECT_EQ(Stored(keys::TotalScores), banked);
  EXPECT_EQ(Stored(keys::Cash), banked / 10);
  EXPECT_EQ(dm->totalCash, banked / 10);
  EXPECT_EQ(totalText->text, std::to_string(banked) + " PTS");
  EXPECT_EQ(cashText->text, std::to_string(banked / 10) + " XP");
  EXPECT_EQ(factorText->text, std::to_string(static_cast<int>(end.multiplier)) + "x");
  // Back at rest.
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(dm->driftFactor, 1.0f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 0.0f);
  EXPECT_TRUE(dm->saved);
  EXPECT_EQ(dm->RunningRoutines("DriftFactor"), 0);
}

TEST_F(DriftScoring, MultiplierLabelCountsUpOncePerDelay) {
  // With half a second per step, no step has passed after 0.1 s, one after 0.6 s and three after
  // 1.6 s (at 0.5, 1.0 and 1.5), giving 1 + 3 = 4. The times add up because the car keeps sliding
  // between the calls.
  Build([](game::DriftManager& d) { d.driftFactorDelay = 0.5f; });
  Frames(1);
  Slide(0.1f);
  EXPECT_EQ(factorText->text, "1x");
  Slide(0.5f);
  EXPECT_EQ(factorText->text, "2x");
  Slide(1.0f);
  EXPECT_EQ(factorText->text, "4x");
  // The car calls StartDrfit() on every sliding physics step, which must not start another counter
  // beside the running one.
  EXPECT_EQ(dm->RunningRoutines("DriftFactor"), 1);
}

TEST_F(DriftScoring, EachDriftIsConvertedToXpOnItsOwnRoundedDown) {
  Build();
  Frames(1);
  // Short drifts below 10 points: each earns 0 XP, however many are banked.
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    Slide(0.05f);
    auto end = EndDrift();
    ASSERT_GT(end.points, 0.0f);
    ASSERT_LT(end.points * end.multiplier, 10.0f);
    total += static_cast<int>(std::floor(end.points * end.multiplier));
  }
  EXPECT_EQ(Stored(keys::TotalScores), total);
  EXPECT_GE(total, 10) << "the drifts together pass 10 points";
  // Paying XP from the running total would give at least 1 here, since the sum has reached 10.
  EXPECT_EQ(Stored(keys::Cash), 0);

  // 2.5 s at 150 km/h: 225 points capped to 200, banked with the multiplier.
  Slide(2.5f, 150.0f);
  auto end = EndDrift();
  EXPECT_FLOAT_EQ(end.points, 200.0f);
  const int banked = static_cast<int>(200.0f * end.multiplier);
  EXPECT_EQ(Stored(keys::TotalScores), total + banked);
  EXPECT_EQ(Stored(keys::Cash), banked / 10);
}

// Another copy of the game on the same store banks while this race drifts: its points
// and XP stay (this race adds to them), and this race counts only what it banked.
TEST_F(DriftScoring, AnotherCopysPointsStandAndTheRaceCountsOnlyItsOwn) {
  Build();
  Frames(1);
  // Written after the first frame, so the scorer already has its totals and can take these amounts
  // in only by going back to the store. With a multiplier of 4 the drift banks 800, leaving 1800
  // points and 380 XP, while the race's own counts are 800 and 80.
  progress::Add(keys::TotalScores, 1000);
  progress::Add(keys::Cash, 300);
  Slide(2.5f, 150.0f);
  auto end = EndDrift();
  const int banked = static_cast<int>(200.0f * end.multiplier);
  EXPECT_EQ(Stored(keys::TotalScores), 1000 + banked);
  EXPECT_EQ(Stored(keys::Cash), 300 + banked / 10);
  EXPECT_EQ(dm->PointsBanked(), banked);
  EXPECT_EQ(dm->XpPaid(), banked / 10);
}

TEST_F(DriftScoring, FirstFrameBanksAnEmptyDriftAndWritesBothKeys) {
  Build();
  ASSERT_FALSE(progress::Store().HasKey(keys::TotalScores.name));
  Frames(1);
  EXPECT_TRUE(progress::Store().HasKey(keys::TotalScores.name));
  EXPECT_TRUE(progress::Store().HasKey(keys::Cash.name));
  EXPECT_EQ(Stored(keys::TotalScores), 0);
  EXPECT_EQ(Stored(keys::Cash), 0);
  EXPECT_EQ(totalText->text, " PTS");
  EXPECT_EQ(cashText->text, "0 XP");
  EXPECT_TRUE(dm->saved);
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(DriftScoring, ZeroPointDriftStillBanksRefreshingLabelsAndKeys) {
  progress::Set(keys::TotalScores, 50);
  progress::Set(keys::Cash, 20);
  Build();
  Frames(1);
  // Take away what the first frame wrote, to see the zero-point bank write it again.
  progress::Store().DeleteKey(keys::TotalScores.name);
  progress::Store().DeleteKey(keys::Cash.name);
  totalText->text.clear();
  cashText->text.clear();

  Slide(0.5f, 0.0f);
  EXPECT_TRUE(dm->isDrifting);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(scoreText->text, "0");
  auto end = EndDrift();
  EXPECT_FLOAT_EQ(end.points, 0.0f);
  // Points and award are added to what the store holds now, which is nothing.
  EXPECT_EQ(Stored(keys::TotalScores), 0);
  EXPECT_TRUE(progress::Store().HasKey(keys::Cash.name));
  EXPECT_EQ(Stored(keys::Cash), 0);
  // The points label still builds on the 50 the scorer took at the start, while the XP label
  // follows the store's balance; deleting the keys makes the two sources differ.
  EXPECT_EQ(totalText->text, "50 PTS");
  EXPECT_EQ(cashText->text, "0 XP");
}

TEST_F(DriftScoring, SlidingAgainBeforeTheStopTimerContinuesTheSameDrift) {
  Build();
  Frames(1);
  Slide(1.0f);
  // Half a second is shorter than the stop timer, so the drift is pending, not ended: the score
  // waits at 60 and the second slide takes it to 120 instead of starting from 0.
  Coast(0.5f);
  EXPECT_TRUE(dm->isDrifting);
  EXPECT_TRUE(dm->isRunningDrift);
  EXPECT_FLOAT_EQ(dm->driftScore(), 60.0f) << "no points while not sliding";
  Slide(1.0f);
  EXPECT_FALSE(dm->isRunningDrift) << "sliding cancels the pending stop";
  EXPECT_EQ(dm->RunningRoutines("stopDriftNow"), 0);
  EXPECT_EQ(Stored(keys::TotalScores), 0);
  auto end = EndDrift();
  EXPECT_FLOAT_EQ(end.points, 120.0f);
  EXPECT_GE(end.multiplier, 3.0f) << "one multiplier run across the pause";
  EXPECT_EQ(Stored(keys::TotalScores), static_cast<int>(120.0f * end.multiplier));
}

TEST_F(DriftScoring, DriftEndsDriftTimeAfterTheSlidingStops) {
  Build([](game::DriftManager& d) { d.driftTime = 2.0f; });
  Frames(1);
  Slide(0.5f);
  Coast(1.9f);
  EXPECT_TRUE(dm->isDrifting);
  Coast(0.2f);
  EXPECT_FALSE(dm->isDrifting);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_GT(Stored(keys::TotalScores), 0);
}

// The finish prize is added to "Cash" while the race runs; a drift banked
// afterwards must add to it, not write back the scorer's older copy.
TEST_F(DriftScoring, PrizeAddedDuringTheSceneSurvivesALaterBank) {
  progress::Set(keys::Cash, 50);
  Build();
  Frames(1);
  EXPECT_EQ(dm->totalCash, 50);
  // The store now holds 550 while the scorer's copy says 50. Writing back 50 plus the award would
  // lose the prize; with a multiplier of 3 the drift banks 180 and the balance must be 568.
  progress::Set(keys::Cash, progress::Get(keys::Cash) + 500);  // the finish screen's prize

  Slide(1.0f);
  auto end = EndDrift();
  const int banked = static_cast<int>(60.0f * end.multiplier);
  EXPECT_EQ(Stored(keys::TotalScores), banked);
  EXPECT_EQ(Stored(keys::Cash), 550 + banked / 10);
  EXPECT_EQ(dm->totalCash, 550 + banked / 10);
  EXPECT_EQ(cashText->text, std::to_string(550 + banked / 10) + " XP");
}

// With the progress in a file another running copy of the game writes too: the
// award adds to the file's balance, and points and XP land together.
TEST_F(DriftScoring, AwardAddsToTheBalanceAnotherCopyOfTheGameWrote) {
  testing_support::TempDir dir;
  runtime.SetStore(std::make_unique<engine::Store>(dir.File("progress.db")));
  progress::Set(keys::Cash, 50);
  Build();
  Frames(1);
  engine::Store other(dir.File("progress.db"));
  other.AddInt("Cash", 700);  // a race won in the other window

  Slide(1.0f);
  auto end = EndDrift();
  const int banked = static_cast<int>(60.0f * end.multiplier);
  engine::Store reopened(dir.File("progress.db"));
  EXPECT_EQ(reopened.GetInt("Cash"), 750 + banked / 10);
  EXPECT_EQ(reopened.GetInt("TotalScores"), banked);
  EXPECT_EQ(dm->totalCash, 750 + banked / 10);
}

TEST_F(DriftScoring, BalanceSaturatesInsteadOfWrapping) {
  // Leaves room for 3 more XP. A 180 point drift pays at least 18 even without a multiplier, so
  // the sum passes the largest int.
  progress::Set(keys::Cash, 2147483647 - 3);
  Build();
  Frames(1);
  Slide(3.0f, 100.0f);
  EndDrift();
  EXPECT_EQ(Stored(keys::Cash), 2147483647);
  EXPECT_EQ(dm->totalCash, 2147483647);
}

TEST_F(DriftScoring, AutosaveStoresTheTotalEveryThreeSeconds) {
  Build();
  Frames(1);
  // Set directly, without a drift, so that the periodic save is what stores it. Saves are due near
  // 3 s and 6 s and the checks fall near 2.9, 3.1, 5.9 and 6.1 s. The fraction is cut off, not
  // rounded: 1234.9 is stored as 1234.
  dm->totalDriftScore = 1234.9f;
  RunFor(2.9f);
  EXPECT_EQ(Stored(keys::TotalScores), 0);
  RunFor(0.2f);
  EXPECT_EQ(Stored(keys::TotalScores), 1234);
  dm->totalDriftScore = 2000.5f;
  RunFor(2.8f);
  EXPECT_EQ(Stored(keys::TotalScores), 1234);
  RunFor(0.2f);
  EXPECT_EQ(Stored(keys::TotalScores), 2000);
}

TEST_F(DriftScoring, KeyJLogsTheStoredTotalOncePerPress) {
  progress::Set(keys::TotalScores, 42);
  Build();
  Frames(1);
  auto& input = runtime.Service<engine::Input>();
  input.PressKey(engine::KeyCode::J);
  // The key stays down for five frames, so logging on the held state instead of the press would
  // give several lines.
  Frames(5);
  input.ReleaseKey(engine::KeyCode::J);
  Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "My score right now is 42"));
  EXPECT_EQ(log.Count("My score right now is 42"), 1);
}

// Through the scorer's own interface: once StopDrift() has started the timer, a car
// that reports sliding until the timer runs out keeps its drift; one that does not ends it.
TEST_F(DriftScoring, SlidingReportedUntilTheStopTimerRunsOutKeepsTheDrift) {
  const struct {
    bool slidingReported;
    bool stillDrifting;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slidingReported ? "sliding reported" : "no sliding reported");
    Build();
    Frames(1);
    // This car is not sliding: left active, it would call StopDrift() on its physics steps and
    // report false each frame, against the case that reports sliding.
    carObject->SetActive(false);  // the scorer hears only this test
    dm->StartDrfit();
    dm->StopDrift();
    ASSERT_EQ(dm->RunningRoutines("stopDriftNow"), 1);
    const int frames = static_cast<int>(dm->driftTime / kFrame) + 3;
    for (int i = 0; i < frames; ++i) {
      dm->ReportSliding(c.slidingReported, 100.0f);
      runtime.Frame(kFrame);
    }
    EXPECT_EQ(dm->RunningRoutines("stopDriftNow"), 0) << "the timer ran out";
    EXPECT_EQ(dm->isDrifting, c.stillDrifting);
    EXPECT_FALSE(dm->isRunningDrift) << "a later StopDrift() may start the timer again";
    // The next case builds another scene in the same runtime, and a scorer left behind could be
    // the one its car finds.
    runtime.Destroy(dm->GetSceneObject());
    Frames(1);
  }
}

TEST_F(DriftScoring, StopDriftStartsOneTimerAndOnlyOnAnActiveScorer) {
  Build();
  Frames(1);
  dm->StopDrift();
  EXPECT_EQ(dm->RunningRoutines("stopDriftNow"), 0) << "no drift to end";
  dm->StartDrfit();
  dm->StopDrift();
  dm->StopDrift();
  EXPECT_TRUE(dm->isRunningDrift);
  EXPECT_EQ(dm->RunningRoutines("stopDriftNow"), 1);
  dm->StartDrfit();
  EXPECT_FALSE(dm->isRunningDrift);
  EXPECT_EQ(dm->RunningRoutines("stopDriftNow"), 0);

  // An inactive scorer must not mark a stop as pending without a timer, since nothing would then
  // run out and clear the flag.
  dm->GetSceneObject().SetActive(false);
  dm->StartDrfit();
  dm->StopDrift();
  EXPECT_FALSE(dm->isRunningDrift);
  EXPECT_EQ(dm->RunningRoutines("stopDriftNow"), 0);
}

TEST_F(DriftScoring, ScoreSetterClampsToTheCap) {
  Build();
  struct Case {
    float set, expected;
  } cases[] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {150.5f, 150.5f}, {200.0f, 200.0f}, {200.1f, 200.0f}, {1e9f, 200.0f}};
  for (const Case& c : cases) {
    dm->driftScore(c.set);
    EXPECT_FLOAT_EQ(dm->driftScore(), c.expected) << c.set;
  }
}

// ---- totals formatting ----------------------------------------------------------

struct TotalsCase {
  int totalScores;
  int cash;
  const char* totalLabel;
  const char* cashLabel;
};
void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.totalScores << " / " << c.cash; }

class DriftTotalsLabels : public DriftScene, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(DriftTotalsLabels, GroupByThreesWithCommasAndZeroPrintsNoDigits) {
  const TotalsCase& c = GetParam();
  progress::Set(keys::TotalScores, c.totalScores);
  progress::Set(keys::Cash, c.cash);
  Build();
  Frames(1);
  EXPECT_EQ(totalText->text, c.totalLabel);
  EXPECT_EQ(cashText->text, c.cashLabel);
}

// Grouping applies to points and not to XP: 1000 XP has no comma. 16777216 is 2^24, the end of the
// range in which a float holds every whole number. The negative row keeps its sign ahead of the
// first group.
INSTANTIATE_TEST_SUITE_P(Totals, DriftTotalsLabels,
                         ::testing::Values(TotalsCase{0, 0, " PTS", "0 XP"}, TotalsCase{7, 7, "7 PTS", "7 XP"},
                                           TotalsCase{999, 1000, "999 PTS", "1000 XP"},
                                           TotalsCase{1000, 12345, "1,000 PTS", "12345 XP"},
                                           TotalsCase{1234567, 1234567, "1,234,567 PTS", "1234567 XP"},
                                           TotalsCase{16777216, 100, "16,777,216 PTS", "100 XP"},
                                           TotalsCase{-1234, -5, "-1,234 PTS", "-5 XP"}));

// ---- frame rate and caps ----------------------------------------------------------

struct RateCase {
  float fps;
  float speed;
  float seconds;
  // The lesser of 200 and 0.6 * speed * seconds: 50 km/h for 2 s gives 60, while 100 km/h for 5 s
  // would give 300 and is capped.
  float expectedPoints;
};
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.fps << " fps, " << c.speed << " km/h, " << c.seconds << " s";
}

class DriftFrameRate : public DriftScene, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DriftFrameRate, PointsPerSecondAreTheSameAtEveryFrameRateUpToTheCap) {
  const RateCase& c = GetParam();
  const float delta = 1.0f / c.fps;
  Build();
  Frames(1, delta);
  // One frame is worth 2 points at 30 fps and 100 km/h but 0.5 at 120 fps, so the tolerance below
  // shrinks as the rate rises.
  Slide(c.seconds, c.speed, delta);
  // Within one frame's points: where the physics steps fall decides the last frame.
  EXPECT_NEAR(dm->driftScore(), c.expectedPoints, c.speed / 100.0f * 60.0f * delta + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, DriftFrameRate,
                         ::testing::Values(RateCase{30, 100, 1, 60}, RateCase{60, 100, 1, 60},
                                           RateCase{120, 100, 1, 60}, RateCase{60, 100, 5, 200},
                                           RateCase{240, 100, 4, 200}, RateCase{60, 50, 2, 60}));

TEST_F(DriftScoring, OneDriftNeverBanksMoreThan1400) {
  Build();
  Frames(1);
  // 8 s at 300 km/h would be 1440 points and is held at 200. The factor reaches its top of 7
  // before the slide ends and waiting out the stop timer does not raise it, so the bank is 200 * 7
  // = 1400.
  Slide(8.0f, 300.0f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 200.0f);
  EXPECT_FLOAT_EQ(dm->driftFactor, 7.0f);
  auto end = EndDrift();
  EXPECT_FLOAT_EQ(end.multiplier, 7.0f);
  EXPECT_EQ(Stored(keys::TotalScores), 1400);
  EXPECT_EQ(Stored(keys::Cash), 140);
  EXPECT_EQ(factorText->text, "7x");
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drift_test_scene.h"
#include "engine/input/input.h"
#include "engine/scene/runtime.h"

namespace {

using drift_test::DriftScene;
using game::DriftManager;
namespace keys = game::keys;

class DriftScoring : public DriftScene {};

TEST_F(DriftScoring, ThreeSecondSlideAt100KmhBanksPointsTimesMultiplierAndATenthAsXp) {
  Build();
  Frames(1);
  Slide(3.0f, 100.0f);
  EXPECT_FLOAT_EQ(dm->driftScore(), 180.0f);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(scoreText->text, "180");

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

TEST_F(DriftScoring, XpIsATenthOfTheBankedPointsRoundedDown) {
  // 3 frames at 100 km/h with the multiplier still at 1: 3 points, 0 XP; then 1.5 s more.
  struct Case {
    float slideSeconds;
    float speed;
  } cases[] = {{0.05f, 100.0f}, {0.25f, 250.0f}, {0.5f, 37.0f}};
  for (const Case& c : cases) {
    engine::Runtime rt;  // a fresh scene and store per case
    DriftScene::TearDown();
    (void)rt;
    SCOPED_TRACE(c.slideSeconds);
  }
  Build();
  Frames(1);
  int expectedCash = 0;
  int expectedTotal = 0;
  for (const Case& c : cases) {
    Slide(c.slideSeconds, c.speed);
    auto end = EndDrift();
    const int banked = static_cast<int>(std::floor(end.points * end.multiplier));
    expectedTotal += banked;
    expectedCash += static_cast<int>(std::floor(0.1f * static_cast<float>(banked)));
    EXPECT_EQ(Stored(keys::TotalScores), expectedTotal);
    EXPECT_EQ(Stored(keys::Cash), expectedCash);
  }
}

}  // namespace

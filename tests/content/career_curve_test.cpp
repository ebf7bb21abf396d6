#include "content/career_curve.h"

#include <gtest/gtest.h>

namespace {

// Worked by hand: 100 XP to start, 250 XP a race.
// 100 owned -> 100 after item 1 (free), 400 needed by item 2 -> 300 short -> 2 races,
// 450 by item 3 -> 350 short -> 2 races, 1450 by item 4 -> 1350 short -> 6 races (5.4 rounded up).
TEST(CareerCurve, RacesBeforeEachItemOfAHandWorkedPriceList) {
  const std::vector<content::CareerItem> items = {{"free colour", 0}, {"level 2", 400}, {"colour", 50}, {"character", 1000}};
  EXPECT_EQ(content::CareerCurve(items, 100, 250.0), (std::vector<int>{0, 2, 2, 6}));
}

TEST(CareerCurve, NoIncomeMeansNeverOnceTheStartingCashRunsOut) {
  const std::vector<content::CareerItem> items = {{"cheap", 60}, {"dear", 100}};
  EXPECT_EQ(content::CareerCurve(items, 100, 0.0), (std::vector<int>{0, -1}));
}

}  // namespace

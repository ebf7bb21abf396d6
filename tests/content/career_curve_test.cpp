#include "content/play/career_curve.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> Races(const std::vector<content::CareerStep>& steps) {
  std::vector<int> races;
  for (const auto& s : steps) races.push_back(s.races);
  return races;
}

// Worked by hand: 100 XP to start, 250 XP a race.
// 100 owned -> 100 after item 1 (free), 400 needed by item 2 -> 300 short -> 2 races,
// 450 by item 3 -> 350 short -> 2 races, 1450 by item 4 -> 1350 short -> 6 races (5.4 rounded up).
TEST(CareerCurve, RacesBeforeEachItemOfAHandWorkedPriceList) {
  const std::vector<content::CareerItem> items = {{"free colour", 0}, {"level 2", 400}, {"colour", 50}, {"character", 1000}};
  EXPECT_EQ(Races(content::CareerCurve(items, 100, 250.0)), (std::vector<int>{0, 2, 2, 6}));
}

// Worked by hand: 100 XP, 250 a race. The poor level is free and pays less, so
// nothing changes. Level 2: 300 short -> 2 races (600 had, 200 left), then
// 600 a race. Colour 500: 300 short -> 1 race (1200 had, 300 left). Character
// 1000: 700 short -> 2 races (2400 had).
TEST(CareerCurve, ABoughtLevelThatPaysMoreIsRacedFromThenOn) {
  const std::vector<content::CareerItem> items = {
      {"poor level", 0, 50.0}, {"level 2", 400, 600.0}, {"colour", 500}, {"character", 1000}};
  const auto steps = content::CareerCurve(items, 100, 250.0);
  EXPECT_EQ(Races(steps), (std::vector<int>{0, 2, 3, 5}));
  ASSERT_EQ(steps.size(), 4u);
  const double earned[] = {100, 600, 1200, 2400};
  const long long spent[] = {0, 400, 900, 1900};
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_DOUBLE_EQ(steps[i].earned, earned[i]) << items[i].what;
    EXPECT_EQ(steps[i].spent, spent[i]) << items[i].what;
    EXPECT_GE(steps[i].earned, static_cast<double>(steps[i].spent)) << "bought before it was affordable";
  }
}

TEST(CareerCurve, NoIncomeMeansNeverOnceTheStartingCashRunsOut) {
  const std::vector<content::CareerItem> items = {{"cheap", 60}, {"dear", 100}, {"free", 0}};
  EXPECT_EQ(Races(content::CareerCurve(items, 100, 0.0)), (std::vector<int>{0, -1, -1}));
}

}  // namespace

#pragma once
// Two runs of one race, compared to the bit: rows, times, points, frames.
#include <gtest/gtest.h>

#include "content/play/own_race_runner.h"
#include "content/play/race_runner.h"

namespace testing_support {

inline void ExpectSameRace(const content::RaceResult& a, const content::RaceResult& b) {
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (size_t i = 0; i < a.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.rows[i].driver, b.rows[i].driver);
    EXPECT_EQ(a.rows[i].time, b.rows[i].time);  // exact: the same floats
    EXPECT_EQ(a.rows[i].player, b.rows[i].player);
  }
  EXPECT_EQ(a.finished, b.finished);
  EXPECT_EQ(a.playerPlace, b.playerPlace);
  EXPECT_EQ(a.earnedXP, b.earnedXP);
  EXPECT_EQ(a.driftPoints, b.driftPoints);
  EXPECT_EQ(a.prize, b.prize);
  EXPECT_EQ(a.cash, b.cash);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.simSeconds, b.simSeconds);
}

inline void ExpectSameOwnRace(const content::OwnRaceResult& a, const content::OwnRaceResult& b) {
  EXPECT_EQ(a.finished, b.finished);
  EXPECT_EQ(a.finalSentence, b.finalSentence);
  EXPECT_EQ(a.releaseTime, b.releaseTime);
  EXPECT_EQ(a.frames, b.frames);
  ASSERT_EQ(a.cars.size(), b.cars.size());
  for (size_t k = 0; k < a.cars.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(a.cars[k].finishTime, b.cars[k].finishTime);
    EXPECT_EQ(a.cars[k].progress, b.cars[k].progress);
  }
}

}  // namespace testing_support

/*
 * Matches two race results with gtest checks, floats by plain equality with no tolerance. The lap
 * part and the own part are both compared whatever the kind, the scalar fields directly and the
 * lists index by index. A different kind or list length ends the comparison at once, while any
 * other mismatch is reported and the checks go on.
 */
#pragma once
// Two runs of one race, compared to the bit: rows or cars, times, points, frames.
#include <gtest/gtest.h>

#include "content/play/race_runner.h"

namespace testing_support {

inline void ExpectSameRace(const content::RaceResult& a, const content::RaceResult& b) {
  ASSERT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.finished, b.finished);
  EXPECT_EQ(a.earnedXP, b.earnedXP);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.simSeconds, b.simSeconds);
  // The loop indexes both lists by the first one's size, so unequal lengths must stop here. ASSERT
  // returns from this helper only; the calling test runs on.
  ASSERT_EQ(a.lap.rows.size(), b.lap.rows.size());
  for (size_t i = 0; i < a.lap.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.lap.rows[i].driver, b.lap.rows[i].driver);
    EXPECT_EQ(a.lap.rows[i].time, b.lap.rows[i].time);  // exact: the same floats
    EXPECT_EQ(a.lap.rows[i].finishTime, b.lap.rows[i].finishTime);
    EXPECT_EQ(a.lap.rows[i].resets, b.lap.rows[i].resets);
    EXPECT_EQ(a.lap.rows[i].player, b.lap.rows[i].player);
  }
  EXPECT_EQ(a.lap.playerPlace, b.lap.playerPlace);
  EXPECT_EQ(a.lap.driftPoints, b.lap.driftPoints);
  EXPECT_EQ(a.lap.prize, b.lap.prize);
  EXPECT_EQ(a.lap.cash, b.lap.cash);
  EXPECT_EQ(a.own.finalSentence, b.own.finalSentence);
  EXPECT_EQ(a.own.releaseTime, b.own.releaseTime);
  ASSERT_EQ(a.own.cars.size(), b.own.cars.size());
  for (size_t k = 0; k < a.own.cars.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(a.own.cars[k].finishTime, b.own.cars[k].finishTime);
    EXPECT_EQ(a.own.cars[k].progress, b.own.cars[k].progress);
  }
}

}  // namespace testing_support

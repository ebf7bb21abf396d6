// Every AI car of a lap race has a drift scorer of its own, by the player's rules: what
// race --json prints for it is what that scorer banked, never the player's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/store/store.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"

namespace {

class AIDriftScore : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;
};

int Median(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TEST_F(AIDriftScore, ADriftDriverBanksPointsAGripDriverLittleAndThePlayerOnlyItsOwn) {
  std::vector<int> drift, grip;
  for (int level : {0, 1}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", seed " << seed);
      const std::string path = dir.File("ai-drift-" + std::to_string(level) + "-" + std::to_string(seed) + ".db");
      testing_support::StoreOwningEveryLevel(path);
      content::RaceOptions options = testing_support::OneLapRace(level, seed, path);
      options.laps = 2;
      options.lap.waitForAll = true;
      const content::RaceResult race = testing_support::RaceOrFail(options);
      ASSERT_TRUE(race.finished);
      for (const content::RaceRow& row : race.lap.rows) {
        SCOPED_TRACE(row.driver);
        ASSERT_TRUE(row.slides.driftPoints) << "every car has a scorer";
        if (row.player) {
          EXPECT_EQ(*row.slides.driftPoints, race.lap.driftPoints);
          continue;
        }
        (row.style == "drift" ? drift : grip).push_back(*row.slides.driftPoints);
      }
      // The AI cars' points never reach the player's store, nor pay XP.
      engine::Store store(path);
      EXPECT_EQ(store.GetInt(game::keys::TotalScores.name), race.lap.driftPoints);
      EXPECT_EQ(store.GetInt(game::keys::Cash.name), race.earnedXP + race.lap.prize);
    }
  }
  ASSERT_GE(drift.size(), 4u) << "both kinds in these fields";
  ASSERT_GE(grip.size(), 4u);
  EXPECT_GT(Median(drift), 150) << "a drift driver's slides pay";
  EXPECT_LT(Median(grip), 30) << "a grip driver hardly slides";
  EXPECT_GT(Median(drift), 5 * std::max(1, Median(grip)));
}

}  // namespace

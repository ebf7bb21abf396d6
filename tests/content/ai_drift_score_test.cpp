// Every AI car of a lap race has a drift scorer of its own, by the player's rules: what
// race --json prints for it is what that scorer banked, never the player's points, and
// watching costs no allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/drift/drift_manager.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "tools/alloc_counter/alloc_counter.h"

namespace {

class AIDriftScore : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;
};

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

// A lap race on a store that owns every level, every car raced to the line.
content::RaceResult Race(const std::string& store, int level, uint64_t seed, int laps) {
  testing_support::StoreOwningEveryLevel(store);
  content::RaceOptions options = testing_support::OneLapRace(level, seed, store);
  options.laps = laps;
  options.lap.waitForAll = true;
  return testing_support::RaceOrFail(options);
}

TEST_F(AIDriftScore, ADriftDriverBanksPointsAGripDriverLittleAndThePlayerOnlyItsOwn) {
  std::vector<int> drift, grip;  // points banked
  for (int level : {0, 1}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", seed " << seed);
      const std::string path = dir.File("ai-drift-" + std::to_string(level) + "-" + std::to_string(seed) + ".db");
      const content::RaceResult race = Race(path, level, seed, 3);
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

// Watching the AI costs no allocations: an AI car's scorer through the frames of a slide,
// and the frames between slides, allocates nothing.
TEST_F(AIDriftScore, AnAICarsScorerAllocatesNothingPerFrame) {
  const std::string path = dir.File("alloc.db");
  testing_support::StoreOwningEveryLevel(path);
  content::RaceOptions options = testing_support::OneLapRace(0, 1, path);
  int drifting = 0, coasting = 0;
  options.onFrame = [&](engine::Runtime& runtime) {
    std::vector<game::DriftManager*> scorers;
    runtime.ActiveScene().FindObjectsOfType(scorers);
    for (game::DriftManager* scorer : scorers) {
      if (scorer->paysPlayer) continue;
      int& frames = scorer->isDrifting ? drifting : coasting;
      if (frames >= 100) continue;
      scorer->OnFrame();  // the step of this frame done (a slide's panel and multiplier under way)
      const long before = alloc_counter::Count();
      for (int i = 0; i < 10; ++i) scorer->OnFrame();
      EXPECT_EQ(alloc_counter::Count() - before, 0) << (scorer->isDrifting ? "sliding" : "between slides");
      frames += 10;
    }
  };
  const content::RaceResult race = testing_support::RaceOrFail(options);
  ASSERT_TRUE(race.finished);
  EXPECT_EQ(drifting, 100) << "AI cars slid";
  EXPECT_EQ(coasting, 100);
}

// The Canyon's bends are fast sweepers: a drift driver slides them too (its tyres smoke and
// mark the road), a grip driver keeps its tyres quiet.
TEST_F(AIDriftScore, OnTheCanyonADriftDriverSmokesThroughTheSweepersAGripDriverDoesNot) {
  std::vector<float> drift, grip;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const content::RaceResult race = Race(dir.File("canyon-" + std::to_string(seed) + ".db"), 2, seed, 1);
    ASSERT_TRUE(race.finished);
    for (const content::RaceRow& row : race.lap.rows)
      if (!row.player) (row.style == "drift" ? drift : grip).push_back(row.slides.effectSeconds);
  }
  ASSERT_GE(drift.size(), 4u) << "both kinds in these fields";
  ASSERT_GE(grip.size(), 4u);
  EXPECT_GT(Median(drift), 2.0f) << "seconds of smoke behind a drift driver in a lap";
  EXPECT_LT(Median(grip), 0.5f);
}

}  // namespace

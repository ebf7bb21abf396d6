// The player-bot in whole lap races drifts as a good player does: on the levels with
// corners that suit a slide, a drift-style bot slides for seconds the scorer counts,
// banks points every lap, and never brakes in a slide it holds.
#include <gtest/gtest.h>

#include <sstream>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "game/progression/level_so.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"

namespace {

struct BotRace {
  content::RaceResult result;
  float brakedInSlide = 0.0f;  // seconds the stick was back while the bot held a slide
  float heldSlides = 0.0f;     // seconds the bot held a slide
};

BotRace Race(int level, uint64_t seed, bool traffic, int laps) {
  BotRace race;
  // The road to itself, or the race's own field: a slide waits for the way clear.
  race.result = testing_support::DriftBotRace(
      level, seed,
      // The bot is looked for until found, not in every frame: a search of the scene a
      // frame was most of this test's time under the sanitizers.
      [&race, bot = engine::Handle<content::RaceBot>()](engine::Runtime& runtime) mutable {
        if (!bot) bot = runtime.FindObjectOfType<content::RaceBot>();
        if (!bot || !bot->Sliding()) return;
        race.heldSlides += runtime.GetTime().deltaTime;
        if (runtime.Service<engine::Input>().GetAxis("Vertical") < 0.0f) race.brakedInSlide += runtime.GetTime().deltaTime;
      },
      traffic, laps);
  return race;
}

TEST(BotDriftRace, ADriftStyleBotSlidesAndBanksOnEveryLevelWithDriftingCorners) {
  struct Case {
    int level;
    uint64_t seed;
    float slideSeconds;  // at least, in the race
    int points;          // at least, in the race (the Harbour's start delay takes the first of each slide)
    bool traffic = false;  // among the race's AI cars
    int laps = 1;
  } cases[] = {{0, 1, 4.0f, 200}, {0, 2, 4.0f, 200}, {1, 1, 8.0f, 100}, {1, 2, 8.0f, 100},
               // The Canyon's sweepers, thrown from 80-95 km/h.
               {2, 1, 2.0f, 150}, {3, 1, 3.5f, 300}, {3, 2, 3.5f, 300},
               // Behind and among the Harbour's field, the whole race: a slide waits for
               // room ahead, not for every car in sight to be gone.
               {1, 19, 25.0f, 500, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", seed " << c.seed << (c.traffic ? ", in traffic" : ""));
    const BotRace race = Race(c.level, c.seed, c.traffic, c.laps);
    ASSERT_TRUE(race.result.finished);
    const content::RaceRow* player = nullptr;
    for (const auto& row : race.result.lap.rows)
      if (row.player) player = &row;
    ASSERT_TRUE(player);
    EXPECT_GE(player->slides.slideSeconds, c.slideSeconds) << "seconds the scorer counted as sliding";
    EXPECT_GE(race.result.lap.driftPoints, c.points) << "points banked";
    EXPECT_GT(race.heldSlides, 0.0f);
    EXPECT_EQ(race.brakedInSlide, 0.0f) << "seconds braking inside a slide it held";
  }
}

}  // namespace

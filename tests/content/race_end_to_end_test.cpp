// Whole races through the drift command's own path: the level select hand-over,
// the race scene, the bot at the wheel, the finish screen and the rewards.
#include <gtest/gtest.h>

#include <sstream>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/resource_root.h"
#include "content/scenes/race_scene.h"
#include "content/ui/screen_player.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/progression/level_manager.h"
#include "game/progression/level_so.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game/state/xp_text.h"
#include "game_fixture.h"
#include "runtime_fixture.h"

namespace {

using content::RaceOptions;
using content::RaceResult;

// Each test has its own temporary directory, so progress adds up only between races of one test
// that share a store file.
class RaceEndToEnd : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;

  // Takes the options by value: the default store path is filled in on the copy, the caller's
  // stays empty, and a second call lands on the same progress.db.
  RaceResult Race(RaceOptions options) {
    if (options.storePath.empty()) options.storePath = dir.File("progress.db");
    return testing_support::RaceOrFail(options);
  }
  // XP per drift point on the race's level, as its file sets it.
  static float XpRatio(const RaceResult& r) {
    // The result holds only the level's number, so a short-lived runtime with the resource root
    // set loads the catalogue that turns it into a scene name.
    engine::Runtime runtime;
    runtime.GetResources().SetRoot(content::ResourceRoot());
    return content::LevelDrift(game::LevelSO::LoadCatalogue().at(r.lap.level)->sceneName).xpRatio;
  }
  // Works the prize out from the level's own data, not from the result, so it can check the
  // result. Fourth place and below get 0.
  static int Prize(const RaceResult& r) {
    engine::Runtime runtime;
    runtime.GetResources().SetRoot(content::ResourceRoot());
    // Kept in a local because the reference below points into what the catalogue holds.
    auto levels = game::LevelSO::LoadCatalogue();
    const auto& level = *levels.at(r.lap.level);
    switch (r.lap.playerPlace) {
      case 1: return level.FirstXP_Prize;
      case 2: return level.SecondXP_Prize;
      case 3: return level.ThirdXP_Prize;
      default: return 0;
    }
  }
};

TEST_F(RaceEndToEnd, AFinishedRaceListsEveryCarAndPaysThePlace) {
  RaceOptions options;
  options.laps = 1;
  options.seed = 1;
  options.lap.botStyle = content::BotStyle::Drift;  // the player drifts the corners that suit it
  RaceResult r = Race(options);
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.lap.rows.size(), 5u) << "player, three AI cars and the off-road spawner's car";
  // Once a row without a time is seen, any later row with one fails, which pins the order of the
  // list.
  bool sawDnf = false;
  int players = 0;
  for (size_t i = 0; i < r.lap.rows.size(); ++i) {
    const auto& row = r.lap.rows[i];
    // Places count from 1 while rows count from 0: row 0 must hold place 1.
    EXPECT_EQ(row.place, static_cast<int>(i) + 1);
    EXPECT_FALSE(row.driver.empty());
    if (row.time) {
      EXPECT_FALSE(sawDnf) << "finished rows come before the cars still racing";
      EXPECT_GT(*row.time, 10.0f);
    } else {
      sawDnf = true;
      EXPECT_EQ(row.timeText, "DNF");
    }
    // The flag adds 0 or 1, so the sum must come to exactly 1.
    players += row.player;
  }
  EXPECT_EQ(players, 1);
  EXPECT_EQ(r.lap.rows[r.lap.playerPlace - 1].driver, "You");
  EXPECT_TRUE(r.lap.rows[r.lap.playerPlace - 1].time) << "the player's own row has a time";
  EXPECT_EQ(r.lap.prize, Prize(r));

  engine::Store store(dir.File("progress.db"));
  EXPECT_EQ(store.GetInt(game::keys::Cash.name), r.lap.cash);
  EXPECT_EQ(r.lap.cash, r.earnedXP + r.lap.prize) << "a fresh store starts at 0 XP";
  EXPECT_GT(r.lap.driftPoints, 100) << "the drifts banked";
  EXPECT_EQ(store.GetInt(game::keys::TotalScores.name), r.lap.driftPoints);
  // Each drift pays its points at the level's rate, rounded down.
  const float xpRatio = XpRatio(r);
  EXPECT_GT(r.earnedXP, 0);
  // Only an upper bound, since rounding happens per drift: at a rate of 0.5, two drifts of 3
  // points pay 1 + 1 = 2, while their 6 points together would give 3.
  EXPECT_LE(r.earnedXP, static_cast<int>(xpRatio * static_cast<float>(r.lap.driftPoints)));
  EXPECT_EQ(store.GetInt(game::keys::BestScore(r.lap.levelName)), r.lap.driftPoints);
  EXPECT_EQ(store.GetInt(game::keys::LapsCount.name), 1);
  EXPECT_EQ(store.GetString(game::keys::MapName.name), r.lap.levelName);
}

// The race belongs to the level it was built for: another copy of the game on the same
// store picks the City Circuit as this race on the Harbour loads and banks its own
// points meanwhile; the Harbour's best score is this race's points, its prize the Harbour's.
TEST_F(RaceEndToEnd, AnotherCopysPickDoesNotMoveTheBestScoreOrPrize) {
  const std::string path = dir.File("progress.db");
  // A level not yet bought is refused, so the Harbour is unlocked first. The temporary store is
  // gone before the runtime opens its own on the same file.
  engine::Store(path).SetInt(game::keys::LevelBought("Harbour Run"), 1);
  engine::Runtime runtime(std::make_unique<engine::Store>(path));
  content::PrepareGame(runtime);
  testing_support::StartLapRace(runtime, 1, 0);
  {
    // Written after the race was started but before the player below runs it, so a later read of
    // these keys finds the City.
    engine::Store other(path);  // the other copy's level select
    other.SetString(game::keys::MapName.name, "City Circuit");
    other.SetInt(game::keys::CurrentLevel.name, 0);
    other.SetInt(game::keys::LastLevel.name, 0);
  }
  // This test does not go through RunRace, so it adds the bot itself.
  runtime.PersistentScene().CreateObject("RaceBot").AddComponent<content::RaceBot>().style = content::BotStyle::Drift;
  std::ostringstream out;
  content::ScreenPlayer player(runtime, out);
  player.RunFor(10.0f);
  {
    engine::Store other(path);  // the other copy's race banks meanwhile
    // Added in mid-race, so both copies' points must survive in the total: with 300 points here it
    // ends at 5300, and 5300 - 5000 matches the best score of 300.
    other.AddInt(game::keys::TotalScores.name, 5000);
    other.AddInt(game::keys::Cash.name, 5000);
  }
  // Checks the instance before reading it, and asserts because the lines below dereference it.
  ASSERT_TRUE(player.RunUntil([] { return game::LapsManager::instance && game::LapsManager::instance->finished; }, 600.0f));
  ASSERT_NE(game::LevelManager::level, nullptr);
  EXPECT_EQ(game::LevelManager::level->uniqueLevelName, "Harbour Run");
  const game::LapsManager& laps = *game::LapsManager::instance;
  EXPECT_EQ(laps.mapName->text, "Harbour Run");
  // Holds only if the bot wins, as the text must show the first-place prize.
  EXPECT_EQ(laps.bonusTxt->text, "+" + game::XpText(game::LevelManager::level->FirstXP_Prize));
  engine::Store& store = runtime.GetStore();
  EXPECT_GT(store.GetInt(game::keys::BestScore("Harbour Run"), 0), 0) << "the drifts banked";
  EXPECT_EQ(store.GetInt(game::keys::BestScore("Harbour Run"), 0), store.GetInt(game::keys::TotalScores.name, 0) - 5000)
      << "this race's points, not the other copy's";
  EXPECT_EQ(laps.totalDriftXP->text, "Drift: " + std::to_string(store.GetInt(game::keys::BestScore("Harbour Run"), 0)) + " PTS");
  EXPECT_FALSE(store.HasKey(game::keys::BestScore("City Circuit")));
}

TEST_F(RaceEndToEnd, ASecondRaceOnTheSameStoreAddsUp) {
  RaceOptions options;
  options.laps = 1;
  options.seed = 5;
  RaceResult first = Race(options);
  options.seed = 6;
  RaceResult second = Race(options);
  ASSERT_TRUE(first.finished && second.finished);
  // The result's cash is the balance after the race, not the gain: 500 after the first, then 120
  // earned and a prize of 300, makes 920.
  EXPECT_EQ(second.lap.cash, first.lap.cash + second.earnedXP + second.lap.prize);
  engine::Store store(dir.File("progress.db"));
  EXPECT_EQ(store.GetInt(game::keys::TotalScores.name), first.lap.driftPoints + second.lap.driftPoints);
  // The total sums both races, but the best score keeps only the larger one.
  EXPECT_EQ(store.GetInt(game::keys::BestScore(first.lap.levelName)), std::max(first.lap.driftPoints, second.lap.driftPoints));
}

TEST_F(RaceEndToEnd, TheSameSeedGivesTheSameRace) {
  RaceOptions options;
  options.laps = 1;
  options.seed = 42;
  // Each race here gets a fresh store; on a shared one the second balance would include the first
  // race's cash and could not match.
  options.storePath = dir.File("a.db");
  RaceResult a = Race(options);
  // A race of another seed between them: nothing of it may carry into the next runtime.
  RaceOptions other = options;
  other.seed = 9;
  other.storePath = dir.File("c.db");
  Race(other);
  options.storePath = dir.File("b.db");
  RaceResult b = Race(options);
  ASSERT_EQ(a.lap.rows.size(), b.lap.rows.size());
  for (size_t i = 0; i < a.lap.rows.size(); ++i) {
    EXPECT_EQ(a.lap.rows[i].driver, b.lap.rows[i].driver);
    // Compares the time as displayed, not the raw float.
    EXPECT_EQ(a.lap.rows[i].timeText, b.lap.rows[i].timeText);
  }
  EXPECT_EQ(a.lap.driftPoints, b.lap.driftPoints);
  EXPECT_EQ(a.lap.cash, b.lap.cash);
  EXPECT_EQ(a.frames, b.frames);
}

TEST_F(RaceEndToEnd, BadOptionsAreRefused) {
  // Each case changes one field of the defaults, so the refusal can be put down to that field.
  struct Case {
    const char* what;
    RaceOptions options;
  };
  RaceOptions noLevel;
  noLevel.lap.level = 99;
  RaceOptions locked;
  // This level exists but has not been bought in the new store.
  locked.lap.level = 1;
  RaceOptions tooManyLaps;
  tooManyLaps.laps = 7;
  RaceOptions noCharacter;
  noCharacter.lap.character = "Nobody";
  for (const Case& c : {Case{"unknown level", noLevel}, Case{"locked level", locked}, Case{"laps", tooManyLaps},
                        Case{"character", noCharacter}}) {
    RaceOptions o = c.options;
    // A file per case, named after its label, keeps one case's progress out of the next.
    o.storePath = dir.File(std::string(c.what) + ".db");
    std::ostringstream progress;
    std::string error;
    // Called directly because failure is the expected outcome here and the error text is checked
    // too.
    EXPECT_FALSE(content::RunRace(o, progress, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace

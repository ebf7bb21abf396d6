// The finish screen: result rows, the player's results, best score, place prize,
// the row reveal and the two buttons.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/drift/drift_manager.h"
#include "race_fixture.h"

namespace {

using game::CarLaps;
using game::LapsManager;
using race_test::RaceTest;
using race_test::Row;

// The starting balances are not zero, so a result that showed the whole balance instead of the
// race's own earnings would fail.
constexpr int kStartCash = 500;
constexpr int kStartDrift = 1000;

// Runs whole races up to the player's finish and checks what the screen shows and what is stored.
// SetUp publishes a level with three different prizes, so a prize paid for the wrong place is
// noticed.
class RaceFinishTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    auto level = std::make_shared<game::LevelSO>();
    level->uniqueLevelName = "Dock";
    level->FirstXP_Prize = 1111;
    level->SecondXP_Prize = 666;
    level->ThirdXP_Prize = 333;
    // The published level is static and is set before a test makes its race manager. Its name
    // matches the stored map name here; some tests make the two differ to see which one counts.
    game::LevelManager::level = level;
    game::progress::Set(game::keys::MapName, "Dock");
    game::progress::Set(game::keys::Cash, kStartCash);
    game::progress::Set(game::keys::TotalScores, kStartDrift);
  }

  // The race manager with its finish screen and the race's drift scorer.
  LapsManager& MakeRace() {
    LapsManager& m = MakeManager(0, 1);
    AddFinishScreen(m);
    scorer_ = &Create("DriftManager").AddComponent<game::DriftManager>();
    m.drift = *scorer_;
    return m;
  }
  // The scorer banks one drift of `points`, converting `xp` of them (in the next frame).
  void Bank(int points, int xp) {
    // Nothing to bank: this also keeps the ratio below from dividing by zero.
    if (points <= 0) return;
    scorer_->maxDriftScore = points;
    // The extra half keeps float rounding from losing a point. For 250 points and 60 XP the ratio
    // is 60.5 / 250 = 0.242, which gives back 60.5, or 60 without the fraction.
    scorer_->xpRatio = (static_cast<float>(xp) + 0.5f) / static_cast<float>(points);
    scorer_->saved = false;
    scorer_->driftScore(static_cast<float>(points));
    Frames(1);
  }
  // `before` AI cars finish one second apart, then the player, with `racing` AI
  // cars still on the course. During the race the drift scoring banks 250 points
  // and converts 60 XP; another copy of the game on the store banks `others` points
  // (and as many XP) meanwhile.
  LapsManager& Race(int before, int racing, int driftPoints = 250, int driftXP = 60, int others = 0) {
    // The order matters: manager and course come first, then the cars, then one frame that starts
    // the race clock before anybody finishes.
    LapsManager& m = MakeRace();
    course_ = MakeCourse(3);
    std::vector<CarLaps*> early;
    for (int i = 0; i < before; ++i) early.push_back(&MakeCar("Early" + std::to_string(i), false));
    player_ = &MakeCar("Player", true);
    for (int i = 0; i < racing; ++i) MakeCar("Racing" + std::to_string(i), false);
    Frames(1);
    for (CarLaps* car : early) {
      RunFor(1.0f);
      Finish(*car);
    }
    Bank(driftPoints, driftXP);
    // These additions bypass the scorer, so the stored totals grow by more than this race earned.
    game::progress::Add(game::keys::TotalScores, others);
    game::progress::Add(game::keys::Cash, others);
    RunFor(1.0f);
    // Read just before the crossing, with no frame in between, so it is the exact game time of the
    // player's finish.
    finishTime_ = runtime.GameTimeExact();
    Finish(*player_);
    return m;
  }
  // Needs course_ to be set. Checkpoint 0 is the finish line, and crossing it completes the race's
  // single lap.
  void Finish(CarLaps& car) {
    OnLastStretch(car, 1, 2);
    Cross(car, *course_[0]);
  }

  // The label's object must carry an Animator, as the result is used without a check.
  static int Triggers(const engine::Handle<engine::Text>& label, const char* trigger) {
    return label->GetSceneObject().GetComponent<engine::Animator>()->TriggerCount(trigger);
  }

  // Set again by each Race call. The runtime owns the objects, so these pointers are good only
  // until their objects are destroyed.
  std::vector<game::Waypoint*> course_;
  game::DriftManager* scorer_ = nullptr;
  CarLaps* player_ = nullptr;
  double finishTime_ = 0.0;
};

// The number of cars finishing before the player fixes the place, and before + 1 + racing is the
// number of rows. The prize excludes the XP earned by drifting.
struct PlaceCase {
  int before, racing;
  int prize;
  const char* trophy;  // nullptr = none shown
};

// Covers the three paid places, then fourth with a car still racing and sixth as the last of six.
const PlaceCase kPlaces[] = {
    {0, 3, 1111, "gold"}, {1, 2, 666, "silver"}, {2, 1, 333, "bronze"}, {3, 1, 0, nullptr}, {5, 0, 0, nullptr},
};

// Each case runs a new race in the same runtime, so the balances are put back first and the
// manager and course are removed at the end.
TEST_F(RaceFinishTest, RowsStatsTrophyAndPrizeFollowThePlayersPlace) {
  for (const auto& c : kPlaces) {
    SCOPED_TRACE("finished before the player: " + std::to_string(c.before));
    game::progress::Set(game::keys::Cash, kStartCash);
    game::progress::Set(game::keys::TotalScores, kStartDrift);
    LapsManager& m = Race(c.before, c.racing);
    // Zero-based: with two cars ahead the player is in row 2, which shows "3rd".
    const int pos = c.before;
    const int total = c.before + 1 + c.racing;

    EXPECT_TRUE(m.finished);
    EXPECT_TRUE(m.finishMenu->ActiveSelf());
    EXPECT_FALSE(m.audioTrackRace->ActiveSelf());
    for (const auto& o : m.toDisable) EXPECT_FALSE(o->ActiveSelf());
    EXPECT_EQ(m.mapName->text, "Dock");

    std::vector<Row> rows = Rows(m);
    ASSERT_EQ(rows.size(), static_cast<size_t>(total));
    for (int k = 0; k < total; ++k) {
      SCOPED_TRACE("row " + std::to_string(k));
      const Row& r = rows[static_cast<size_t>(k)];
      EXPECT_EQ(r.place, LapsManager::serialNum(k + 1));
      EXPECT_EQ(r.highlighted, k == pos);
      if (k < pos) {
        EXPECT_EQ(r.driver, "Early" + std::to_string(k));
        EXPECT_EQ(r.time, LapsManager::FormatRaceTime(m.finishedCars[static_cast<size_t>(k)].time));
      } else if (k == pos) {
        EXPECT_EQ(r.driver, "You");
        // Nobody finishes after the player in this test, so the last record is the player's.
        EXPECT_EQ(r.time, LapsManager::FormatRaceTime(m.finishedCars.back().time));
      } else {
        // Unfinished cars follow in the order they were made. With one car ahead the player is row
        // 1, so row 2 is "Racing0" and row 3 is "Racing1".
        EXPECT_EQ(r.driver, "Racing" + std::to_string(k - pos - 1));
        EXPECT_EQ(r.time, "DNF");
      }
    }
    // The results the headless race prints come from the records and say what the screen says.
    const auto lines = m.FinishLines();
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].driver, rows[k].driver);
      EXPECT_EQ(lines[k].time, rows[k].time);
      EXPECT_EQ(lines[k].isPlayer, rows[k].highlighted);
      // A car that did not finish has no seconds at all rather than a zero, which would read as a
      // time.
      EXPECT_EQ(lines[k].seconds.has_value(), rows[k].time != "DNF");
    }
    EXPECT_EQ(m.playerPos1->text, std::to_string(pos + 1) + ".");
    EXPECT_EQ(m.playerPos2->text, LapsManager::serialNum(pos + 1) + " Place");
    // Both figures cover this race alone: the prize is not part of the 60, nor the starting 1000
    // part of the 250.
    EXPECT_EQ(m.totalTrackXP->text, "Earned: 60 XP");
    EXPECT_EQ(m.totalDriftXP->text, "Drift: 250 PTS");
    EXPECT_EQ(m.positionText->text, "POS " + std::to_string(pos + 1) + "/" + std::to_string(total));
    if (c.trophy) {
      ASSERT_NE(m.trophyImage->sprite, nullptr);
      EXPECT_EQ(m.trophyImage->sprite->name, c.trophy);
      EXPECT_EQ(m.trophyImage->color, engine::Color::White());
    } else {
      // Without a trophy the image is made transparent as well as losing its sprite.
      EXPECT_EQ(m.trophyImage->sprite, nullptr);
      EXPECT_EQ(m.trophyImage->color, engine::Color::Clear());
    }
    EXPECT_EQ(m.bonusTxt->text, "+" + std::to_string(c.prize) + " XP");
    EXPECT_EQ(Triggers(m.bonusTxt, "animate"), c.prize ? 1 : 0);
    // In second place, for example, 500 + 60 + 666 = 1226.
    EXPECT_EQ(game::progress::Get(game::keys::Cash), kStartCash + 60 + c.prize);

    runtime.Destroy(m.GetSceneObject());
    for (auto* w : course_) runtime.Destroy(w->GetSceneObject());
    Frames(1);
  }
}

// The finishes come 1, 2 and 3 seconds after the first frame. The tolerance of 0.03 allows for
// time moving in whole frames; the last check compares with the clock itself and is much tighter.
TEST_F(RaceFinishTest, RecordTimesAreGameSecondsSinceTheRaceManagersFirstFrame) {
  LapsManager& m = Race(2, 0);
  ASSERT_EQ(m.finishedCars.size(), 3u);
  EXPECT_NEAR(m.finishedCars[0].time, 1.0f, 0.03f);
  EXPECT_NEAR(m.finishedCars[1].time, 2.0f, 0.03f);
  EXPECT_NEAR(m.finishedCars[2].time, 3.0f, 0.03f);
  EXPECT_NEAR(m.finishedCars[2].time, static_cast<float>(finishTime_) - m.startTime, 1e-4f);
}

// An empty stored value means that the key is absent. For such a case expectStored 0 is only the
// fallback of the read, and newBest tells whether a key must appear.
struct BestScoreCase {
  std::optional<int> stored;
  int drift;
  int others;  // points another copy of the game on the store banks meanwhile
  int expectStored;
  bool newBest;
};

// An equal score is no new best, nor is 0 against no score. With 100 stored, a drift of 80 and 500
// from elsewhere, the total grows by 580, but only the 80 counts and 100 stays.
const BestScoreCase kBestScores[] = {
    {std::nullopt, 120, 0, 120, true}, {std::nullopt, 0, 0, 0, false}, {120, 120, 0, 120, false},
    {100, 120, 0, 120, true},          {200, 120, 0, 200, false},      {100, 80, 500, 100, false},
    {std::nullopt, 0, 500, 0, false},
};

TEST_F(RaceFinishTest, BestScoreIsKeptOnlyWhenStrictlyGreater) {
  const std::string key = game::keys::BestScore("Dock");
  for (const auto& c : kBestScores) {
    SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : std::string("none")) + ", drift " +
                 std::to_string(c.drift) + ", others " + std::to_string(c.others));
    engine::Store& store = runtime.GetStore();
    store.DeleteKey(key);
    if (c.stored) store.SetInt(key, *c.stored);
    game::progress::Set(game::keys::TotalScores, kStartDrift);
    LapsManager& m = Race(0, 1, c.drift, 60, c.others);
    EXPECT_EQ(m.totalDriftXP->text, "Drift: " + std::to_string(c.drift) + " PTS");
    EXPECT_EQ(store.GetInt(key, 0), c.expectStored);
    // GetInt above gives 0 for a missing key too, so this check tells a stored 0 from none.
    EXPECT_EQ(store.HasKey(key), c.stored.has_value() || c.newBest);
    EXPECT_EQ(Triggers(m.totalDriftXP, "highscore"), c.newBest ? 1 : 0);
    runtime.Destroy(m.GetSceneObject());
    Frames(1);
  }
}

// Another copy of the game on the same store picks Red Canyon during this race on the
// Dock: the best score and the title stay the Dock's.
TEST_F(RaceFinishTest, BestScoreBelongsToTheLevelRacedNotTheStoredPick) {
  // The steps of Race are written out here because the stored map name has to change after the
  // race has begun and before the player finishes.
  LapsManager& m = MakeRace();
  course_ = MakeCourse(3);
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  game::progress::Set(game::keys::MapName, "Red Canyon");
  Bank(75, 10);
  RunFor(1.0f);
  Finish(player);
  EXPECT_EQ(runtime.GetStore().GetInt(game::keys::BestScore("Dock"), 0), 75);
  EXPECT_FALSE(runtime.GetStore().HasKey(game::keys::BestScore("Red Canyon")));
  EXPECT_EQ(m.mapName->text, "Dock");
}

// Five rows are due at 0, 0.6, 1.2, 1.8 and 2.4 seconds after the finish, so the 3 seconds run
// below cover them all.
TEST_F(RaceFinishTest, RowsAreRevealedTopToBottomEverySixTenthsOfASecond) {
  LapsManager& m = Race(2, 2);
  std::vector<Row> rows = Rows(m);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].animator->TriggerCount("show"), 1);  // in the frame of the finish
  EXPECT_EQ(rows[1].animator->TriggerCount("show"), 0);
  RunFor(3.0f);
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(rows[k].animator->TriggerCount("show"), 1);
    const double at = rows[k].animator->FiredTriggers().back().time - finishTime_;
    // Routines resume between frames: each reveal lands within one frame after its time.
    EXPECT_GE(at, 0.6 * static_cast<double>(k) - 1e-6);
    // The small margin absorbs rounding in the clock, not a late frame.
    EXPECT_LT(at, 0.6 * static_cast<double>(k) + kFrame + 1e-6);
  }
  // Once the last row is shown the waiting list is empty and the routine has ended.
  EXPECT_TRUE(m.positionsAnimators.empty());
  EXPECT_EQ(m.RunningRoutines("fireAnimators"), 0);
}

TEST_F(RaceFinishTest, RewardIsPaidOnceEvenWhenAICarsFinishAfterThePlayer) {
  LapsManager& m = Race(0, 2);
  // Read after the player's finish, so the prize is already in it and any later rise would be a
  // second payment.
  const int cash = game::progress::Get(game::keys::Cash);
  // A finishing car leaves m.cars, so the loop walks a copy instead of a list that changes under
  // it.
  for (const auto& car : std::vector<engine::Handle<CarLaps>>(m.cars)) Finish(*car);
  RunFor(1.0f);
  EXPECT_EQ(game::progress::Get(game::keys::Cash), cash);
  EXPECT_EQ(m.finishedCars.size(), 3u);
  EXPECT_EQ(Rows(m).size(), 3u);
}

// What a headless race prints is what the screen showed: a car that crosses the line
// after the player is "DNF" there, its record kept apart.
TEST_F(RaceFinishTest, LinesStayAsShownWhenAICarsFinishAfterThePlayer) {
  LapsManager& m = Race(1, 2);
  const auto shown = m.FinishLines();
  RunFor(1.0f);
  // The front of the list is a car still racing, as the finished ones have left it. Its record
  // becomes the third, yet its row must stay "DNF".
  Finish(*m.cars.front());
  ASSERT_EQ(m.finishedCars.size(), 3u);
  const auto lines = m.FinishLines();
  ASSERT_EQ(lines.size(), 4u);
  // Here "time" stands for any text but "DNF"; the exact times are compared with the lines taken
  // earlier.
  const char* times[] = {"time", "time", "DNF", "DNF"};
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    EXPECT_EQ(lines[k].driver, shown[k].driver);
    EXPECT_EQ(lines[k].time, shown[k].time);
    EXPECT_EQ(lines[k].time == "DNF", std::string(times[k]) == "DNF");
    EXPECT_EQ(lines[k].seconds.has_value(), std::string(times[k]) != "DNF");
  }
  EXPECT_EQ(Rows(m)[2].time, "DNF");
}

// Cars are told apart by their entry, not their name: two of one name keep their own records.
TEST_F(RaceFinishTest, RecordsCarryTheEntryOfTheirCarWhateverItsName) {
  LapsManager& m = MakeManager(0, 1);
  AddFinishScreen(m);
  course_ = MakeCourse(3);
  CarLaps& first = MakeCar("Kuro", false);
  CarLaps& second = MakeCar("Kuro", false);
  player_ = &MakeCar("Player", true);
  Frames(1);
  EXPECT_NE(first.entry, second.entry);
  RunFor(1.0f);
  // The car made second finishes first, so rows matched by creation order or by the shared name
  // would be swapped.
  Finish(second);
  RunFor(1.0f);
  Finish(*player_);
  const auto lines = m.FinishLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].entry, second.entry);
  EXPECT_EQ(lines[1].entry, player_->entry);
  // The car that never finished has no record, but its line still carries its entry.
  EXPECT_EQ(lines[2].entry, first.entry);
  EXPECT_EQ(m.finishedCars[0].entry, second.entry);
}

TEST_F(RaceFinishTest, WithoutAPublishedLevelNoPrizeIsPaid) {
  // Cleared before the race manager is made. The stored map name is still "Dock", and the default
  // 250 drift points would be a best score if that name were used.
  game::LevelManager::level.reset();
  LapsManager& m = Race(0, 1);
  EXPECT_EQ(m.bonusTxt->text, "+0 XP");
  EXPECT_EQ(Triggers(m.bonusTxt, "animate"), 0);
  EXPECT_EQ(game::progress::Get(game::keys::Cash), kStartCash + 60);
  // Nor a best score under the name some other race stored.
  EXPECT_FALSE(runtime.GetStore().HasKey(game::keys::BestScore("Dock")));
  // Any line at error level will do; its text is not checked.
  bool logged = false;
  for (const auto& line : log.Lines()) logged = logged || line.level == engine::LogLevel::Error;
  EXPECT_TRUE(logged);
}

// No rows can be built, but the labels and the prize must not depend on them. Nothing is banked in
// this race, so the balance is 500 + 1111 = 1611.
TEST_F(RaceFinishTest, WithoutARowTemplateThePlayerIsStillPaid) {
  LapsManager& m = MakeManager(0, 1);
  AddFinishScreen(m);
  m.leaderboardPositionPrefab = nullptr;
  course_ = MakeCourse(3);
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  Finish(player);
  EXPECT_EQ(m.holderLeaderboard->ChildCount(), 0);
  EXPECT_EQ(m.playerPos2->text, "1st Place");
  EXPECT_EQ(game::progress::Get(game::keys::Cash), kStartCash + 1111);
}

// The progress in a file that another running copy of the game adds XP to
// during the race: the prize goes on top of it, and with the best score.
TEST_F(RaceFinishTest, PrizeAddsToTheFileBalanceTogetherWithTheBestScore) {
  testing_support::TempDir dir;
  const std::string path = dir.File("progress.db");
  // This replaces the store that SetUp filled, so the map name and the XP have to be written
  // again.
  runtime.SetStore(std::make_unique<engine::Store>(path));
  game::progress::Set(game::keys::MapName, "Dock");
  game::progress::Set(game::keys::Cash, kStartCash);
  LapsManager& m = MakeRace();
  course_ = MakeCourse(3);
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  // Opened after the race's first frame, so what it adds falls within the race.
  engine::Store other(path);
  other.AddInt("Cash", 2262);
  other.AddInt("TotalScores", 400);
  Bank(80, 20);  // drift points of this race
  RunFor(1.0f);
  Finish(player);

  // A newly opened store reads what is really in the file: 500 + 2262 + 20 + 1111 = 3893 XP, and a
  // best score of 80 rather than 480.
  engine::Store reopened(path);
  EXPECT_EQ(reopened.GetInt("Cash"), kStartCash + 2262 + 20 + 1111);
  EXPECT_EQ(m.totalTrackXP->text, "Earned: 20 XP") << "what this race paid, not the other copy's";
  EXPECT_EQ(m.totalDriftXP->text, "Drift: 80 PTS");
  EXPECT_EQ(reopened.GetInt(game::keys::BestScore("Dock")), 80);
}

// The balance is 100 below the largest int. Adding 1111 must stop at that limit, since a wrapped
// sum would leave the player with a negative balance.
TEST_F(RaceFinishTest, PrizeOnALargeBalanceSaturates) {
  game::progress::Set(game::keys::Cash, 2147483647 - 100);
  LapsManager& m = MakeManager(0, 1);
  AddFinishScreen(m);
  course_ = MakeCourse(3);
  CarLaps& player = MakeCar("Player", true);
  Frames(1);
  Finish(player);
  EXPECT_EQ(game::progress::Get(game::keys::Cash), 2147483647);
}

struct TimeCase {
  float seconds;
  const char* text;
};

const TimeCase kTimes[] = {
    {61.005f, "01:01:05"}, {83.456f, "01:23:456"}, {59.999f, "00:59:999"}, {600.0f, "10:00:00"},
    {0.0f, "00:00:00"},    {5.5f, "00:05:500"},    {9.09f, "00:09:90"},    {6000.0f, "100:00:00"},
};

TEST(RaceTimeFormat, MinutesSecondsAndWholeMilliseconds) {
  for (const auto& c : kTimes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LapsManager::FormatRaceTime(c.seconds), c.text);
  }
}

// Only the exact numbers 1, 2 and 3 are special; 21 and 22 take "th" like the rest.
TEST(RacePlaceOrdinal, OnlyTheFirstThreeHaveTheirOwnSuffix) {
  const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},  {4, "4th"},
                                               {11, "11th"}, {21, "21th"}, {22, "22th"}, {0, "0th"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(LapsManager::serialNum(n), text);
}

// Restart and Garage replace the race scene; the hand-over keys stay, so the same race runs again.
class RaceButtonsTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    runtime.AddScene("_Menu", [](engine::Scene& s) { s.CreateObject("Garage"); });
    // The builder runs on each load, so a restart gets a new race manager rather than the old one.
    runtime.AddScene("Drift_City", [](engine::Scene& s) {
      s.CreateObject("RaceManager").AddComponent<LapsManager>();
    });
    // Lap count and map name are stored before the scene is loaded, because the new race manager
    // takes its laps from there.
    game::progress::Set(game::keys::LapsCount, 4);
    game::progress::Set(game::keys::MapName, "City Circuit");
    runtime.LoadScene("Drift_City");
    Frames(1);
  }
};

TEST_F(RaceButtonsTest, RestartReloadsTheActiveSceneWithTheSameRace) {
  // A handle turns false once its object is destroyed, so it can be tested after the restart,
  // where a plain pointer would dangle.
  engine::Handle<LapsManager> first = LapsManager::instance;
  ASSERT_TRUE(first);
  first->Restart();
  // The new scene is looked at only after a frame has run, which gives the requested load time to
  // happen.
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "Drift_City");
  EXPECT_FALSE(first);  // the old scene is gone
  ASSERT_TRUE(LapsManager::instance);
  EXPECT_EQ(LapsManager::lapsCount, 4);
  EXPECT_EQ(game::progress::Get(game::keys::MapName), "City Circuit");
  EXPECT_NE(runtime.ActiveScene().FindActive("RaceManager"), nullptr);
}

TEST_F(RaceButtonsTest, GarageLoadsTheMenuScene) {
  LapsManager::instance->Garage();
  Frames(1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "_Menu");
  // The menu scene has no race manager, so the shared handle is empty after the race scene is
  // gone.
  EXPECT_FALSE(LapsManager::instance);
}

}  // namespace

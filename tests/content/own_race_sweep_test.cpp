// Seeded races of the game's own cars, the bot at the player's wheel, through the race
// command's own path: the bot gets by the traffic without the marshal, the rivals' tyres
// smoke only where they spin or slide, the grid does not decide the race, and the bot
// wins some races and loses some.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/core/log.h"
#include "runtime_fixture.h"

namespace {

constexpr int kSeeds = 10;

using Races = std::vector<content::RaceResult>;

// The races of seeds 1..kSeeds, as `drift race --scene Drift_RaceTrack --seed N` runs them.
Races RunSeeds() {
  engine::Log::Capture log;
  testing_support::TempDir dir;
  Races all;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    content::RaceOptions options;
    options.kind = content::RaceKind::OwnRace;
    options.seed = static_cast<uint64_t>(seed);
    options.storePath = dir.File("sweep-" + std::to_string(seed) + ".db");
    options.progressEvery = 0.0f;
    std::ostringstream progress;
    std::string error;
    auto result = content::RunRace(options, progress, error);
    EXPECT_TRUE(result) << error;
    if (result) all.push_back(std::move(*result));
  }
  return all;
}

void BotGetsByTheTrafficWithoutTheMarshal(const Races& races) {
  // The bot drove into the back of the cars ahead: 22 resets in 30 races, 8 in these ten.
  std::vector<float> at;
  for (const auto& race : races) {
    SCOPED_TRACE("seed " + std::to_string(race.seed));
    EXPECT_TRUE(race.finished);
    const content::OwnRaceCar& bot = race.own.cars.front();
    ASSERT_TRUE(bot.player);
    at.insert(at.end(), bot.resetsAt.begin(), bot.resetsAt.end());
  }
  EXPECT_LE(at.size(), 2u) << "marshal resets of the bot";
  std::sort(at.begin(), at.end());
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 30.0f) << "two resets at one spot of the lap";
}

void RivalsSmokeOnlyWhereTheirWheelsSpinOrSlide(const Races& races) {
  // Braking and reversing at once, and wheelspin out of every corner that traction
  // control let run, smoked 17-29 s of every lap. What is left is a front end scrubbing
  // wide in a bend, a wheel locking in a slide, a launch.
  std::vector<float> perLap;
  for (const auto& race : races) {
    for (const content::OwnRaceCar& car : race.own.cars) {
      if (car.player) continue;
      SCOPED_TRACE("seed " + std::to_string(race.seed) + ", " + car.name);
      const float laps = static_cast<float>(std::max<size_t>(car.lapTimes.size(), 1));
      perLap.push_back(car.slides.effectSeconds / laps);
      EXPECT_LT(perLap.back(), 10.0f) << "seconds of smoke a lap";
    }
  }
  ASSERT_FALSE(perLap.empty());
  std::nth_element(perLap.begin(), perLap.begin() + perLap.size() / 2, perLap.end());
  EXPECT_LT(perLap[perLap.size() / 2], 4.0f) << "the median rival's seconds of smoke a lap";
}

void TheGridDoesNotDecideTheRace(const Races& races) {
  // The player started from the back, Rival Car 1 from pole, and the AI drivers passed
  // nobody: the rivals finished in grid order in 26 races of 30, in 5 distinct orders.
  int rivalsInGridOrder = 0;
  std::set<std::vector<std::string>> orders;
  for (const auto& race : races) {
    std::vector<const content::OwnRaceCar*> byPlace;
    for (const content::OwnRaceCar& car : race.own.cars) byPlace.push_back(&car);
    std::sort(byPlace.begin(), byPlace.end(), [](auto* a, auto* b) { return a->place < b->place; });
    std::vector<std::string> order;
    std::vector<int> rivalSlots;
    for (const content::OwnRaceCar* car : byPlace) {
      order.push_back(car->name);
      if (!car->player) rivalSlots.push_back(car->gridSlot);
    }
    orders.insert(order);
    rivalsInGridOrder += std::is_sorted(rivalSlots.begin(), rivalSlots.end());
  }
  EXPECT_LE(rivalsInGridOrder, kSeeds * 7 / 10);
  EXPECT_GE(orders.size(), static_cast<size_t>(kSeeds / 2)) << "distinct finishing orders";
}

void FasterCarsGetByCleanly(const Races& races) {
  // The AI passed slowly and the bot backed away from the green light into the car behind:
  // the car on pole won 9 of these ten races, and the cars touched 40 times (counted by
  // both cars), most at the start.
  int poleWins = 0, touches = 0;
  for (const auto& race : races)
    for (const content::OwnRaceCar& car : race.own.cars) {
      poleWins += car.place == 1 && car.gridSlot == 0;
      touches += car.contacts;
    }
  EXPECT_LE(poleWins, kSeeds * 7 / 10) << "races won from pole";
  EXPECT_LE(touches, kSeeds / 2) << "touches between cars";
}

void BotWinsSomeRacesAndIsLastInFew(const Races& races) {
  int wins = 0, last = 0;
  for (const auto& race : races) {
    wins += race.own.cars.front().place == 1;
    last += race.own.cars.front().place == 4;
  }
  EXPECT_GE(wins, 1);
  EXPECT_LE(last, kSeeds / 2);
  EXPECT_LT(wins, kSeeds) << "the rivals win some too";
}

// One run of the ten races for every check: each race is a second and more of the CI's time.
TEST(OwnRaceSweep, TenSeededRacesRunCleanAndClose) {
  const Races races = RunSeeds();
  ASSERT_EQ(races.size(), static_cast<size_t>(kSeeds));
  for (auto check : {BotGetsByTheTrafficWithoutTheMarshal, RivalsSmokeOnlyWhereTheirWheelsSpinOrSlide,
                     TheGridDoesNotDecideTheRace, FasterCarsGetByCleanly, BotWinsSomeRacesAndIsLastInFew})
    check(races);
}

}  // namespace

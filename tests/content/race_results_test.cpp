// A lap race's results tell each car's grid slot, AI driver and laps as the
// scene's cars had them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/play/race_runner.h"
#include "content/scenes/race_entry.h"
#include "content/scenes/race_scene.h"
#include "content/tracks/track_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/progression/level_so.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/vehicles/player_spawn_point.h"
#include "game/vehicles/r_offroad_ai_spawner.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_car_controller.h"

namespace {

struct SeenCar {
  engine::Vec3 start;
  bool player = false;
  std::optional<float> skill, aggression;
};

TEST(RaceResults, RowsCarryEachCarsGridSlotDriverAndLaps) {
  engine::Log::Capture log;
  testing_support::TempDir dir;
  content::RaceOptions options = testing_support::OneLapRace(0, 3, dir.File("progress.db"));
  options.laps = 2;
  options.lap.difficulty = "hard";
  options.lap.waitForAll = true;
  // Every car as it stood once the race had begun, by driver.
  std::map<std::string, SeenCar> seen;
  options.onFrame = [&seen](engine::Runtime&) {
    if (!seen.empty()) return;
    for (const auto& laps : game::LapsManager::instance->cars) {
      SeenCar car;
      car.start = laps->GetTransform().Position();
      car.player = laps->isPlayer;
      auto* ai = laps->GetSceneObject().GetComponent<vehicle_kit::AICarController>();
      if (ai && ai->Enabled()) car.skill = ai->skill, car.aggression = ai->aggression;
      seen[game::LapsManager::LineOf(*laps).driver] = car;
    }
  };
  std::ostringstream progress;
  std::string error;
  auto result = content::RunRace(options, progress, error);
  ASSERT_TRUE(result) << error;
  ASSERT_TRUE(result->finished);
  EXPECT_FLOAT_EQ(result->lap.aiLevel, *content::DifficultyLevel("hard"));

  // The grid the scene stood its cars on.
  engine::Runtime scratch;
  content::PrepareGame(scratch);
  content::TrackSetup setup = content::TrackForScene(game::LevelSO::LoadCatalogue().at(0)->sceneName);
  setup.gridSlots = std::max(setup.gridSlots, 2 + options.lap.aiCars);
  const auto grid = content::BuildTrack(setup).grid;
  auto slotAt = [&grid](engine::Vec3 p) {
    int best = -1;
    float nearest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < grid.size(); ++i)
      if (float d = engine::Distance(grid[i].position, p); d < nearest) nearest = d, best = static_cast<int>(i);
    return best;
  };

  ASSERT_EQ(result->lap.rows.size(), 5u);  // the player, three AI cars and the off-road spawner's
  ASSERT_EQ(seen.size(), 5u);
  std::set<int> slots;
  for (const content::RaceRow& row : result->lap.rows) {
    SCOPED_TRACE(row.driver);
    ASSERT_TRUE(seen.count(row.driver));
    const SeenCar& car = seen[row.driver];
    EXPECT_EQ(row.player, car.player);
    EXPECT_EQ(row.gridSlot, slotAt(car.start));
    slots.insert(row.gridSlot);
    EXPECT_FALSE(row.car.empty());
    EXPECT_EQ(row.skill, car.skill);
    EXPECT_EQ(row.aggression, car.aggression);
    EXPECT_EQ(row.skill.has_value(), !row.player) << "every AI driver drew a skill, the player has none";
    if (row.skill) {
      EXPECT_GE(*row.skill, *content::DifficultyLevel("hard") - 0.25f - 1e-6f);
      EXPECT_LE(*row.skill, 1.0f);
    }
    // Every car raced to the end: two laps that add up to its finish time. The time the
    // finish screen showed is that one, or none for a car still racing when the player finished.
    ASSERT_TRUE(row.finishTime);
    ASSERT_EQ(row.lapTimes.size(), 2u);
    EXPECT_NEAR(row.lapTimes[0] + row.lapTimes[1], *row.finishTime, 1e-3f);
    if (row.time) {
      EXPECT_EQ(*row.time, *row.finishTime);
    } else {
      EXPECT_EQ(row.timeText, "DNF");
    }
    EXPECT_GT(row.lapTimes[1], 30.0f);
  }
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3, 4}));
  // The off-road spawner's car (the last slot) is a stock model made over: its row says so.
  for (const content::RaceRow& row : result->lap.rows) {
    SCOPED_TRACE(row.driver);
    const bool spawned = row.gridSlot == options.lap.aiCars + 1;
    const auto& models = content::CharacterNames();
    const std::string model = row.car.substr(0, row.car.find(' '));
    EXPECT_NE(std::find(models.begin(), models.end(), model), models.end());
    EXPECT_EQ(row.car == model, !spawned) << row.car;
    if (spawned) {
      EXPECT_EQ(row.car, model + " off-road AWD 200 km/h");
    }
  }
  for (const content::RaceRow& row : result->lap.rows)
    if (row.player) {
      EXPECT_EQ(row.car, "Nova") << "a fresh player drives the first character";
    }
}

// Where the player starts is the seed's: the same seed, the same slot; over a few
// seeds, pole and places further back. The off-road spawner's car starts at the back.
TEST(RaceResults, TheGridOrderComesFromTheSeed) {
  engine::Log::Capture log;
  auto slots = [](uint64_t seed) {
    engine::Runtime runtime;
    content::PrepareGame(runtime);
    content::RaceOptions options;
    options.lap.level = 0;
    options.seed = seed;
    std::string error;
    EXPECT_TRUE(content::StartRace(runtime, options, error)) << error;
    runtime.Frame(1.0f / 60.0f);
    std::map<std::string, int> bySpot;
    std::vector<content::RaceEntry*> entries;
    runtime.ActiveScene().FindObjectsOfType(entries);
    for (auto* e : entries) {
      const engine::SceneObject& o = e->GetSceneObject();
      if (o.GetComponent<game::PlayerSpawnPoint>()) bySpot["player"] = e->gridSlot;
      else if (o.GetComponent<game::r_OffroadAISpawner>()) bySpot["spawner"] = e->gridSlot;
    }
    return bySpot;
  };
  std::set<int> playerSlots;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    auto got = slots(seed);
    ASSERT_TRUE(got.count("player") && got.count("spawner"));
    EXPECT_EQ(got, slots(seed)) << "the same seed, the same grid";
    EXPECT_EQ(got["spawner"], 4);
    playerSlots.insert(got["player"]);
  }
  EXPECT_TRUE(playerSlots.count(0)) << "pole is one of the places";
  EXPECT_GE(playerSlots.size(), 3u);
}

// The printed results say what the finish screen said ("DNF" for a car still racing),
// the times of cars that crossed the line later apart, and how often cars were put back.
TEST(RaceResults, PrintedRowsAreTheScreensAndResetsAreCounted) {
  content::RaceResult r;
  r.finished = true;
  r.laps = 1;
  auto row = [](int place, const char* driver, std::optional<float> time, std::optional<float> crossed, int resets) {
    content::RaceRow x;
    x.place = place;
    x.driver = driver;
    x.time = time;
    x.timeText = time ? game::LapsManager::FormatRaceTime(*time) : "DNF";
    x.finishTime = crossed;
    x.resets = resets;
    x.player = std::string(driver) == "You";
    return x;
  };
  r.lap.rows = {row(1, "You", 90.0f, 90.0f, 0), row(2, "Max", std::nullopt, 95.5f, 2),
                row(3, "Lena", std::nullopt, std::nullopt, 1)};
  r.lap.playerPlace = 1;
  r.lap.resets = 3;
  std::ostringstream text;
  content::PrintResult(r, text);
  const std::string out = text.str();
  EXPECT_NE(out.find("2nd   Max        DNF"), std::string::npos) << out;
  EXPECT_NE(out.find("3rd   Lena       DNF"), std::string::npos) << out;
  EXPECT_NE(out.find("Over the line after the finish screen:\n        Max        95.500 s\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1st   You        90.000 s   <"), std::string::npos) << "times in seconds, not the screen's clock: " << out;
  EXPECT_EQ(out.find("Lena       0"), std::string::npos) << "a car that never crossed has no time: " << out;
  EXPECT_NE(out.find("Marshal resets: 3\n"), std::string::npos) << out;
  std::ostringstream json;
  content::PrintResultJson(r, json);
  auto j = nlohmann::json::parse(json.str());
  EXPECT_TRUE(j["rows"][1]["time"].is_null());
  EXPECT_FLOAT_EQ(j["rows"][1]["finishTime"].get<float>(), 95.5f);
  EXPECT_EQ(j["rows"][1]["resets"], 2);
  EXPECT_EQ(j["marshalResets"], 3);
}

// The pace line reads true for a race far faster than the clock and for one paced to it.
TEST(RaceResults, ThePaceLineSaysHowFastTheRaceRan) {
  struct Case {
    double sim, wall;
    const char* says;
  } cases[] = {{89.6, 0.24, "(373x real time)"}, {89.6, 120.0, "(0.7x real time)"}, {89.6, 0.0, "(0.0x real time)"}};
  for (const Case& c : cases) {
    std::ostringstream out;
    content::PrintPace(c.sim, c.wall, out);
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
  }
}

}  // namespace

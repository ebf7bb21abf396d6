// The telemetry of a race agrees with the race's own results, and writing it
// costs a physics step nothing on the heap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/alloc_counter/alloc_counter.h"
#include "content/play/race_runner.h"
#include "content/play/race_telemetry.h"
#include "engine/scene/runtime.h"
#include "game_fixture.h"
#include "runtime_fixture.h"

namespace {

struct Row {
  float time = 0.0f;
  std::string car;
  bool player = false;
  int lap = 0;
  int driftPoints = 0;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

class RaceTelemetryTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::Log::Capture log;
  std::vector<std::string> header;
  std::vector<Row> rows;

  void Read(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    header = Split(line);
    while (std::getline(in, line)) {
      auto f = Split(line);
      ASSERT_EQ(f.size(), header.size()) << line;
      rows.push_back({std::stof(f[0]), f[1], f[2] == "1", std::stoi(f[3]), std::stoi(f.back())});
    }
  }
};

// Seed 1 on the first circuit, a drifting bot: it drifts for points.
TEST_F(RaceTelemetryTest, MatchesTheRaceResults) {
  content::RaceOptions options;
  options.lap.level = 0;
  options.laps = 1;
  options.seed = 1;
  options.lap.botStyle = content::BotStyle::Drift;
  options.storePath = dir.File("progress.db");
  options.telemetry = dir.File("race.csv");
  options.progressEvery = 0.0f;
  options.lap.waitForAll = true;
  std::ostringstream progress;
  std::string error;
  auto result = content::RunRace(options, progress, error);
  ASSERT_TRUE(result) << error;
  ASSERT_TRUE(result->finished);
  Read(options.telemetry);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(header.size(), 26u);

  // Each car's first row on its last lap is the moment it crossed the line.
  std::map<std::string, float> crossed;
  std::vector<std::string> order;
  std::string player;
  int driftAtStart = -1, driftAtEnd = 0;
  for (const Row& r : rows) {
    if (r.player) {
      player = r.car;
      if (driftAtStart < 0) driftAtStart = r.driftPoints;
      driftAtEnd = r.driftPoints;
    }
    if (r.lap >= result->laps && !crossed.count(r.car)) {
      crossed[r.car] = r.time;
      order.push_back(r.car);
    }
  }
  ASSERT_GT(result->lap.driftPoints, 0) << "this seed is meant to drift";
  EXPECT_EQ(driftAtEnd - driftAtStart, result->lap.driftPoints);

  // Every car raced through (--wait-all); those over the line before the player have
  // their places by it, the rest are DNF on the screen.
  int finishedRows = 0;
  for (const auto& row : result->lap.rows) {
    if (!row.finishTime) continue;
    ++finishedRows;
    const std::string car = row.player ? player : row.driver;
    if (row.time) {
      ASSERT_LT(row.place - 1, static_cast<int>(order.size())) << car;
      EXPECT_EQ(order[row.place - 1], car) << "place " << row.place;
    }
    ASSERT_TRUE(crossed.count(car)) << car;
    // The lap counts at a physics step; the finish time is read at the frame after.
    EXPECT_NEAR(crossed[car], *row.finishTime, 0.04f) << car;
  }
  EXPECT_EQ(finishedRows, static_cast<int>(result->lap.rows.size()));
}

// The race of the game's own cars: each car crosses the line on the step its finish
// time is read (the trackers move per frame, so a crossing shows at the next step;
// a race that ends on that frame leaves its last step just before), and the gearbox shows.
TEST_F(RaceTelemetryTest, OwnRaceMatchesItsFinishTimes) {
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  options.laps = 1;
  options.seed = 1;
  options.storePath = dir.File("progress.db");
  options.telemetry = dir.File("own.csv");
  options.progressEvery = 0.0f;
  std::ostringstream progress;
  std::string error;
  auto result = content::RunRace(options, progress, error);
  ASSERT_TRUE(result) << error;
  Read(options.telemetry);
  std::map<std::string, float> crossed;
  for (const Row& r : rows)
    if (r.lap >= result->laps && !crossed.count(r.car)) crossed[r.car] = r.time;
  int finished = 0;
  for (const auto& car : result->own.cars) {
    if (!car.finishTime) continue;
    ++finished;
    // The car whose finish ended the race too: its plot needs the finished lap.
    ASSERT_TRUE(crossed.count(car.name)) << car.name << " never shows its finished lap";
    EXPECT_NEAR(crossed[car.name], *car.finishTime, 0.04f) << car.name;
  }
  EXPECT_GE(finished, 2);
  std::ifstream in(options.telemetry);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  const auto f = Split(line);
  EXPECT_FALSE(f[9].empty()) << "rpm: " << line;
  EXPECT_FALSE(f[10].empty()) << "gear: " << line;
}

TEST_F(RaceTelemetryTest, AStepAllocatesNothing) {
  long before = 0, steps = 0;
  content::RaceOptions options = testing_support::OneLapRace(0, 1, dir.File("progress.db"));
  options.telemetry = dir.File("race.csv");
  options.onFrame = [&](engine::Runtime& runtime) {
    auto& telemetry = runtime.Service<content::RaceTelemetry>();
    // Past the start, with every car on the road: the recorder alone, step after step.
    if (runtime.GetTime().time < 10.0f || steps >= 300) return;
    before = alloc_counter::Count();
    for (int i = 0; i < 100; ++i) telemetry.OnPhysicsStep(0.02f);
    EXPECT_EQ(alloc_counter::Count() - before, 0) << "at " << runtime.GetTime().time << " s";
    steps += 100;
  };
  std::ostringstream progress;
  std::string error;
  ASSERT_TRUE(content::RunRace(options, progress, error)) << error;
  EXPECT_EQ(steps, 300);
}

TEST_F(RaceTelemetryTest, AFileThatCannotBeWrittenStopsTheRaceBeforeItStarts) {
  content::RaceOptions options;
  options.lap.level = 0;
  options.storePath = dir.File("progress.db");
  options.telemetry = dir.File("no/such/folder/race.csv");
  options.progressEvery = 0.0f;
  std::ostringstream progress;
  std::string error;
  EXPECT_FALSE(content::RunRace(options, progress, error));
  EXPECT_NE(error.find("telemetry"), std::string::npos) << error;
}

}  // namespace

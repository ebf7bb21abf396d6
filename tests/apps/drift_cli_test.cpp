// The drift executable as a player or a script runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "runtime_fixture.h"

namespace {

struct CliRun {
  int status;
  std::string out;
};

// Arguments here are fixed strings of this test, never outside input.
CliRun Drift(const std::string& args) {
  const char* bin = std::getenv("DRIFT_BIN");
  std::string command = std::string(bin ? bin : "./drift") + " " + args + " 2>/dev/null";
  CliRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DriftCli, JsonRaceHasTheFinishScreenAndIsRepeatable) {
  testing_support::TempDir dir;
  CliRun a = Drift("race --laps 1 --seed 9 --json --store " + dir.File("a.db"));
  CliRun b = Drift("race --laps 1 --seed 9 --json --store " + dir.File("b.db"));
  ASSERT_EQ(a.status, 0) << a.out;
  auto ja = nlohmann::json::parse(a.out);
  auto jb = nlohmann::json::parse(b.out);
  for (const char* key : {"level", "laps", "seed", "rows", "playerPlace", "earnedXP", "driftPoints", "prize", "cash"})
    EXPECT_EQ(ja[key], jb[key]) << key;
  EXPECT_EQ(ja["laps"], 1);
  EXPECT_EQ(ja["seed"], 9);
  ASSERT_TRUE(ja["rows"].is_array());
  ASSERT_FALSE(ja["rows"].empty());
  for (const auto& row : ja["rows"]) {
    EXPECT_TRUE(row.contains("place") && row.contains("driver") && row.contains("time") && row.contains("player"));
    EXPECT_TRUE(row["time"].is_null() || row["time"].is_number());
  }
  EXPECT_TRUE(ja["simulatedSeconds"].is_number());
  EXPECT_TRUE(ja["wallSeconds"].is_number());
}

TEST(DriftCli, TextRacePrintsProgressAndResults) {
  testing_support::TempDir dir;
  CliRun r = Drift("race --laps 1 --seed 2 --store " + dir.File("p.db"));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* expect : {"lap 1/1", "pos ", "km/h", "Place: ", "Earned: ", "Drift: ", "Prize: +", "Cash: "})
    EXPECT_NE(r.out.find(expect), std::string::npos) << expect << "\n" << r.out;
}

TEST(DriftCli, BadArgumentsAreRefused) {
  for (const char* args : {"fly", "race --laps x", "race --laps 9", "race --level -1", "race --seed"}) {
    CliRun r = Drift(args);
    EXPECT_EQ(r.status, 2) << args;
  }
}

}  // namespace

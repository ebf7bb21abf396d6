// The drift executable as a player or a script runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "engine/store/store.h"
#include "runtime_fixture.h"

namespace {

struct CliRun {
  int status;
  std::string out;
};

// Arguments here are fixed strings of this test, never outside input.
// `env` goes before the command ("NAME=value "); with `errors` stderr is read too.
CliRun Drift(const std::string& args, bool errors = false, const std::string& env = "") {
  const char* bin = std::getenv("DRIFT_BIN");
  std::string command = env + std::string(bin ? bin : "./drift") + " " + args + (errors ? " 2>&1" : " 2>/dev/null");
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

// The race of the game's own cars: the HUD's texts while it runs, its final sentence and
// every car's progress at the end, or the same as one JSON object.
TEST(DriftCli, OwnCarRaceByItsSceneName) {
  testing_support::TempDir dir;
  CliRun text = Drift("race --scene Drift_RaceTrack --laps 1 --store " + dir.File("t.db"));
  ASSERT_EQ(text.status, 0) << text.out;
  for (const char* expect : {"lap 1/1  place ", " Km/h  gear ", "  camera Chase Camera", "Green light at 11.00 s",
                             "You finished ", "Player Car", "Rival Car 3", "Player's best: gear 6"})
    EXPECT_NE(text.out.find(expect), std::string::npos) << expect << "\n" << text.out;

  CliRun json = Drift("race --scene Drift_RaceTrack --laps 1 --seed 4 --json --store " + dir.File("j.db"));
  ASSERT_EQ(json.status, 0) << json.out;
  auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["scene"], "Drift_RaceTrack");
  EXPECT_EQ(j["laps"], 1);
  EXPECT_EQ(j["seed"], 4);
  EXPECT_EQ(j["finished"], true);
  EXPECT_EQ(j["finalSentence"].get<std::string>().rfind("You finished ", 0), 0u);
  ASSERT_EQ(j["cars"].size(), 4u);
  for (const auto& car : j["cars"]) EXPECT_GE(car["progress"].get<float>(), 1860.0f) << car;

  CliRun other = Drift("race --scene Drift_City", true);
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.out.find("race --scene takes Drift_RaceTrack"), std::string::npos) << other.out;
}

TEST(DriftCli, BadArgumentsAreRefused) {
  for (const char* args : {"fly", "race --laps x", "race --laps 9", "race --level -1", "race --seed", "race --bogus",
                           "play --click 3", "race --store", "menu-demo extra", "replay", "race --record"}) {
    CliRun r = Drift(args, true);
    EXPECT_EQ(r.status, 2) << args;
    // One line that says what is wrong.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
  }
}

TEST(DriftCli, ErrorsNameWhatIsWrong) {
  struct Case {
    const char* args;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"bogus", {"unknown command 'bogus'"}},
      {"race --laps --json", {"--laps", "value is missing", "--json is the next option"}},
      {"race --laps 9", {"--laps", "9 is not in 1..6"}},
      {"race --ai x", {"--ai", "'x' is not a whole number"}},
  };
  for (const auto& c : cases) {
    CliRun r = Drift(c.args, true);
    EXPECT_EQ(r.status, 2) << c.args;
    for (const auto& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << c.args << ": " << r.out;
  }
}

TEST(DriftCli, HelpGoesToStandardOutput) {
  for (const char* args : {"--help", "race --help", "play --help", "tour --help", "menu-demo --help"}) {
    CliRun r = Drift(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_NE(r.out.find("Usage: drift"), std::string::npos) << args << ": " << r.out;
  }
  CliRun top = Drift("--help");
  for (const char* command : {"race", "play", "tour", "menu-demo"}) EXPECT_NE(top.out.find(command), std::string::npos);
}

// Plain `drift` without a display plays the whole game headless; a second run on the
// same store starts with the XP the first one ended with.
TEST(DriftCli, PlainDriftPlaysTheWholeGameAndTheNextRunGoesOnFromIt) {
  testing_support::TempDir dir;
  const std::string env = "DISPLAY= WAYLAND_DISPLAY= DRIFT_STORE=" + dir.File("progress.db") + " ";
  CliRun first = Drift("", false, env);
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("tour: ok"), std::string::npos) << first.out;
  int cash = 0;
  {
    engine::Store store(dir.File("progress.db"));
    cash = store.GetInt("Cash");
  }
  EXPECT_GT(cash, 0);
  CliRun second = Drift("tour --seed 2", false, env);
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("XP: " + std::to_string(cash) + " at the start"), std::string::npos) << second.out;
}

// A folder that is a regular file: no store can be made below it.
std::string UnusableStore(const testing_support::TempDir& dir) {
  std::ofstream(dir.File("blocker")) << "x";
  return dir.File("blocker/progress.db");
}

TEST(DriftCli, AnExplicitStoreThatCannotBeUsedIsRefused) {
  testing_support::TempDir dir;
  CliRun r = Drift("race --laps 1 --store " + UnusableStore(dir), true);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("cannot use the store"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Cash:"), std::string::npos) << "no race was run: " << r.out;
}

TEST(DriftCli, AnUnusableDefaultStoreSaysProgressIsNotSaved) {
  testing_support::TempDir dir;
  CliRun r = Drift("race --laps 1 --seed 3", true, "DRIFT_STORE=" + UnusableStore(dir) + " ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Progress is not being saved"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Progress was NOT saved"), std::string::npos) << r.out;
  CliRun json = Drift("race --laps 1 --seed 3 --json", false, "DRIFT_STORE=" + UnusableStore(dir) + " ");
  EXPECT_EQ(nlohmann::json::parse(json.out)["saved"], false);
}

TEST(DriftCli, MenuDemoLeavesThePlayersStoreAlone) {
  testing_support::TempDir dir;
  const std::string player = dir.File("player.db");
  CliRun r = Drift("menu-demo", false, "DRIFT_STORE=" + player + " ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(player)) << "the demo wrote into the player's store";
  CliRun named = Drift("menu-demo --store " + dir.File("demo.db"));
  EXPECT_EQ(named.status, 0) << named.out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("demo.db")));
}

// drift race --record and drift replay: the same race printed again, on a scratch store
// (the player's default store is never opened), and a file that is not a record is
// refused in one line.
TEST(DriftCli, ReplayPrintsTheRecordedRaceAndLeavesTheStoreAlone) {
  testing_support::TempDir dir;
  const std::string record = dir.File("race.rec");
  CliRun race = Drift("race --laps 1 --seed 9 --json --store " + dir.File("p.db") + " --record " + record);
  ASSERT_EQ(race.status, 0) << race.out;
  const std::string player = dir.File("player.db");
  CliRun replay = Drift("replay " + record + " --json", false, "DRIFT_STORE=" + player + " ");
  ASSERT_EQ(replay.status, 0) << replay.out;
  auto a = nlohmann::json::parse(race.out), b = nlohmann::json::parse(replay.out);
  for (const char* key : {"level", "laps", "seed", "rows", "playerPlace", "earnedXP", "driftPoints", "prize", "cash",
                          "simulatedSeconds"})
    EXPECT_EQ(a[key], b[key]) << key;
  EXPECT_FALSE(std::filesystem::exists(player)) << "the replay wrote into the player's store";
  CliRun text = Drift("replay " + record);
  EXPECT_NE(text.out.find("Raced on a scratch store"), std::string::npos) << text.out;

  std::ofstream(dir.File("bad.rec")) << "not a record";
  for (const std::string& file : {dir.File("bad.rec"), dir.File("missing.rec")}) {
    CliRun bad = Drift("replay " + file, true);
    EXPECT_EQ(bad.status, 2) << file;
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << bad.out;
    EXPECT_EQ(bad.out.rfind("drift: ", 0), 0u) << bad.out;
  }
}

// A stored character the game has no car for: the race is still raced, and
// --character repairs the choice.
TEST(DriftCli, StoredCharacterWithoutACarStillRaces) {
  testing_support::TempDir dir;
  const std::string path = dir.File("p.db");
  engine::Store(path).SetString("r_Chatacter_Selected", "Ghost");
  CliRun r = Drift("race --laps 1 --seed 4 --store " + path, true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Cant find player [Ghost]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("driving the first character [Nova] instead"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Place: "), std::string::npos) << r.out;

  CliRun repaired = Drift("race --laps 1 --seed 4 --character Kuro --store " + path, true);
  EXPECT_EQ(repaired.status, 0) << repaired.out;
  EXPECT_EQ(repaired.out.find("Cant find player"), std::string::npos) << repaired.out;
  EXPECT_EQ(engine::Store(path).GetString("r_Chatacter_Selected"), "Kuro");
}

}  // namespace

// The pictures of a race's telemetry are PNG files; a file that is not telemetry is refused by name.
TEST(DriftCli, PlotDrawsTheTelemetryOfARace) {
  testing_support::TempDir dir;
  const std::string csv = dir.File("race.csv");
  ASSERT_EQ(Drift("race --laps 1 --seed 2 --json --telemetry " + csv + " --store " + dir.File("p.db")).status, 0);
  // Fontconfig and PLplot's driver loader keep caches to the end of the process.
  const std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
  CliRun plot = Drift("plot " + csv + " --out " + dir.File("plots"), true, noLeakCheck);
  if (plot.out.find("built without PLplot") != std::string::npos) GTEST_SKIP() << plot.out;
  ASSERT_EQ(plot.status, 0) << plot.out;
  for (const char* name : {"speed_by_distance.png", "drift_multiplier.png", "track_speed_map.png"}) {
    std::ifstream png(dir.File("plots/") + name, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
    EXPECT_GT(std::filesystem::file_size(dir.File("plots/") + name), 2000u) << name << " has nothing drawn";
  }
  {
    std::ofstream bad(dir.File("bad.csv"));
    bad << "time,car\n1,Max\n";
  }
  CliRun refused = Drift("plot " + dir.File("bad.csv") + " --out " + dir.File("plots2"), true, noLeakCheck);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("not a race telemetry file"), std::string::npos) << refused.out;
}

// The report's tables hold what the same races print on their own.
TEST(DriftCli, ReportSumsUpTheRacesItRan) {
  testing_support::TempDir dir;
  ASSERT_EQ(Drift("report --races 1 --level 0 --jobs 2 --out " + dir.File("report")).status, 0);
  std::ifstream in(dir.File("report/report.md"));
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> times;
  for (const char* difficulty : {"easy", "normal", "hard", "expert"}) {
    const std::string store = dir.File(std::string(difficulty) + ".db");
    CliRun race = Drift(std::string("race --level 0 --laps 1 --seed 1 --json --difficulty ") + difficulty + " --store " + store);
    auto j = nlohmann::json::parse(race.out.substr(race.out.rfind("\n{") + 1));
    ASSERT_TRUE(j["finished"].get<bool>());
    char row[96];
    std::snprintf(row, sizeof row, "| %s | 1 | %d.00 | %d |", difficulty, j["playerPlace"].get<int>(),
                  j["playerPlace"].get<int>() == 1 ? 1 : 0);
    EXPECT_NE(report.find(row), std::string::npos) << row << "\n" << report;
    for (const auto& r : j["rows"])
      if (r["player"].get<bool>()) times.push_back(r["time"].get<double>());
  }
  ASSERT_EQ(times.size(), 4u);
  char best[64];
  std::snprintf(best, sizeof best, "| You | 4 | %.2f |", *std::min_element(times.begin(), times.end()));
  EXPECT_NE(report.find(best), std::string::npos) << best << "\n" << report;
}

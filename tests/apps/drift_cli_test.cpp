// The drift executable as a player or a script runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/stat.h>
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

// Each car's row says how long it slid as the drift scorer counts a slide, how long its
// tyres smoked, and the drift points a scorer banked for it (only the lap race's player
// has one).
TEST(DriftCli, JsonRowsSayHowEachCarSlid) {
  testing_support::TempDir dir;
  struct Case {
    const char* what;
    std::string args;
    const char* cars;  // the list of cars in the json
    bool playerScored;
    // Some car slides. The own race's drivers keep their cars in line, race after race:
    // its slide clock is checked on a handbrake turn (the own car's effects test).
    bool slides;
  } cases[] = {{"a lap race", "race --laps 1 --seed 9 --bot-style drift --json", "rows", true, true},
               {"the own race", "race --scene Drift_RaceTrack --laps 1 --seed 2 --json", "cars", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliRun r = Drift(c.args + " --store " + dir.File(std::string(c.cars) + ".db"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto j = nlohmann::json::parse(r.out);
    float slid = 0.0f;
    for (const auto& car : j.at(c.cars)) {
      ASSERT_TRUE(car.at("slideSeconds").is_number() && car.at("effectSeconds").is_number()) << car.dump();
      EXPECT_GE(car["slideSeconds"].get<float>(), 0.0f);
      EXPECT_GE(car["effectSeconds"].get<float>(), 0.0f);
      slid += car["slideSeconds"].get<float>();
      if (car.at("player").get<bool>() && c.playerScored) {
        EXPECT_EQ(car.at("driftPoints"), j.at("driftPoints")) << "the player's are the race's points";
        EXPECT_GT(j["driftPoints"].get<int>(), 0);
        EXPECT_GT(car["slideSeconds"].get<float>(), 1.0f) << "the drifts took time";
        EXPECT_GT(car["effectSeconds"].get<float>(), 1.0f) << "and smoked";
      } else if (c.playerScored) {
        // A lap race's AI car has a scorer of its own: what it banked.
        ASSERT_TRUE(car.at("driftPoints").is_number_integer()) << car.dump();
        EXPECT_GE(car["driftPoints"].get<int>(), 0);
      } else {
        EXPECT_TRUE(car.at("driftPoints").is_null()) << "no scorer watches this car: " << car.dump();
      }
    }
    if (c.slides) {
      EXPECT_GT(slid, 0.0f) << "some car slid";
    }
    if (c.playerScored) {
      EXPECT_EQ(j.at("botStyle"), "drift") << "the style asked for";
    }
  }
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
TEST(DriftCli, OwnRaceByItsSceneName) {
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

  CliRun other = Drift("race --scene Nowhere", true);
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.out.find("race --scene takes Drift_RaceTrack"), std::string::npos) << other.out;
}

// A lap race's scene by name is raced as its level, handed over as the level select does.
TEST(DriftCli, ALevelSceneByNameRacesItsLevel) {
  testing_support::TempDir dir;
  CliRun city = Drift("race --scene Drift_City --laps 1 --json --store " + dir.File("c.db"));
  ASSERT_EQ(city.status, 0) << city.out;
  auto j = nlohmann::json::parse(city.out);
  EXPECT_EQ(j["level"], 0);
  EXPECT_EQ(j["levelName"], "City Circuit");
  EXPECT_EQ(j["finished"], true);

  CliRun clash = Drift("race --scene Drift_Harbour --level 0 --store " + dir.File("h.db"), true);
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.out.find("--scene Drift_Harbour is level 1, not --level 0"), std::string::npos) << clash.out;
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
      {"race --level -1", {"--level", "-1 is not in 0..9999"}},
      // A seed is never wrapped or clamped into range.
      {"race --seed -1", {"--seed", "-1 is not in 0..18446744073709551615"}},
      {"race --seed 99999999999999999999999", {"--seed", "99999999999999999999999 is not in 0.."}},
      {"race --seed -18446744073709551615", {"--seed", "-18446744073709551615 is not in 0.."}},
      {"tour --seed -5", {"--seed", "-5 is not in 0.."}},
      {"race --seed 1.5", {"--seed", "'1.5' is not a whole number"}},
      // An empty value would fall back to a default (the player's own store): refused.
      {"tour --store ''", {"--store", "the value is empty"}},
      {"replay x.rec --store ''", {"--store", "the value is empty"}},
      {"menu-demo --store ''", {"--store", "the value is empty"}},
      {"race --character ''", {"--character", "the value is empty"}},
      {"race --scene ''", {"--scene", "the value is empty"}},
      {"play --scene ''", {"--scene", "the value is empty"}},
      {"race --record ''", {"--record", "the value is empty"}},
      {"race --telemetry ''", {"--telemetry", "the value is empty"}},
  };
  for (const auto& c : cases) {
    CliRun r = Drift(c.args, true);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << ": " << r.out;
    // A value that is there but wrong is not called missing.
    const bool missing = std::find(c.said.begin(), c.said.end(), "value is missing") != c.said.end();
    if (!missing) {
      EXPECT_EQ(r.out.find("value is missing"), std::string::npos) << c.args << ": " << r.out;
    }
    for (const auto& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << c.args << ": " << r.out;
  }
}

// A path with a newline in it stays on the error's one line, the newline shown as \n.
TEST(DriftCli, ANewlineInAPathKeepsTheErrorOnOneLine) {
  testing_support::TempDir dir;
  const std::string bent = "'" + dir.File("a\nb");
  for (const std::string& args : {"replay " + bent + ".rec'", "plot " + bent + ".csv' --out " + dir.File("p")}) {
    CliRun r = Drift(args, true);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
    EXPECT_NE(r.out.find("a\\nb"), std::string::npos) << args << ": " << r.out;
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
  EXPECT_EQ(r.status, 3) << "a race whose progress is lost is not done: " << r.out;
  EXPECT_NE(r.out.find("Progress is not being saved"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("Progress was NOT saved"), r.out.rfind('\n', r.out.size() - 2) + 1) << "the last line: " << r.out;
  CliRun json = Drift("race --laps 1 --seed 3 --json", false, "DRIFT_STORE=" + UnusableStore(dir) + " ");
  EXPECT_EQ(nlohmann::json::parse(json.out)["saved"], false);
}

// What a race writes beside the store never goes over what is not its own: the store
// in use, a folder, a FIFO, a link, someone's file. Each is refused in one line before
// the race, and left as it was.
TEST(DriftCli, ARaceNeverWritesItsFilesOverWhatIsNotOurs) {
  testing_support::TempDir dir;
  const std::string store = dir.File("progress.db");
  ASSERT_EQ(Drift("race --laps 1 --seed 3 --store " + store).status, 0);
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  std::ofstream(dir.File("notes.txt")) << "my notes\n";
  std::filesystem::create_symlink(dir.File("notes.txt"), dir.File("link"));
  struct Case {
    const char* what;
    std::string path;
    const char* says;
  } cases[] = {
      {"the store", store, "it is the progress store in use"},
      {"a folder", dir.File("folder"), "it is a directory"},
      {"a FIFO", dir.File("fifo"), "it is a FIFO"},
      {"a link", dir.File("link"), "it is a symbolic link"},
      {"someone's file", dir.File("notes.txt"), "it is a text file"},
      {"a device", "/dev/full", "it is a device"},
  };
  for (const Case& c : cases)
    for (const char* flag : {"--record", "--telemetry"}) {
      SCOPED_TRACE(std::string(c.what) + " " + flag);
      CliRun r = Drift("race --laps 1 --seed 3 --store " + store + " " + flag + " " + c.path, true);
      EXPECT_EQ(r.status, 2) << r.out;
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
  std::ifstream notes(dir.File("notes.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "my notes\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link")));
  CliRun after = Drift("race --laps 1 --seed 3 --json --store " + store);
  ASSERT_EQ(after.status, 0) << after.out;
  EXPECT_GT(nlohmann::json::parse(after.out)["cash"].get<int>(), 0) << "the store kept its progress";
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
  // Fontconfig keeps its caches to the end of the process.
  const std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
  CliRun plot = Drift("plot " + csv + " --out " + dir.File("plots"), true, noLeakCheck);
  if (plot.out.find("built without cairo") != std::string::npos) GTEST_SKIP() << plot.out;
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

// Plots go through the careful path too: a picture's place taken by something not
// ours is refused in one line and left alone, and a full disk (the file size limit
// fails writes as a full disk does) is a failure that leaves the old pictures whole.
TEST(DriftCli, PlotNeverWritesOverWhatIsNotOursNorLeavesHalfPictures) {
  testing_support::TempDir dir;
  const std::string csv = dir.File("race.csv");
  ASSERT_EQ(Drift("race --laps 1 --seed 2 --json --telemetry " + csv + " --store " + dir.File("p.db")).status, 0);
  const std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
  CliRun first = Drift("plot " + csv + " --out " + dir.File("plots"), true, noLeakCheck);
  if (first.out.find("built without cairo") != std::string::npos) GTEST_SKIP() << first.out;
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string picture = dir.File("plots/speed_by_distance.png");
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(picture);
  // A full disk fails a write with an error, not a signal: the size limit's signal is ignored.
  CliRun full = Drift("plot " + csv + " --out " + dir.File("plots"), true,
                      "trap '' XFSZ; " + noLeakCheck + "prlimit --fsize=4096 ");
  EXPECT_EQ(full.status, 4) << full.out;
  EXPECT_EQ(full.out.find("Wrote"), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("File too large"), std::string::npos) << full.out;
  EXPECT_EQ(bytes(picture), before) << "the old picture stays whole";

  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* says;
  } cases[] = {
      {"notes", [](const std::string& p) { std::ofstream(p) << "my notes\n"; }, "it is a text file"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "it is a directory"},
      {"a link", [&](const std::string& p) { std::filesystem::create_symlink(csv, p); }, "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.File(std::string("out-") + c.what);
    std::filesystem::create_directory(out);
    c.make(out + "/speed_by_distance.png");
    CliRun r = Drift("plot " + csv + " --out '" + out + "'", true, noLeakCheck);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  EXPECT_EQ(bytes(dir.File("out-notes/speed_by_distance.png")), "my notes\n");
}

// The cells of the first report.md table row under `section` that starts with `start`.
std::vector<std::string> RowCells(const std::string& report, const std::string& section, const std::string& start) {
  std::vector<std::string> cells;
  const size_t at = report.find("\n" + start, report.find("\n## " + section));
  if (at == std::string::npos) return cells;
  std::stringstream row(report.substr(at + 2, report.find('\n', at + 1) - at - 2));
  for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell.substr(1, cell.size() - 2));
  return cells;
}

double PercentSum(const std::vector<std::string>& cells, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < cells.size(); ++i)
    if (cells[i] != "-") sum += std::stod(cells[i]);
  return sum;
}

// The report's tables hold what the same races print on their own, and its
// plots are there beside it.
// More races side by side than there are cores only slow each other down.
TEST(DriftCli, ReportJobsAreCappedAtTheCores) {
  testing_support::TempDir dir;
  const std::string cores = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  CliRun run = Drift("report --races 1 --level 0 --jobs 1000 --out " + dir.File("report"), true,
                     "ASAN_OPTIONS=detect_leaks=0 ");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("--jobs 1000 is more than the " + cores + " cores"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("races on " + cores + " jobs"), std::string::npos) << run.out;
}

TEST(DriftCli, ReportSumsUpTheRacesItRan) {
  testing_support::TempDir dir;
  // Fontconfig keeps its caches to the end of the process.
  CliRun run = Drift("report --races 1 --level 0 --scene Drift_RaceTrack --jobs 2 --out " + dir.File("report"), true,
                     "ASAN_OPTIONS=detect_leaks=0 ");
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream in(dir.File("report/report.md"));
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::vector<double> playerLaps;
  std::map<int, int> winsBySlot;
  int skillWins[5] = {}, playerWins = 0, playerSlot = -1;  // one seed: one grid
  for (const char* difficulty : {"easy", "normal", "hard", "expert"}) {
    SCOPED_TRACE(difficulty);
    const std::string store = dir.File(std::string(difficulty) + ".db");
    CliRun race = Drift(std::string("race --level 0 --laps 1 --seed 1 --json --wait-all --difficulty ") + difficulty +
                        " --store " + store);
    auto j = nlohmann::json::parse(race.out.substr(race.out.rfind("\n{") + 1));
    ASSERT_TRUE(j["finished"].get<bool>());
    const int place = j["playerPlace"].get<int>();
    char row[96];
    std::snprintf(row, sizeof row, "| %s | 1 | %d.00 | %d | %d.00 |", difficulty, place, place == 1 ? 1 : 0, place);
    EXPECT_NE(report.find(row), std::string::npos) << row << "\n" << report;
    std::set<int> slots;
    for (const auto& r : j["rows"]) {
      slots.insert(r["gridSlot"].get<int>());
      EXPECT_EQ(r["skill"].is_null(), r["player"].get<bool>()) << r;
      if (r["player"].get<bool>()) {
        EXPECT_LT(r["gridSlot"].get<int>(), 4) << "anywhere on the grid ahead of the off-road spawner's car";
        playerSlot = r["gridSlot"].get<int>();
        ASSERT_EQ(r["lapTimes"].size(), 1u);
        playerLaps.push_back(r["lapTimes"][0].get<double>());
      }
      if (r["place"] != 1) continue;
      ++winsBySlot[r["gridSlot"].get<int>()];
      if (r["player"].get<bool>()) ++playerWins;
      else ++skillWins[std::min(4, static_cast<int>(r["skill"].get<double>() * 5))];
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3, 4}));
  }
  ASSERT_EQ(playerLaps.size(), 4u);
  char best[96];
  std::snprintf(best, sizeof best, "| City Circuit | %d | you (Nova) | 4 | %.2f |", playerSlot,
                *std::min_element(playerLaps.begin(), playerLaps.end()));
  EXPECT_NE(report.find(best), std::string::npos) << best << "\n" << report;

  // Win share by grid slot: what the races' rows say, summing to 100 %.
  auto slots = RowCells(report, "Win share by grid slot", "| City Circuit | 4 |");
  ASSERT_EQ(slots.size(), 7u) << report;
  for (int s = 0; s < 5; ++s) {
    char share[16];
    std::snprintf(share, sizeof share, "%.1f %%", 25.0 * winsBySlot[s]);
    EXPECT_EQ(slots[2 + s], share) << "slot " << s;
  }
  EXPECT_NEAR(PercentSum(slots, 2), 100.0, 0.2);
  // By skill: the player-bot's row and the five bands, summing to 100 % as well.
  auto player = RowCells(report, "Win share by AI skill", "| the player-bot |");
  ASSERT_EQ(player.size(), 5u) << report;
  EXPECT_EQ(player[2], std::to_string(playerWins));
  double skillShare = std::stod(player[3]);
  for (const char* band : {"0.0-0.2", "0.2-0.4", "0.4-0.6", "0.6-0.8", "0.8-1.0"}) {
    auto cells = RowCells(report, "Win share by AI skill", std::string("| ") + band + " |");
    ASSERT_EQ(cells.size(), 5u) << band;
    EXPECT_EQ(cells[2], std::to_string(skillWins[band[0] == '0' ? (band[2] - '0') / 2 : 4])) << band;
    skillShare += std::stod(cells[3]);
  }
  EXPECT_NEAR(skillShare, 100.0, 0.3);

  // The race of the game's own cars: its laps, its grid slots, and no XP.
  CliRun own = Drift("race --scene Drift_RaceTrack --laps 1 --seed 1 --json --store " + dir.File("own.db"));
  auto o = nlohmann::json::parse(own.out);
  ASSERT_EQ(o["cars"].size(), 4u);
  char ownLap[96];
  std::snprintf(ownLap, sizeof ownLap, "| own race | %d | you (Player Car) | 1 | %.2f |", o["cars"][0]["gridSlot"].get<int>(),
                o["cars"][0]["lapTimes"][0].get<double>());
  EXPECT_NE(report.find(ownLap), std::string::npos) << ownLap << "\n" << report;
  auto ownSlots = RowCells(report, "Win share by grid slot", "| own race | 1 |");
  ASSERT_EQ(ownSlots.size(), 7u) << report;
  for (const auto& car : o["cars"]) {
    if (car["place"] == 1) {
      EXPECT_EQ(ownSlots[2 + car["gridSlot"].get<size_t>()], "100.0 %") << car;
    }
  }
  EXPECT_NE(report.find("own race paid no XP in any of its races"), std::string::npos) << report;

  // Plots beside the report, each linked from it; or a word that there are none.
  if (report.find("Plots are not available") != std::string::npos) return;
  int linked = 0;
  for (size_t at = report.find("]("); at != std::string::npos; at = report.find("](", at + 1)) {
    const std::string name = report.substr(at + 2, report.find(')', at) - at - 2);
    std::ifstream png(dir.File("report/") + name, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
    EXPECT_GT(std::filesystem::file_size(dir.File("report/") + name), 2000u) << name << " has nothing drawn";
    ++linked;
  }
  // Lap times of both races, win share by slot and by skill, the career.
  EXPECT_EQ(linked, 5);
}

// A level a designer prices at 0 is free, not "locked: it costs 0 XP": its BUY on the
// level select screen unlocks it for nothing, and the command says so.
TEST(DriftCli, AFreeLevelIsNotCalledLocked) {
  testing_support::TempDir dir;
  const std::filesystem::path data = dir.Path() / "resources";
  std::filesystem::copy(DRIFT_SOURCE_RESOURCES, data, std::filesystem::copy_options::recursive);
  const std::filesystem::path level = data / "levels" / "01_harbour.json";
  std::ifstream in(level);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t at = text.find("\"cost\": ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find(',', at) - at, "\"cost\": 0");
  std::ofstream(level) << text;
  CliRun run = Drift("race --level 1 --laps 1 --store " + dir.File("p.db"), true, "DRIFT_RESOURCES=" + data.string() + " ");
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("is not unlocked yet: it is free"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("costs 0 XP"), std::string::npos) << run.out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A report in shards merges into the report run at once, byte for byte; its JSON
// holds every table and race; compared with itself nothing moves; its progress
// goes to stderr; a missing shard is refused by name.
TEST(DriftCli, ReportShardsMergeIntoTheWholeReportAndCompare) {
  testing_support::TempDir dir;
  const std::string races = "report --races 1 --level 0 --jobs 2 ";
  const std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
  CliRun whole = Drift(races + "--out " + dir.File("whole"), true, noLeakCheck);
  ASSERT_EQ(whole.status, 0) << whole.out;
  EXPECT_NE(whole.out.find("report: 4 of 4 races"), std::string::npos) << "progress on stderr: " << whole.out;
  for (const char* k : {"1/2", "2/2"})
    ASSERT_EQ(Drift(races + "--shard " + k + " --out " + dir.File("shards"), true, noLeakCheck).status, 0) << k;
  CliRun merged = Drift("report merge " + dir.File("shards") + " --out " + dir.File("merged") + " --compare " +
                            dir.File("whole"),
                        true, noLeakCheck);
  ASSERT_EQ(merged.status, 0) << merged.out;
  EXPECT_EQ(ReadFile(dir.File("merged/report.md")), ReadFile(dir.File("whole/report.md")));
  EXPECT_EQ(ReadFile(dir.File("merged/report.json")), ReadFile(dir.File("whole/report.json")));

  const auto report = nlohmann::json::parse(ReadFile(dir.File("whole/report.json")));
  ASSERT_EQ(report.at("races").size(), 4u);
  for (const auto& race : report["races"]) EXPECT_TRUE(race.at("result").at("finished").is_boolean());
  std::set<std::string> sections;
  for (const auto& table : report.at("tables")) {
    sections.insert(table.at("section").get<std::string>());
    EXPECT_FALSE(table.at("rows").empty()) << table["section"];
  }
  for (const char* section : {"Lap times per car (s)", "Win share by grid slot", "XP per race by place"})
    EXPECT_TRUE(sections.count(section)) << section;

  const auto compare = nlohmann::json::parse(ReadFile(dir.File("merged/compare.json")));
  EXPECT_EQ(compare.at("moved"), 0) << "the same races moved nothing";
  EXPECT_FALSE(compare.at("figures").empty());
  EXPECT_NE(merged.out.find("0 of "), std::string::npos) << merged.out;

  std::filesystem::remove(dir.File("shards/shard-2-of-2.json"));
  CliRun missing = Drift("report merge " + dir.File("shards") + " --out " + dir.File("m2"), true, noLeakCheck);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("1 of the 2 shards are missing"), std::string::npos) << missing.out;
}

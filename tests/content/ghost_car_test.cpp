// The ghost of the best lap: kept in the progress store, replaced only by a faster
// lap, driven again along its saved poses in time, switched off from the pause menu or
// the key H, and a damaged row costs one log line and no ghost. The player races
// alone here, which keeps the races short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/race/ghost_car.h"
#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/ui/screen_player.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/store/store.h"
#include <sqlite3.h>
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "tools/alloc_counter/alloc_counter.h"

namespace {

using game::GhostCar;
using game::GhostLap;

class GhostCarTest : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;
  std::string store = dir.File("progress.db");
  std::string ghostName = "ghost:city_circuit";

  content::RaceResult Race(std::function<void(engine::Runtime&)> onFrame = {}, int level = 0) {
    content::RaceOptions options = testing_support::OneLapRace(level, 3, store, /*traffic=*/false);
    options.onFrame = std::move(onFrame);
    return testing_support::RaceOrFail(options);
  }
  // A ghost lap along the x axis at 10 m/s, its poses every half second.
  static GhostLap StraightGhost(float lapTime) {
    game::GhostLap lap;
    lap.lapTime = lapTime;
    for (float t = 0.0f; t <= lapTime; t += 0.5f) lap.poses.push_back({t, {10.0f * t, 5.0f, 0.0f}, engine::Quat::Identity()});
    return lap;
  }
  void SaveStraightGhost(float lapTime, const std::string& name = "ghost:city_circuit") {
    std::vector<unsigned char> bytes;
    StraightGhost(lapTime).Encode(bytes);
    engine::Store(store).PutRecordUnlessBetter(name, {static_cast<int>(GhostLap::kVersion), lapTime, bytes});
  }
  float SavedLapTime(const std::string& name = "ghost:city_circuit") {
    std::string error;
    auto row = engine::Store(store).GetRecord(name, error);
    EXPECT_TRUE(row) << error;
    if (!row) return -1.0f;
    auto lap = GhostLap::Decode(row->bytes, name, error);
    EXPECT_TRUE(lap) << error;
    return lap ? lap->lapTime : -1.0f;
  }
  // The store's own files are all a race leaves beside it.
  void ExpectOnlyTheStore() {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_EQ(entry.path().filename().string().rfind("progress.db", 0), 0u) << entry.path();
  }
  static float PlayerTime(const content::RaceResult& r) {
    for (const auto& row : r.lap.rows)
      if (row.player && row.time) return *row.time;
    return -1.0f;
  }
};

TEST_F(GhostCarTest, ABestLapReplacesASlowerOneAndNotTheReverse) {
  struct Case {
    const char* what;
    float saved;  // 0: no ghost yet
    bool replaced;
  } cases[] = {{"no ghost yet", 0.0f, true}, {"a slower ghost", 999.0f, true}, {"a faster ghost", 10.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Store(store).DeleteRecord(ghostName);
    if (c.saved > 0.0f) SaveStraightGhost(c.saved);
    const content::RaceResult r = Race();
    ASSERT_TRUE(r.finished);
    if (c.replaced) EXPECT_NEAR(SavedLapTime(), PlayerTime(r), 2.0f / 60.0f) << "the race's lap, to a frame";
    else EXPECT_EQ(SavedLapTime(), c.saved);
    ExpectOnlyTheStore();
  }
  // What was saved is the lap as driven: from the grid to the line, pose after pose.
  engine::Store(store).DeleteRecord(ghostName);
  Race();
  std::string error;
  auto row = engine::Store(store).GetRecord(ghostName, error);
  ASSERT_TRUE(row) << error;
  auto lap = game::GhostLap::Decode(row->bytes, ghostName, error);
  ASSERT_TRUE(lap) << error;
  EXPECT_NEAR(static_cast<float>(lap->poses.size()), lap->lapTime * game::GhostCar::kMaxPosesPerSecond, 2.0f);
  EXPECT_GT(engine::Distance(lap->poses.front().position, lap->poses[lap->poses.size() / 2].position), 100.0f);
}

// On a store without a file: every frame from the start to the finish, the first lap
// done (its lap becoming the ghost) included, allocates nothing.
TEST_F(GhostCarTest, KeepingTheLapAllocatesNothing) {
  content::RaceOptions options;
  options.laps = 2;
  options.seed = 3;
  options.lap.aiCars = 0;
  options.lap.offroadSpawner = false;
  options.scratchStore = true;
  options.progressEvery = 0.0f;
  long allocations = 0, frames = 0, last = 0;
  bool lapKept = false;
  options.onFrame = [&](engine::Runtime& runtime) {
    const long now = alloc_counter::Count();
    const auto* laps = game::LapsManager::instance.Get();
    if (runtime.GetTime().time > 5.0f && laps && !laps->finished) {
      allocations += now - last;
      ++frames;
    }
    last = now;
    if (laps && !laps->finished) lapKept = lapKept || runtime.FindObjectOfType<game::GhostCar>()->Best();
  };
  std::ostringstream progress;
  std::string error;
  ASSERT_TRUE(content::RunRace(options, progress, error)) << error;
  EXPECT_TRUE(lapKept);
  EXPECT_GT(frames, 60 * 60);
  EXPECT_EQ(allocations, 0);
}

// Timed from the green light to the line, by the route tracker that counts its laps.
TEST_F(GhostCarTest, TheOwnRaceKeepsItsBestLapToo) {
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  options.laps = 1;
  options.seed = 2;
  options.storePath = store;
  options.progressEvery = 0.0f;
  std::ostringstream progress;
  std::string error;
  auto r = content::RunRace(options, progress, error);
  ASSERT_TRUE(r) << error;
  ASSERT_TRUE(r->own.releaseTime && r->own.cars[0].finishTime);
  EXPECT_NEAR(SavedLapTime("ghost:drift_racetrack"), *r->own.cars[0].finishTime - *r->own.releaseTime, 2.0f / 60.0f);
}

TEST_F(GhostCarTest, TheGhostFollowsTheSavedPosesInTime) {
  SaveStraightGhost(30.0f);
  int shown = 0, waiting = 0, hiddenAfterItsLap = 0;
  Race([&](engine::Runtime& runtime) {
    const game::GhostCar* ghost = runtime.FindObjectOfType<game::GhostCar>();
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->Best(), nullptr);
    const float t = ghost->GhostTime();
    if (ghost->Visible()) {
      ++(t > 0.0f ? shown : waiting);
      const engine::Vec3 at = ghost->Body()->GetTransform().Position();
      EXPECT_NEAR(at.x, 10.0f * t, 1e-3f) << "at " << t << " s";
      EXPECT_NEAR(at.y, 5.0f, 1e-4f);
      EXPECT_LE(t, 30.0f);
    } else if (t > 30.0f) {
      ++hiddenAfterItsLap;
    }
  });
  EXPECT_NEAR(shown, 30 * 60, 3) << "the ghost drove its whole lap";
  EXPECT_GT(waiting, 60) << "on its first pose while the start lamps ran";
  EXPECT_GT(hiddenAfterItsLap, 0) << "and left the road when its lap was over";
}

// Through the pause menu's button (taps through the event system) and the key H; the
// choice is stored, and a race started with it off never shows the ghost.
TEST_F(GhostCarTest, TheSwitchHidesItAndIsStored) {
  SaveStraightGhost(60.0f);
  {
    engine::Runtime runtime(std::make_unique<engine::Store>(store));
    content::PrepareGame(runtime);
    content::RaceOptions options;
    options.lap.aiCars = 0;
    options.lap.offroadSpawner = false;
    std::string error;
    ASSERT_TRUE(content::StartRace(runtime, options, error)) << error;
    runtime.PersistentScene().CreateObject("RaceBot").AddComponent<content::RaceBot>();
    std::ostringstream out;
    content::ScreenPlayer player(runtime, out);
    player.RunFor(3.0f);
    const game::GhostCar* ghost = runtime.FindObjectOfType<game::GhostCar>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->Visible());

    ASSERT_TRUE(player.Tap("MenuPanel/PauseButton"));
    EXPECT_EQ(player.TextAt("MenuPanel/PausePanel/GhostButton/Label"), "GHOST: ON");
    ASSERT_TRUE(player.Tap("MenuPanel/PausePanel/GhostButton"));
    player.Frames(1);
    EXPECT_FALSE(ghost->Visible());
    EXPECT_EQ(player.TextAt("MenuPanel/PausePanel/GhostButton/Label"), "GHOST: OFF");
    EXPECT_EQ(runtime.GetStore().GetInt("GhostCar"), 0);

    auto& input = runtime.Service<engine::Input>();
    input.PressKey(engine::KeyCode::H);
    player.Frames(1);
    input.ReleaseKey(engine::KeyCode::H);
    player.Frames(1);
    EXPECT_TRUE(ghost->Visible());
    EXPECT_EQ(runtime.GetStore().GetInt("GhostCar"), 1);
    input.PressKey(engine::KeyCode::H);
    player.Frames(1);
    EXPECT_FALSE(ghost->Visible());
  }
  int shown = 0;
  Race([&](engine::Runtime& runtime) { shown += runtime.FindObjectOfType<game::GhostCar>()->Visible(); });
  EXPECT_EQ(shown, 0);
}

// A damaged row, whether the store's checksum or the lap inside finds it, costs one
// line and no ghost, and the race's lap takes its place.
TEST_F(GhostCarTest, ADamagedGhostRowIsDroppedWithOneLogLine) {
  std::vector<unsigned char> good;
  StraightGhost(60.0f).Encode(good);
  auto text = [](const std::string& t) { return std::vector<unsigned char>(t.begin(), t.end()); };
  std::vector<unsigned char> magicThenJunk(good.begin(), good.begin() + 8);
  magicThenJunk.resize(48, 'x');
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool breakChecksum;  // the bytes change under the store's checksum
  } cases[] = {
      {"not a ghost", text("not a ghost"), false},
      {"cut in half", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2), false},
      {"its magic and junk", magicThenJunk, false},
      {"a byte flipped on disk", good, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      engine::Store s(store);
      s.DeleteRecord(ghostName);
      s.PutRecordUnlessBetter(ghostName, {static_cast<int>(GhostLap::kVersion), 60.0, c.bytes});
    }
    if (c.breakChecksum) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET bytes = CAST(zeroblob(length(bytes)) AS BLOB)", nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    engine::Log::Capture lines;
    int shown = 0;
    const content::RaceResult r = Race([&](engine::Runtime& runtime) { shown += runtime.FindObjectOfType<game::GhostCar>()->Visible(); });
    EXPECT_EQ(shown, 0);
    int ghostLines = 0;
    for (const auto& line : lines.Lines())
      if (line.text.find("Ghost: ") != std::string::npos) {
        ++ghostLines;
        EXPECT_NE(line.text.find(store), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(ghostName), std::string::npos) << line.text;
      }
    EXPECT_EQ(ghostLines, 1);
    EXPECT_NEAR(SavedLapTime(), PlayerTime(r), 2.0f / 60.0f) << "the race's lap took the damaged row's place";
  }
}

// Laps an older game kept in a "ghosts" folder move into the store once; the folder
// goes, but a file that could not be read stays where it is, reported once.
TEST_F(GhostCarTest, AGhostsFolderBesideTheStoreMovesIntoItOnce) {
  std::filesystem::create_directories(dir.File("ghosts"));
  std::string error;
  ASSERT_TRUE(StraightGhost(20.0f).Save(dir.File("ghosts/city_circuit.ghost"), error)) << error;
  ASSERT_TRUE(StraightGhost(500.0f).Save(dir.File("ghosts/harbour_run.ghost"), error)) << error;
  std::ofstream(dir.File("ghosts/red_canyon.ghost"), std::ios::binary) << "DRIFTGHOjunk";
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    engine::Log::Capture lines;
    int shown = 0;
    Race([&](engine::Runtime& runtime) { shown += runtime.FindObjectOfType<game::GhostCar>()->Visible(); });
    EXPECT_GT(shown, 0) << "the moved lap drives";
    int reported = 0;
    for (const auto& line : lines.Lines()) reported += line.text.find("red_canyon.ghost") != std::string::npos;
    EXPECT_EQ(reported, race == 0 ? 1 : 0) << "read once";
  }
  EXPECT_EQ(SavedLapTime(), 20.0f);
  EXPECT_EQ(SavedLapTime("ghost:harbour_run"), 500.0f);
  EXPECT_FALSE(std::filesystem::exists(dir.File("ghosts/city_circuit.ghost")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("ghosts/harbour_run.ghost")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("ghosts/red_canyon.ghost")));
}

// The lap race's ghost belongs to the track the scene was built for, even when another
// copy of the game on the same store has since picked another level.
TEST_F(GhostCarTest, AnotherTracksGhostIsNotDrivenOrKept) {
  SaveStraightGhost(10.0f);  // City Circuit's: it would show at once
  engine::Store(store).SetInt(game::keys::LevelBought("Harbour Run"), 1);
  engine::Runtime runtime(std::make_unique<engine::Store>(store));
  content::PrepareGame(runtime);
  testing_support::StartLapRace(runtime, 1, 0);
  engine::Store(store).SetString(game::keys::MapName.name, "City Circuit");  // the other copy
  runtime.PersistentScene().CreateObject("RaceBot").AddComponent<content::RaceBot>();
  std::ostringstream out;
  content::ScreenPlayer player(runtime, out);
  player.RunFor(5.0f);
  const game::GhostCar* ghost = runtime.FindObjectOfType<game::GhostCar>();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->RecordName(), "ghost:harbour_run");
  EXPECT_EQ(ghost->Best(), nullptr);
  EXPECT_FALSE(ghost->Visible());
}

}  // namespace

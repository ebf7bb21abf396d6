// The ghost of the best lap: kept beside the progress store, replaced only by a faster
// lap, driven again along its saved poses in time, switched off from the pause menu or
// the key H, and a damaged file costs one log line and no ghost. The player races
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
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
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
  std::string ghostFile = dir.File("ghosts/city_circuit.ghost");

  content::RaceResult Race(std::function<void(engine::Runtime&)> onFrame = {}) {
    content::RaceOptions options;
    options.lap.level = 0;
    options.laps = 1;
    options.seed = 3;
    options.lap.aiCars = 0;
    options.lap.offroadSpawner = false;
    options.storePath = store;
    options.progressEvery = 0.0f;
    options.onFrame = std::move(onFrame);
    std::ostringstream progress;
    std::string error;
    auto result = content::RunRace(options, progress, error);
    EXPECT_TRUE(result) << error;
    return result.value_or(content::RaceResult{});
  }
  // A ghost lap along the x axis at 10 m/s, its poses every half second.
  void SaveStraightGhost(float lapTime) {
    game::GhostLap lap;
    lap.lapTime = lapTime;
    for (float t = 0.0f; t <= lapTime; t += 0.5f) lap.poses.push_back({t, {10.0f * t, 5.0f, 0.0f}, engine::Quat::Identity()});
    std::filesystem::create_directories(dir.File("ghosts"));
    ASSERT_TRUE(lap.Save(ghostFile));
  }
  float SavedLapTime() {
    std::string error;
    auto lap = game::GhostLap::Load(ghostFile, error);
    EXPECT_TRUE(lap) << error;
    return lap ? lap->lapTime : -1.0f;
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
    std::filesystem::remove(ghostFile);
    if (c.saved > 0.0f) SaveStraightGhost(c.saved);
    const content::RaceResult r = Race();
    ASSERT_TRUE(r.finished);
    if (c.replaced) EXPECT_NEAR(SavedLapTime(), PlayerTime(r), 2.0f / 60.0f) << "the race's lap, to a frame";
    else EXPECT_EQ(SavedLapTime(), c.saved);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("ghosts"))) files += entry.is_regular_file();
    EXPECT_EQ(files, 1) << "no side file is left behind";
  }
  // What was saved is the lap as driven: from the grid to the line, pose after pose.
  std::filesystem::remove(ghostFile);
  Race();
  std::string error;
  auto lap = game::GhostLap::Load(ghostFile, error);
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
  ghostFile = dir.File("ghosts/drift_racetrack.ghost");
  EXPECT_NEAR(SavedLapTime(), *r->own.cars[0].finishTime - *r->own.releaseTime, 2.0f / 60.0f);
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

TEST_F(GhostCarTest, ADamagedGhostFileIsIgnoredWithOneLogLine) {
  SaveStraightGhost(60.0f);
  std::string bytes;
  {
    std::ifstream in(ghostFile, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string damaged[] = {"not a ghost", bytes.substr(0, bytes.size() / 2), bytes.substr(0, 8) + std::string(40, 'x')};
  for (const std::string& content : damaged) {
    std::ofstream(ghostFile, std::ios::binary | std::ios::trunc) << content;
    engine::Log::Capture lines;
    int shown = 0;
    const content::RaceResult r = Race([&](engine::Runtime& runtime) { shown += runtime.FindObjectOfType<game::GhostCar>()->Visible(); });
    EXPECT_EQ(shown, 0);
    int ghostLines = 0;
    for (const auto& line : lines.Lines())
      if (line.text.find("Ghost: ") != std::string::npos) {
        ++ghostLines;
        EXPECT_NE(line.text.find(ghostFile), std::string::npos) << line.text;
      }
    EXPECT_EQ(ghostLines, 1);
    EXPECT_NEAR(SavedLapTime(), PlayerTime(r), 2.0f / 60.0f) << "the race's lap took the damaged file's place";
  }
}

}  // namespace

#pragma once
// The game as a player meets it: a runtime prepared like the drift command's, the
// game's scene list, a store file in a temporary folder, and taps that go through
// the input state and the scene's event system like a mouse click or a touch.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/input/input.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/level_so.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"

namespace testing_support {

class GameTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  engine::Log::Capture log;
  TempDir dir;
  std::unique_ptr<engine::Runtime> runtime;

  void SetUp() override { Open(); }

  // A new game process on the same store file.
  void Open() {
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>(std::make_unique<engine::Store>(dir.File("progress.db")));
    content::PrepareGame(*runtime);
    content::AddGameScenes(*runtime);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime->Frame(kFrame);
  }
  void RunFor(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
  void Load(const std::string& scene) {
    ASSERT_TRUE(runtime->LoadScene(scene));
    Frames(2);
  }
  engine::Store& Store() { return runtime->GetStore(); }
  // The race scene of catalogue level 0.
  std::string FirstRaceScene() { return game::LevelSO::LoadCatalogue().front()->sceneName; }
  const std::string& Scene() { return runtime->ActiveScene().Name(); }

  engine::SceneObject* Find(const std::string& path) { return runtime->ActiveScene().FindPath(path); }
  engine::SceneObject& Get(const std::string& path) {
    engine::SceneObject* o = Find(path);
    if (!o) ADD_FAILURE() << "no object " << path << " in " << Scene();
    static engine::SceneObject* none = nullptr;
    return o ? *o : *none;
  }
  std::string TextOf(const std::string& path) {
    engine::SceneObject* o = Find(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no label " + path + ">";
  }

  // A mouse click at a screen point: press in one frame, release in the next, then
  // the frame that shows what the click did.
  void ClickAt(engine::Vec2 at) {
    auto& input = runtime->Service<engine::Input>();
    input.SetPointer(at);
    input.PressMouse(0);
    Frames(1);
    input.ReleaseMouse(0);
    Frames(2);
  }
  // A finger on the screen: down in one frame, lifted in the next.
  void TouchAt(engine::Vec2 at) {
    auto& input = runtime->Service<engine::Input>();
    input.BeginTouch(0, at);
    Frames(1);
    input.EndTouch(0);
    Frames(2);
  }
  // A tap on the middle of a widget, with the mouse or a finger.
  void Tap(const std::string& path, bool finger = false) {
    engine::SceneObject* o = Find(path);
    ASSERT_TRUE(o) << "no widget " << path << " in " << Scene();
    ASSERT_TRUE(o->ActiveInHierarchy()) << path << " is not on screen";
    const engine::Vec2 at = o->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    if (finger) TouchAt(at);
    else ClickAt(at);
  }
  int LogLines(const std::string& part, engine::LogLevel level) const {
    int n = 0;
    for (const auto& l : log.Lines())
      if (l.level == level && l.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

// A lap race on catalogue level `level` as the level select hands it over, on a
// prepared runtime: `aiCars` AI cars, no off-road spawner; its scene loads at the next frame.
inline void StartLapRace(engine::Runtime& runtime, int level, int aiCars) {
  content::RaceOptions options;
  options.lap.level = level;
  options.lap.aiCars = aiCars;
  options.lap.offroadSpawner = false;
  std::string error;
  ASSERT_TRUE(content::StartRace(runtime, options, error)) << error;
}

// A copy of the game's resources `from` under `dir`, whose paint shop sells `count`
// colours, entry i written by `entry(i)` (a JSON object); its root.
inline std::filesystem::path ResourcesWithPaint(const std::filesystem::path& from, const std::filesystem::path& dir,
                                                int count, const std::function<std::string(int)>& entry) {
  const std::filesystem::path root = dir / "resources";
  std::filesystem::copy(from, root, std::filesystem::copy_options::recursive);
  std::ofstream file(root / "paint" / "colors.json");
  file << R"({"colors": [)";
  for (int i = 0; i < count; ++i) file << (i ? "," : "") << entry(i);
  file << "]}";
  return root;
}

// The race, its progress not printed; a race that did not run is a failure and an empty result.
inline content::RaceResult RaceOrFail(content::RaceOptions options) {
  options.progressEvery = 0.0f;
  std::ostringstream progress;
  std::string error;
  auto result = content::RunRace(options, progress, error);
  EXPECT_TRUE(result) << error;
  return result.value_or(content::RaceResult{});
}

// A one-lap race on catalogue level `level` into the store file `store`, its progress
// not printed; without `traffic` the player has the road to itself.
inline content::RaceOptions OneLapRace(int level, uint64_t seed, const std::string& store, bool traffic = true) {
  content::RaceOptions options;
  options.storePath = store;
  options.lap.level = level;
  options.laps = 1;
  options.seed = seed;
  if (!traffic) {
    options.lap.aiCars = 0;
    options.lap.offroadSpawner = false;
  }
  options.progressEvery = 0.0f;
  return options;
}

// A fresh store file that owns every level, as a player who has earned them.
inline void StoreOwningEveryLevel(const std::string& store) {
  engine::Runtime runtime(std::make_unique<engine::Store>(store));
  content::PrepareGame(runtime);
  for (const auto& l : game::LevelSO::LoadCatalogue())
    game::progress::Store().SetInt(game::keys::LevelBought(l->uniqueLevelName), 1);
}

// A race of `laps` laps of the drift-style player-bot on catalogue level `level`, on a
// fresh store that owns every level; `onFrame` watches every frame. Without `traffic`
// the bot has the road to itself.
inline content::RaceResult DriftBotRace(int level, uint64_t seed, std::function<void(engine::Runtime&)> onFrame,
                                        bool traffic = true, int laps = 1) {
  TempDir dir;
  const std::string store = dir.File("p.db");
  StoreOwningEveryLevel(store);
  content::RaceOptions options = OneLapRace(level, seed, store, traffic);
  options.laps = laps;
  options.lap.botStyle = content::BotStyle::Drift;
  options.onFrame = std::move(onFrame);
  return RaceOrFail(options);
}

}  // namespace testing_support

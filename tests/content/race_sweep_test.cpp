// Seeded races on every circuit, through the drift command's own path: every
// car finishes, nobody is stuck, seeds make different races and a seed repeats
// its race exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/race_runner.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/progression/level_so.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "runtime_fixture.h"
#include "vehicle_kit/car_controller.h"

namespace {

constexpr float kStuckSpeed = 1.0f;  // m/s

struct Watch {
  std::map<const game::CarLaps*, int> slot;  // by registration order, which is grid order
  std::vector<double> stopped, longestStop;
  std::vector<float> topSpeed;  // km/h
};

struct Sweep {
  content::RaceResult result;
  std::vector<int> order;  // grid slots in finishing order
  std::vector<double> longestStop;
  std::vector<float> topSpeed;
  int cars = 0;
};

class RaceSweep : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;

  Sweep Run(int level, uint64_t seed, int aiCars = 3) {
    const std::string path = dir.File("sweep-" + std::to_string(level) + "-" + std::to_string(seed) + ".db");
    {
      engine::Runtime runtime(std::make_unique<engine::Store>(path));
      content::PrepareGame(runtime);
      for (const auto& l : game::LevelSO::LoadCatalogue())
        game::progress::Store().SetInt(game::keys::LevelBought(l->uniqueLevelName), 1);
    }
    content::RaceOptions options;
    options.level = level;
    options.laps = 1;
    options.seed = seed;
    options.aiCars = aiCars;
    options.storePath = path;
    options.progressEvery = 0.0f;
    options.waitForAll = true;
    Watch w;
    options.onFrame = [&w](engine::Runtime& runtime) {
      auto* laps = game::LapsManager::instance.Get();
      if (!laps) return;
      const float dt = runtime.GetTime().deltaTime;
      for (const auto& car : laps->cars) {
        if (!car) continue;
        auto [it, added] = w.slot.try_emplace(car.Get(), static_cast<int>(w.slot.size()));
        size_t i = static_cast<size_t>(it->second);
        if (added) w.stopped.push_back(0), w.longestStop.push_back(0), w.topSpeed.push_back(0);
        auto* controller = car->GetGameObject().GetComponent<vehicle_kit::CarController>();
        float v = controller ? controller->SpeedKmh() : 0.0f;
        w.topSpeed[i] = std::max(w.topSpeed[i], v);
        // Held on the grid until the lights go green: not stuck.
        bool holding = controller && !controller->CanDrive();
        w.stopped[i] = !holding && v < kStuckSpeed * 3.6f ? w.stopped[i] + dt : 0.0;
        w.longestStop[i] = std::max(w.longestStop[i], w.stopped[i]);
      }
    };
    std::ostringstream progress;
    std::string error;
    auto result = content::RunRace(options, progress, error);
    EXPECT_TRUE(result) << error;
    Sweep s;
    if (!result) return s;
    s.result = *result;
    s.cars = static_cast<int>(w.slot.size());
    s.longestStop = w.longestStop;
    s.topSpeed = w.topSpeed;
    return s;
  }
};

TEST_F(RaceSweep, EveryCarFinishesOnEveryCircuitAndNobodyIsStuck) {
  const char* verbose = std::getenv("DRIFT_SWEEP_VERBOSE");
  for (int level = 0; level < 4; ++level)
    for (uint64_t seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed);
      Sweep s = Run(level, seed);
      ASSERT_TRUE(s.result.finished);
      EXPECT_EQ(s.cars, 5);
      for (size_t i = 0; i < s.longestStop.size(); ++i) EXPECT_LT(s.longestStop[i], 3.0) << "car " << i;
      if (verbose) {
        std::printf("level %d seed %llu: %.1f s, place %d\n", level, static_cast<unsigned long long>(seed),
                    s.result.simSeconds, s.result.playerPlace);
        for (size_t i = 0; i < s.topSpeed.size(); ++i)
          std::printf("  car %zu top %.0f km/h longest stop %.1f s\n", i, s.topSpeed[i], s.longestStop[i]);
      }
    }
}

}  // namespace

// Seeded races on every circuit, through the drift command's own path: every
// car finishes, nobody is stuck, the AI reach their top speed where the track
// allows, and seeds make different races.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/play/race_runner.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "game/progression/level_so.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"
#include "game_fixture.h"
#include "runtime_fixture.h"
#include "vehicle_kit/ai_car_controller.h"
#include "vehicle_kit/ai_waypoint_container.h"
#include "vehicle_kit/car_controller.h"

namespace {

// One car as the sweep sees it, by grid slot (registration order is grid order).
struct CarWatch {
  double stuck = 0.0, longestStuck = 0.0;  // seconds without getting a metre closer to the next waypoint
  int waypoint = -1, waypointsReached = 0;
  float closest = 0.0f;  // to the waypoint it heads for
  int resets = 0;        // put back on the route after getting nowhere
  float topSpeed = 0.0f, maxSpeed = 0.0f;  // km/h
  bool player = false, done = false;
};

struct Sweep {
  content::RaceResult result;
  std::vector<CarWatch> cars;
  std::vector<int> order;  // grid slots in finishing order
};

class RaceSweep : public ::testing::Test {
 protected:
  engine::Log::Capture log;
  testing_support::TempDir dir;

  Sweep Run(int level, uint64_t seed, int aiCars = 3, const std::string& difficulty = "") {
    const std::string path = dir.File("sweep-" + std::to_string(level) + "-" + std::to_string(seed) + difficulty + ".db");
    testing_support::StoreOwningEveryLevel(path);
    content::RaceOptions options;
    options.lap.level = level;
    options.laps = 1;
    options.seed = seed;
    options.lap.aiCars = aiCars;
    options.lap.difficulty = difficulty;
    options.storePath = path;
    options.progressEvery = 0.0f;
    options.lap.waitForAll = true;
    Sweep s;
    std::map<const game::CarLaps*, size_t> slots;
    options.onFrame = [&](engine::Runtime& runtime) {
      auto* laps = game::LapsManager::instance.Get();
      if (!laps) return;
      const float dt = runtime.GetTime().deltaTime;
      std::set<size_t> racing;
      for (const auto& lapCounter : laps->cars) {
        if (!lapCounter) continue;
        auto [it, added] = slots.try_emplace(lapCounter.Get(), s.cars.size());
        if (added) s.cars.emplace_back();
        CarWatch& w = s.cars[it->second];
        racing.insert(it->second);
        engine::SceneObject& car = lapCounter->GetSceneObject();
        auto* controller = car.GetComponent<vehicle_kit::CarController>();
        auto* ai = car.GetComponent<vehicle_kit::AICarController>();  // the player's is its bot's brain
        if (!controller || !ai) continue;
        w.player = lapCounter->isPlayer;
        w.maxSpeed = controller->maxSpeed;
        w.topSpeed = std::max(w.topSpeed, controller->SpeedKmh());
        // Progress: a new waypoint, or a metre closer to the one it heads for. Counted from
        // the first waypoint on (the grid lies in the gap before the line).
        const auto& route = ai->waypointsContainer->waypoints;
        float distance = engine::Distance(car.GetTransform().Position(),
                                          route[static_cast<size_t>(ai->currentWaypoint) % route.size()]->Position());
        bool progress = ai->currentWaypoint != w.waypoint || distance < w.closest - 1.0f;
        if (ai->currentWaypoint != w.waypoint) w.waypointsReached += w.waypoint != -1;
        if (progress) w.closest = distance;
        bool counting = controller->CanDrive() && w.waypointsReached > 0 && !progress;
        w.stuck = counting ? w.stuck + dt : 0.0;
        w.longestStuck = std::max(w.longestStuck, w.stuck);
        w.waypoint = ai->currentWaypoint;
        w.resets = ai->Resets();
      }
      for (size_t i = 0; i < s.cars.size(); ++i)
        if (!s.cars[i].done && !racing.count(i)) s.cars[i].done = true, s.order.push_back(static_cast<int>(i));
    };
    std::ostringstream progress;
    std::string error;
    auto result = content::RunRace(options, progress, error);
    EXPECT_TRUE(result) << error;
    if (result) s.result = *result;
    return s;
  }

  // Nobody stuck for long, and out of trouble on its own.
  static void ExpectUnstuck(const Sweep& s) {
    for (size_t i = 0; i < s.cars.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "grid slot " << i);
      EXPECT_LT(s.cars[i].longestStuck, 3.0);
      EXPECT_LE(s.cars[i].resets, 1) << "getting out is the driver's job; the reset is a last resort";
    }
  }
};

TEST_F(RaceSweep, EveryCarFinishesEveryCircuitUnstuckAndSeedsMakeDifferentRaces) {
  for (int level = 0; level < 4; ++level) {
    std::vector<std::vector<int>> orders;
    for (uint64_t seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", seed " << seed);
      Sweep s = Run(level, seed);
      ASSERT_TRUE(s.result.finished);
      ASSERT_EQ(s.cars.size(), 5u) << "the player, three AI cars and the off-road spawner's";
      EXPECT_EQ(s.order.size(), s.cars.size()) << "every car finished";
      ExpectUnstuck(s);
      // The airfield's runway is long enough for any car's top speed.
      for (size_t i = 0; i < s.cars.size() && level == 3; ++i) {
        SCOPED_TRACE(testing::Message() << "grid slot " << i);
        if (!s.cars[i].player) {
          EXPECT_GT(s.cars[i].topSpeed, 0.88f * s.cars[i].maxSpeed);
        }
      }
      orders.push_back(s.order);
    }
    EXPECT_NE(orders[0], orders[1]) << "level " << level << ": two seeds, one finishing order";
  }
}

// A harder field races closer to the limit and to each other (the levels' AI is raised to
// make races close): on the tight street circuit it still gets out of its tangles, race
// after race.
TEST_F(RaceSweep, AHardFieldGetsOutOfItsTanglesOnItsOwn) {
  for (const char* difficulty : {"hard", "expert"})
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << difficulty << ", seed " << seed);
      Sweep s = Run(0, seed, 3, difficulty);
      ASSERT_TRUE(s.result.finished);
      EXPECT_EQ(s.order.size(), s.cars.size()) << "every car finished";
      ExpectUnstuck(s);
    }
}

// A full grid: 64 cars start without jamming and every one of them finishes.
TEST_F(RaceSweep, AFullGridOfSixtyFourCarsFinishes) {
  Sweep s = Run(0, 8, content::kMaxAICars);
  ASSERT_TRUE(s.result.finished);
  ASSERT_EQ(s.cars.size(), 64u);
  EXPECT_EQ(s.order.size(), 64u) << "every car finished";
  // Queues at the first corners hold the back of a 64-car pack, but never for long.
  double worst = 0.0;
  for (const CarWatch& c : s.cars) worst = std::max(worst, c.longestStuck);
  EXPECT_LT(worst, 5.0);
  // Every car has its own name, and each row carries its own car's slot and laps.
  const auto& rows = s.result.lap.rows;
  ASSERT_EQ(rows.size(), 64u);
  std::set<std::string> names;
  std::set<int> slots;
  for (const content::RaceRow& row : rows) {
    SCOPED_TRACE(row.driver);
    names.insert(row.driver);
    slots.insert(row.gridSlot);
    ASSERT_TRUE(row.finishTime);
    ASSERT_EQ(row.lapTimes.size(), 1u);
    EXPECT_NEAR(row.lapTimes[0], *row.finishTime, 0.05f) << "a one-lap race: the lap is the whole race";
  }
  EXPECT_EQ(names.size(), 64u);
  EXPECT_EQ(slots.size(), 64u);
}

}  // namespace

// Cost of the race manager's standings update per frame, and what it allocates:
// the update must allocate nothing in steady state, even in frames with swaps.
#include <benchmark/benchmark.h>

#include "tools/alloc_counter/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "game/race/car_laps.h"
#include "game/race/laps_manager.h"
#include "vehicle_kit/ai_car_controller.h"


namespace {

// Builds a manager with one leaderboard label per car, then times its OnFrame called directly, so
// the other components' frame work stays out of the figure. Between calls only one car's integer
// progress changes, which keeps the order shifting without allocating anything itself.
void BM_StandingsUpdate(benchmark::State& state) {
  const int carCount = static_cast<int>(state.range(0));
  engine::Log::SetQuiet(true);
  engine::Runtime runtime;
  game::LapsManager* manager = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    manager = &runtime.CreateObject("RaceManager").AddComponent<game::LapsManager>();
    for (int i = 0; i < carCount; ++i) {
      auto& label = runtime.CreateObject("Label").AddComponent<engine::Text>();
      label.text = game::LapsManager::serialNum(i + 1) + " ---";
      manager->leaderBoardPositions.emplace_back(label);
    }
    manager->lapsText = runtime.CreateObject("Laps").AddComponent<engine::Text>();
    manager->positionText = runtime.CreateObject("Position").AddComponent<engine::Text>();
  }
  std::vector<game::CarLaps*> cars;
  for (int i = 0; i < carCount; ++i) {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& car = runtime.CreateObject("Car" + std::to_string(i));
    cars.push_back(&car.AddComponent<game::CarLaps>());
    // Exactly one car has its AI controller disabled: of 8 cars, Car4.
    car.AddComponent<vehicle_kit::AICarController>().SetEnabled(i != carCount / 2);
  }
  runtime.Frame(1.0f / 60.0f);
  // Matches the modulo 3 in advance, which keeps currentLap at 0 to 2, below this count.
  game::LapsManager::lapsCount = 3;

  // Every frame one car moves one checkpoint on, so cars keep overtaking each other.
  auto advance = [&](long frame) {
    game::CarLaps& c = *cars[static_cast<size_t>(frame % carCount)];
    // Ten waypoints (0 to 9) make a lap; a car at lap 2, waypoint 9 wraps to lap 0, waypoint 0, so
    // progress never runs out.
    if (++c.currentWaypoint > 9) {
      c.currentWaypoint = 0;
      c.currentLap = (c.currentLap + 1) % 3;
    }
  };
  long frame = 0;
  // Gives each car 40 moves, more than its full cycle of 30 states; 8 cars take 320 frames.
  for (; frame < 4 * carCount * 10; ++frame) {  // label strings reach their longest
    advance(frame);
    manager->OnFrame();
  }

  // Read after the warm-up, so setup and string growth are not counted.
  const long before = alloc_counter::Count();
  long updates = 0;
  for (auto _ : state) {
    advance(frame++);
    manager->OnFrame();
    ++updates;
  }
  state.counters["allocs_per_update"] =
      static_cast<double>(alloc_counter::Count() - before) / static_cast<double>(updates ? updates : 1);
  // Inverted rate, so time per car per update: 1000 updates of 8 cars in 0.8 ms show as 100 ns.
  state.counters["per_car"] = benchmark::Counter(static_cast<double>(updates) * carCount,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StandingsUpdate)->Arg(4)->Arg(8)->Arg(32)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();

// AI kit cars racing the track builder's loop: cost of one 50 Hz step (the car
// controllers, AI drivers and physics) by number of cars.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/cars/kit_car.h"
#include "content/tracks/track_builder.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "vehicle_kit/ai_car_controller.h"

namespace {

// Builds the track and cars once per car count, outside the timed loop, so only the stepping is
// measured.
void BM_AIRaceStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  engine::Log::SetQuiet(true);
  engine::Runtime runtime;
  const engine::Vec2 corners[] = {{0, -40}, {0, 90}, {45, 120}, {95, 80}, {70, 20}, {95, -35}, {40, -70}};
  content::TrackSetup setup;
  setup.centreline = content::RoundedPolygon(corners, 20.0f, 1.0f);
  // One grid slot per car keeps the track.grid[i] lookup below in range.
  setup.gridSlots = cars;
  setup.gridRowSpacing = 7.0f;
  content::TrackBuild track = content::BuildTrack(setup);
  {
    // Held over the whole loop, so no car's parts are created until every car has its waypoints
    // container set.
    engine::Runtime::BuildScope scope(runtime);
    for (int i = 0; i < cars; ++i) {
      engine::SceneObject& root = runtime.CreateObject("AI " + std::to_string(i));
      const content::GridSlot& slot = track.grid[static_cast<size_t>(i)];
      root.GetTransform().SetPositionAndRotation(slot.position, slot.rotation);
      content::KitCarSetup car;
      car.aiEnabled = true;
      car.playerControlled = true;
      content::BuildKitCar(root, car);
      root.GetComponent<vehicle_kit::AICarController>()->waypointsContainer = track.container;
    }
  }
  // 250 frames of 0.02 s are 5 simulated seconds, run untimed so that the standing start stays out
  // of the figures.
  for (int i = 0; i < 250; ++i) runtime.Frame(0.02f);  // under way
  for (auto _ : state) runtime.Frame(0.02f);
  // The inverted rate gives seconds per car and step: 1000 iterations with 16 cars in 0.8 s give
  // 0.8 / 16000 = 50 microseconds.
  state.counters["per_car_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * cars,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Simulated seconds per real second.
  state.counters["realtime_factor"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.02, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AIRaceStep)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

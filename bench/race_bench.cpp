// The whole lap-race scene per frame (physics steps and game logic, no drawing),
// heap allocations per frame while racing, and the real-time factor of a race.
#include <benchmark/benchmark.h>

#include "tools/alloc_counter/alloc_counter.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>

#include "content/race_bot.h"
#include "content/race_runner.h"
#include "content/race_scene.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/runtime.h"
#include "game/race/laps_manager.h"
#include "game/state/progress_keys.h"


namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A race scene of `cars` cars (the player's and cars-1 AI cars), a few seconds in.
struct RaceFixture {
  engine::Log::Capture quiet;
  engine::Runtime runtime;
  explicit RaceFixture(int cars) {
    engine::Random::Shared().Seed(7);
    content::PrepareGame(runtime);
    content::RaceSceneOptions options;
    options.aiCars = cars - 1;
    options.offroadSpawner = false;
    content::AddGameScenes(runtime, options);
    game::progress::Set(game::keys::CharacterSelected, content::CharacterNames().front());
    // Laps enough that the race never ends while measured.
    game::progress::Set(game::keys::LapsCount, 1000);
    runtime.LoadScene("Drift_City");
    runtime.Frame(kFrame);
    runtime.CreateObject("RaceBot").AddComponent<content::RaceBot>();
    for (int i = 0; i < 300; ++i) runtime.Frame(kFrame);  // past the start
  }
};

void BM_RaceFrame(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  RaceFixture race(cars);
  long frames = 0;
  long before = alloc_counter::Count();
  for (auto _ : state) {
    race.runtime.Frame(kFrame);
    ++frames;
  }
  long allocated = alloc_counter::Count() - before;
  state.counters["cars"] = cars;
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  // Frame time / cars * 60 frames = cost of one car for one simulated second.
  state.counters["per_car_sim_second"] = benchmark::Counter(
      static_cast<double>(frames) * cars / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFrame)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A whole race of 8 cars, as the drift command runs it.
void RealTimeFactor() {
  engine::Log::Capture quiet;
  content::RaceOptions options;
  options.aiCars = 7;
  options.offroadSpawner = false;
  options.laps = 2;
  options.seed = 3;
  options.progressEvery = 0.0f;
  char path[] = "/tmp/drift-race-bench-XXXXXX";
  if (!mkdtemp(path)) return;
  options.storePath = std::string(path) + "/progress.db";
  std::ostringstream sink;
  std::string error;
  auto result = content::RunRace(options, sink, error);
  std::filesystem::remove_all(path);
  if (!result) {
    std::printf("race failed: %s\n", error.c_str());
    return;
  }
  std::printf("8-car race: %.1f simulated s in %.3f wall s\n", result->simSeconds, result->wallSeconds);
  std::printf("real-time factor 8 cars: %.0f\n", result->simSeconds / result->wallSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RealTimeFactor();
  return 0;
}

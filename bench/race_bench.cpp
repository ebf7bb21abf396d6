// The whole lap-race scene per frame (physics steps and game logic, no drawing),
// heap allocations per frame while racing, the cost of a car as the grid grows
// from 4 to 64 cars, and the real-time factor of a race.
#include <benchmark/benchmark.h>

#include "tools/alloc_counter/alloc_counter.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>
#include <iostream>
#include <new>
#include <sstream>

#include "content/race_bot.h"
#include "content/race_runner.h"
#include "content/race_scene.h"
#include "engine/core/log.h"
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
    runtime.GetRandom().Seed(7);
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

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct SweepRow {
  int cars = 0;
  double msPerCarSimSecond = 0.0;  // CPU ms one car costs per simulated second
  double allocsPerFrame = 0.0;
};

// Each grid size raced for a stretch of simulated time after the start, best of three.
SweepRow SweepSize(int cars) {
  RaceFixture race(cars);
  const int frames = 600;  // ten simulated seconds
  SweepRow row;
  row.cars = cars;
  row.msPerCarSimSecond = 1e30;
  for (int round = 0; round < 3; ++round) {
    long before = alloc_counter::Count();
    double start = CpuSeconds();
    for (int i = 0; i < frames; ++i) race.runtime.Frame(kFrame);
    double cpu = CpuSeconds() - start;
    long allocated = alloc_counter::Count() - before;
    const double simSeconds = frames * static_cast<double>(kFrame);
    row.msPerCarSimSecond = std::min(row.msPerCarSimSecond, 1000.0 * cpu / simSeconds / cars);
    row.allocsPerFrame = std::max(row.allocsPerFrame, static_cast<double>(allocated) / frames);
  }
  return row;
}

void CarSweep() {
  std::printf("\ncars  CPU ms per car per simulated second  allocations per frame\n");
  std::vector<SweepRow> rows;
  for (int cars : {4, 8, 16, 32, 64}) {
    rows.push_back(SweepSize(cars));
    std::printf("%4d  %36.4f  %21.2f\n", rows.back().cars, rows.back().msPerCarSimSecond, rows.back().allocsPerFrame);
  }
  double maxAllocs = 0.0;
  for (const auto& r : rows) maxAllocs = std::max(maxAllocs, r.allocsPerFrame);
  std::printf("8-car cost per car per simulated second: %.4f ms CPU\n", rows[1].msPerCarSimSecond);
  std::printf("per-car cost 64/4 cars: %.2f\n", rows.back().msPerCarSimSecond / rows.front().msPerCarSimSecond);
  std::printf("allocations per frame, max over sizes: %.0f\n", std::ceil(maxAllocs));
}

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
  CarSweep();
  return 0;
}

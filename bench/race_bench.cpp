// The whole lap-race scene per frame (physics steps and game logic, no drawing),
// heap allocations per frame while racing, the cost of a car as the grid grows
// from 4 to 64 cars, the real-time factor of a race, and the 8-car cost against
// TORCS's text-mode race timed in the same run (DRIFT_TORCS_YARDSTICK names its
// script; another game, used only as a yardstick).
#include <benchmark/benchmark.h>

#include "tools/alloc_counter/alloc_counter.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <vector>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "content/play/race_bot.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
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
    // Without the game's data (run from elsewhere than the build) there is no race to
    // time: figures of an empty scene would look like a fast one.
    const int racing = runtime.Service<engine::PhysicsWorld>().BodyCount();
    if (racing < cars) {
      std::fprintf(stderr, "race_bench: the race scene holds %d bodies, not the %d cars asked for (game data not found?)\n",
                   racing, cars);
      std::exit(1);
    }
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

// Ten simulated seconds raced, again until at least minCpu seconds of CPU went by:
// CPU ms per car per simulated second, and the heap allocations per frame.
SweepRow RaceRound(RaceFixture& race, int cars, double minCpu = 0.0) {
  const int stretch = 600;  // ten simulated seconds
  long frames = 0;
  long before = alloc_counter::Count();
  double start = CpuSeconds(), cpu = 0.0;
  do {
    for (int i = 0; i < stretch; ++i) race.runtime.Frame(kFrame);
    frames += stretch;
    cpu = CpuSeconds() - start;
  } while (cpu < minCpu);
  long allocated = alloc_counter::Count() - before;
  const double simSeconds = static_cast<double>(frames) * kFrame;
  return {cars, 1000.0 * cpu / simSeconds / cars, static_cast<double>(allocated) / static_cast<double>(frames)};
}

// Each grid size raced for a stretch of simulated time after the start, best of three.
SweepRow SweepSize(int cars) {
  RaceFixture race(cars);
  SweepRow row{cars, 1e30, 0.0};
  for (int round = 0; round < 3; ++round) {
    const SweepRow r = RaceRound(race, cars);
    row.msPerCarSimSecond = std::min(row.msPerCarSimSecond, r.msPerCarSimSecond);
    row.allocsPerFrame = std::max(row.allocsPerFrame, r.allocsPerFrame);
  }
  return row;
}

#ifndef DRIFT_TORCS_YARDSTICK_DEFAULT
#define DRIFT_TORCS_YARDSTICK_DEFAULT ""
#endif

extern "C" char** environ;

// Standard output of a program run with arguments (no shell, so the path from the
// environment is only ever a path); empty when it could not be started.
std::optional<std::string> RunProgram(const std::string& path, std::vector<std::string> args, int& status) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  waitpid(pid, &status, 0);
  return text;
}

// The yardstick script's path, or empty (and a line saying why) when there is none.
std::string TorcsScript() {
  const char* fromEnv = std::getenv("DRIFT_TORCS_YARDSTICK");
  const std::string script = fromEnv && *fromEnv ? fromEnv : DRIFT_TORCS_YARDSTICK_DEFAULT;
  if (script.empty() || access(script.c_str(), X_OK) != 0) {
    std::printf("TORCS yardstick not run: no script at \"%s\" (set DRIFT_TORCS_YARDSTICK)\n", script.c_str());
    return {};
  }
  return script;
}

// One TORCS 8-car run: CPU ms per car per simulated second, from the yardstick's
// line "TORCS 8 cars: X ms CPU per car per simulated second ...".
std::optional<double> TorcsRun(const std::string& script) {
  int status = 0;
  std::optional<std::string> out = RunProgram(script, {"8", "6"}, status);
  const std::string marker = "TORCS 8 cars: ";
  const size_t at = out ? out->rfind(marker) : std::string::npos;
  double ms = 0.0;
  if (!out || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
      std::sscanf(out->c_str() + at + marker.size(), "%lf", &ms) != 1 || !(ms > 0.0))
    return std::nullopt;
  return ms;
}

struct AgainstTorcs {
  double ours = 0.0;   // best of our 8-car rounds
  double torcs = 0.0;  // best of TORCS's runs
};

// Our 8-car rounds and TORCS's runs in turns, best of three each: the shared
// machine's speed swings within minutes, and taking turns lets both sides meet
// the same minutes instead of one side the quick ones. Our rounds last about as
// much CPU as one of TORCS's runs (~6 s), so neither side's best is a lucky
// glimpse of a quick moment.
std::optional<AgainstTorcs> RaceAgainstTorcs(const std::string& script) {
  constexpr int kTurns = 3;
  constexpr double kTurnCpuSeconds = 5.0;
  RaceFixture race(8);
  AgainstTorcs best{1e30, 1e30};
  std::printf("turns, ours then TORCS's (ms CPU per car per simulated second):");
  for (int turn = 0; turn < kTurns; ++turn) {
    const double ours = RaceRound(race, 8, kTurnCpuSeconds).msPerCarSimSecond;
    const std::optional<double> torcs = TorcsRun(script);
    if (!torcs) {
      std::printf("\nTORCS yardstick not run: \"%s\" gave no figure (is torcs installed? ./scripts/setup.sh --bench)\n",
                  script.c_str());
      return std::nullopt;
    }
    std::printf(" %.4f/%.4f", ours, *torcs);
    best.ours = std::min(best.ours, ours);
    best.torcs = std::min(best.torcs, *torcs);
  }
  std::printf("\n");
  return best;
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
  const std::string script = TorcsScript();
  std::optional<AgainstTorcs> against;
  if (!script.empty()) against = RaceAgainstTorcs(script);
  // Against TORCS, our figure is the one raced in turns with it.
  std::printf("8-car cost per car per simulated second: %.4f ms CPU\n",
              against ? against->ours : rows[1].msPerCarSimSecond);
  if (against) {
    std::printf("TORCS 8-car cost per car per simulated second: %.4f ms CPU\n", against->torcs);
    std::printf("8-car cost against TORCS: %.2f (goal <= 0.25)\n", against->ours / against->torcs);
  }
  std::printf("per-car cost 64/4 cars: %.2f\n", rows.back().msPerCarSimSecond / rows.front().msPerCarSimSecond);
  std::printf("allocations per frame, max over sizes: %.0f\n", std::ceil(maxAllocs));
}

// A whole race of 8 cars, as the drift command runs it.
void RealTimeFactor() {
  engine::Log::Capture quiet;
  content::RaceOptions options;
  options.lap.aiCars = 7;
  options.lap.offroadSpawner = false;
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

// The race of the game's own cars ("Drift_RaceTrack"): the route query, the game
// logic of one car for one physics step (CarEngine with its tyres, AiControl,
// TrackManager), a whole race frame, heap allocations per frame while racing and
// the real-time factor of a whole four-car race.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "content/play/own_race_bot.h"
#include "content/play/race_runner.h"
#include "content/scenes/race_scene.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "game/race/track_manager.h"
#include "game/race/waypoint_manager.h"
#include "game/state/scene_names.h"
#include "game/vehicles/ai_control.h"
#include "game/vehicles/car_engine.h"
#include "tools/alloc_counter/alloc_counter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Figures of the measured runs, printed at the end.
double gRouteQueryNs = 0.0, gCarStepUs = 0.0, gFrameUs = 0.0, gAllocsPerFrame = -1.0;

// The race scene, `seconds` of game time in (past the green light at 11 s).
struct OwnRace {
  engine::Log::Capture quiet;
  engine::Runtime runtime;
  content::OwnRaceScene race;
  explicit OwnRace(float seconds) {
    content::PrepareGame(runtime);
    content::RaceSceneOptions scenes;
    scenes.ownRaceLaps = 6;  // enough that the race never ends while measured
    content::AddGameScenes(runtime, scenes);
    runtime.LoadScene(game::scenes::kRaceTrack);
    runtime.Frame(kFrame);
    race = content::FindOwnRace();
    runtime.CreateObject("OwnRaceBot").AddComponent<content::OwnRaceBot>();
    while (runtime.GetTime().time < seconds) runtime.Frame(kFrame);
  }
};

void BM_RouteQuery(benchmark::State& state) {
  OwnRace race(1.0f);
  game::WaypointManager& route = *race.race.route;
  float d = 0.0f;
  for (auto _ : state) {
    game::RoutePoint p = route.GetRoutePoint(d);
    benchmark::DoNotOptimize(p);
    d += 7.3f;  // walks the whole lap and past it, as trackers do
  }
  state.counters["nodes"] = route.numNodes;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteQuery);

// The game's own work of the four cars for one physics step, called as the runtime
// calls it, on cars racing on the track (the physics world itself is not stepped).
void BM_CarStep(benchmark::State& state) {
  OwnRace race(20.0f);
  engine::Time& time = race.runtime.GetTime();
  const float frameDelta = time.deltaTime;
  game::CarEngine* cars[4];
  game::AiControl* ais[4];
  game::TrackManager* trackers[4];
  for (int k = 0; k < 4; ++k) {
    cars[k] = race.race.cars[k].Get();
    ais[k] = cars[k]->GetSceneObject().GetComponent<game::AiControl>();
    trackers[k] = race.race.trackers[k].Get();
  }
  for (auto _ : state) {
    time.deltaTime = time.fixedDeltaTime;
    for (int k = 0; k < 4; ++k) {
      if (ais[k]) ais[k]->OnPhysicsStep();
      cars[k]->OnPhysicsStep();
    }
    // The tracker runs once a frame: 0.83 times a physics step at 60 frames per second.
    time.deltaTime = frameDelta;
    for (int k = 0; k < 4; ++k) trackers[k]->OnFrame();
  }
  state.counters["cars"] = 4;
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_CarStep)->Unit(benchmark::kMicrosecond);

// One whole frame of the race: physics, the four cars, HUD, cameras (no drawing).
void BM_RaceFrame(benchmark::State& state) {
  OwnRace race(20.0f);
  long frames = 0;
  for (auto _ : state) {
    race.runtime.Frame(kFrame);
    ++frames;
  }
  // Frame time / 4 cars * 60 frames = cost of one car for one simulated second.
  state.counters["per_car_sim_second"] = benchmark::Counter(
      static_cast<double>(frames) * 4 / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

class Figures : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const double ns = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_RouteQuery", 0) == 0) gRouteQueryNs = ns;
      if (name.rfind("BM_CarStep", 0) == 0) gCarStepUs = ns / 1e3 / 4.0;
      if (name.rfind("BM_RaceFrame", 0) == 0) gFrameUs = ns / 1e3;
    }
  }
};

// Heap allocations over a minute of racing (contacts, overtakes, the marshal), counted
// around the frames alone.
double AllocationsPerFrame() {
  OwnRace race(20.0f);
  constexpr int kFrames = 3600;
  long before = alloc_counter::Count();
  for (int i = 0; i < kFrames; ++i) race.runtime.Frame(kFrame);
  return static_cast<double>(alloc_counter::Count() - before) / kFrames;
}

// A whole race of three laps, as the drift command runs it.
double RealTimeFactor() {
  engine::Log::Capture quiet;
  content::RaceOptions options;
  options.kind = content::RaceKind::OwnRace;
  options.laps = 3;
  options.seed = 3;
  options.progressEvery = 0.0f;
  char path[] = "/tmp/drift-own-race-bench-XXXXXX";
  if (!mkdtemp(path)) return 0.0;
  options.storePath = std::string(path) + "/progress.db";
  std::ostringstream sink;
  std::string error;
  auto result = content::RunRace(options, sink, error);
  std::filesystem::remove_all(path);
  if (!result || result->wallSeconds <= 0.0) {
    std::printf("race failed: %s\n", error.c_str());
    return 0.0;
  }
  std::printf("4-car race of our own cars: %.1f simulated s in %.3f wall s, %s\n", result->simSeconds,
              result->wallSeconds, result->own.finalSentence.c_str());
  return result->simSeconds / result->wallSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Figures figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  benchmark::Shutdown();
  const double factor = RealTimeFactor();
  gAllocsPerFrame = AllocationsPerFrame();
  std::printf("route query: %.0f ns\n", gRouteQueryNs);
  std::printf("own car per physics step (CarEngine + tyres + AiControl + TrackManager): %.2f us\n", gCarStepUs);
  std::printf("own race per car per simulated second: %.0f us (frame %.1f us)\n", gFrameUs * 60.0 / 4.0, gFrameUs);
  std::printf("real-time factor 4 own cars: %.0f\n", factor);
  std::printf("allocations per frame, own race: %.3f\n", gAllocsPerFrame);
  return 0;
}

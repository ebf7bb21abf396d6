// Steady-state frames of the drift scorer: a car sliding through one long drift
// (cap and multiplier reached) and a car at rest, with and without the road ray.
// Reports heap allocations per frame next to the time; both should stay at 0.
#include <benchmark/benchmark.h>

#include "tools/alloc_counter/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "game/drift/drift_manager.h"


namespace {

// Reports as the vehicle package's car controller does.
class Source : public engine::Component {
 public:
  bool sliding = true;
  game::DriftManager* scorer = nullptr;
  void OnPhysicsStep() override {
    if (sliding) scorer->StartDrfit();
    else scorer->StopDrift();
  }
  void OnFrame() override { scorer->ReportSliding(sliding, 120.0f); }
};

void BM_DriftFrame(benchmark::State& state) {
  const bool sliding = state.range(0) != 0;
  const bool road = state.range(1) != 0;
  engine::Runtime runtime;
  game::DriftManager* dm = nullptr;
  {
    engine::Runtime::BuildScope scope(runtime);
    engine::SceneObject& ground = runtime.CreateObject("Tarmac");
    ground.SetTag("Road");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({100, 1, 100});
    engine::SceneObject& car = runtime.CreateObject("Car");
    auto& source = car.AddComponent<Source>();
    source.sliding = sliding;
    engine::SceneObject& spot = runtime.CreateObject("Spot", &car.GetTransform());
    spot.GetTransform().SetPosition({0, 1, 0});
    engine::SceneObject& panel = runtime.CreateObject("Panel");
    panel.SetActive(false);
    dm = &runtime.CreateObject("Drift Manager").AddComponent<game::DriftManager>();
    source.scorer = dm;
    dm->roadDetection = road;
    dm->raycastSpot = &spot.GetTransform();
    dm->driftScoreMenu = &panel;
    dm->driftScoreText = &runtime.CreateObject("Score").AddComponent<engine::Text>();
    dm->driftFactorText = &runtime.CreateObject("Factor").AddComponent<engine::Text>();
    dm->totalDriftScoreText = &runtime.CreateObject("Total").AddComponent<engine::Text>();
    dm->totalCashText = &runtime.CreateObject("Cash").AddComponent<engine::Text>();
  }
  // Past the start of the drift, the multiplier cap and the first autosave.
  for (int i = 0; i < 600; ++i) runtime.Frame(1.0f / 60.0f);
  const long before = alloc_counter::Count();
  for (auto _ : state) runtime.Frame(1.0f / 60.0f);
  state.counters["allocs_per_frame"] =
      static_cast<double>(alloc_counter::Count() - before) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(dm->driftScore());
}
BENCHMARK(BM_DriftFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"sliding", "road"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

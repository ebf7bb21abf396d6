// Per-frame cost of the scene runtime itself: 1,000 objects with 3 components
// whose hooks are empty, so what is measured is the dispatch.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace {

class EmptyA : public engine::Component {
 public:
  void OnFrame() override {}
};
class EmptyB : public engine::Component {
 public:
  void OnPhysicsStep() override {}
};
class EmptyC : public engine::Component {
 public:
  void OnAfterFrame() override {}
};

void BM_RuntimeFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  engine::Runtime runtime;
  for (int i = 0; i < objects; ++i) {
    engine::SceneObject& o = runtime.CreateObject("o" + std::to_string(i));
    o.AddComponent<EmptyA>();
    o.AddComponent<EmptyB>();
    o.AddComponent<EmptyC>();
  }
  runtime.Frame(1.0f / 60.0f);  // first frames out of the way
  for (auto _ : state) runtime.Frame(1.0f / 60.0f);
  const double components = objects * 3.0;
  // Time per component per frame, shown in seconds with a unit prefix.
  state.counters["per_component_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * components,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RuntimeFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

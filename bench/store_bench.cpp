#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/store.h"

namespace {

// A file store in a fresh folder, removed when the benchmark ends.
class BenchStore {
 public:
  BenchStore() {
    dir_ = std::filesystem::temp_directory_path() / ("drift-store-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<engine::Store>((dir_ / "progress.db").string());
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  engine::Store& Get() { return *store_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Store> store_;
};

// One write-through commit to the WAL per call.
void BM_StoreSetInt(benchmark::State& state) {
  BenchStore store;
  int value = 0;
  for (auto _ : state) store.Get().SetInt("best_score", ++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt);

// Served from the in-memory copy, after a look at whether another process committed.
void BM_StoreGetInt(benchmark::State& state) {
  BenchStore store;
  store.Get().SetInt("best_score", 42);
  for (auto _ : state) benchmark::DoNotOptimize(store.Get().GetInt("best_score"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInt);

// An award: one write transaction that reads and adds in the file.
void BM_StoreAddInt(benchmark::State& state) {
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize(store.Get().AddInt("Cash", 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAddInt);

// The finish: best score and prize in one commit.
void BM_StoreFinishBatch(benchmark::State& state) {
  BenchStore store;
  int best = 0;
  for (auto _ : state) {
    engine::Store::Batch batch(store.Get());
    store.Get().SetInt("BestScoreDock", ++best);
    store.Get().AddInt("Cash", 1000);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreFinishBatch);

}  // namespace

BENCHMARK_MAIN();

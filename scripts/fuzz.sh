#!/usr/bin/env bash
# Fuzzes the loaders of files a player may be handed (race records, ghost laps,
# track files) with libFuzzer: a clang build in build/fuzz, then each harness for
# SECONDS (default 60) from its seeds. A crash leaves its input in build/fuzz/crashes.
#   scripts/fuzz.sh [SECONDS] [record|ghost|track ...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --fuzz
seconds=${1:-60}
shift || true
targets=("${@:-record ghost track}")
read -r -a targets <<<"${targets[*]}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DDRIFT_FUZZ=ON -DDRIFT_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs" --target "${targets[@]/%/_fuzz}"
mkdir -p build/fuzz/crashes
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  DRIFT_FUZZ_CORPUS=$corpus ASAN_OPTIONS=detect_leaks=0 \
    "build/fuzz/tests/fuzz/${t}_fuzz" "$corpus" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/crashes/"$t"- -print_final_stats=1
done

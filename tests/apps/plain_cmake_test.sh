#!/usr/bin/env bash
# A plain `cmake -S . -B build` configures on a machine without GoogleTest or Google
# Benchmark: the game is built, the tests and benchmarks are left out with a note.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$(cmake -S "$src" -B "$tmp" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1) ||
  { echo "configure failed without GoogleTest: $out"; exit 1; }
grep -q "GoogleTest not found; tests are left out" <<<"$out" || { echo "no note on the tests: $out"; exit 1; }
targets=$(cmake --build "$tmp" --target help)
grep -q '\.\.\. drift$' <<<"$targets" || { echo "no drift target: $targets"; exit 1; }
! grep -qE '_tests$|_bench$' <<<"$targets" || { echo "test or bench targets without their libraries"; exit 1; }
echo "plain cmake: configures the game alone"

#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. Under CI (CI=true) or with
# --sanitize the tests run a second time with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --test
jobs=$(nproc 2>/dev/null || echo 2)

# Under CI a warning fails the build.
werror=()
if [ "${CI:-}" = "true" ]; then werror=(-DDRIFT_WERROR=ON); fi

./scripts/build.sh build "${werror[@]}"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${CI:-}" = "true" ] || [ "${1:-}" = "--sanitize" ]; then
  ./scripts/build.sh build/sanitize "${werror[@]}" -DDRIFT_SANITIZE=ON -DDRIFT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j"$jobs"
fi

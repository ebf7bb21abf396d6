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
# ccache (installed with the test tools) keeps compiled files between runs in
# ~/.cache/ccache; paths are taken relative to the checkout and the sanitizer build's
# line tables do not name the folder, so a fresh clone elsewhere finds them too.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
fi

# Each part's wall time, said as it ends, so a slow run shows where the time went.
part() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s"
}

part "release build" ./scripts/build.sh build "${werror[@]}" "${launcher[@]}"
part "release tests" ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${CI:-}" = "true" ] || [ "${1:-}" = "--sanitize" ]; then
  # Sixteen sources compiled as one (a unity build) read the headers once for sixteen:
  # a fifth less work than eight; thirty-two save a little more but leave a core idle
  # at the end on two. The release build above compiles each source on its own, so a
  # missing include still fails there.
  part "sanitizer build" ./scripts/build.sh build/sanitize "${werror[@]}" "${launcher[@]}" -DDRIFT_SANITIZE=ON -DDRIFT_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
  # Left to the pass above: the tests whose work is not our compiled code (a check of the
  # sources' includes, a CMake configure, a Slurm cluster's jobs and their order; the
  # report's shards and merge they run are raced under the sanitizers by DriftCli's tests).
  part "sanitizer tests" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j"$jobs" \
    -E '^(LayerIncludesPointDown|PlainCMakeBuildsWithoutGoogleTest|SlurmShardsMergeIntoTheWholeReport)$'
fi

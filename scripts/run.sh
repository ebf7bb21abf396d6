#!/usr/bin/env bash
# Sets up the machine, builds, and runs a headless race. Extra arguments go to the race.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build
exec ./build/drift race "$@"

#!/usr/bin/env bash
# Sets up what the game needs, builds only the game, and plays it: in a window
# where there is a display, otherwise the whole game headless with the bot.
# Arguments go to drift.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs" --target drift
exec ./build/drift "$@"

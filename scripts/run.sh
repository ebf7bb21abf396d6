#!/usr/bin/env bash
# Sets up the machine, builds, and plays the game: in a window where there is a
# display, otherwise the whole game headless with the bot. Arguments go to drift.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build
exec ./build/drift "$@"

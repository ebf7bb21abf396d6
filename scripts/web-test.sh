#!/usr/bin/env bash
# The web build's tests: the engine, game and content unit tests built with emscripten
# and run under node, then the page played in headless Chromium on an emulated phone
# (web/browser_test.mjs). Installs what it needs (scripts/web-setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc 2>/dev/null || echo 2)
start=$SECONDS

./scripts/web-setup.sh --browser-test
./scripts/web.sh --tests
echo "web: built in $((SECONDS - start)) s"

# The sweep compares races against the desktop's tuning of stuck-car limits and seed
# spread; the web's maths library rounds sin, cos and the rest differently, so its
# races are not the desktop's (see README: the web build).
ctest --test-dir build-web -j"$jobs" --timeout 600 --output-on-failure \
  -E '^RaceSweep\.EveryCarFinishesEveryCircuitUnstuckAndSeedsMakeDifferentRaces$'
echo "web: unit tests under node done at $((SECONDS - start)) s"

(cd web && DRIFT_SITE=../build-web/site node --test browser_test.mjs)
echo "web: browser test done at $((SECONDS - start)) s"

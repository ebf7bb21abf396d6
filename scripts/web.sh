#!/usr/bin/env bash
# Builds the game for the browser into build-web/: installs emscripten and the rest
# from Debian, builds SDL2, Bullet, SQLite and Dear ImGui from Debian's source
# packages (cached outside the checkout), then the game, and writes build-web/site/
# (index.html, drift.js, drift.wasm, drift.data) for any static web server.
#   scripts/web.sh [--tests]   --tests also builds the unit tests that run under node
set -euo pipefail
# Emscripten's JS tools need Debian's node modules (acorn), which a node of another
# origin than Debian's does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cd "$(dirname "$0")/.."
./scripts/web-setup.sh
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
jobs=$(nproc 2>/dev/null || echo 2)

mapfile -t prefixes < <(./scripts/web-libs.sh)
libs=$(IFS=';'; echo "${prefixes[*]}")
# ccache keeps the compiled game between runs; paths relative to the checkout, so a
# fresh clone elsewhere (as CI's) finds them too.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
# Node runs the tests; emcmake would name it with a flag that today's node refuses.
# -O2: as fast as -O3 here, and a smaller page.
emcmake cmake "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node)" -S . -B build-web -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DDRIFT_WEB_LIBS=$libs" -DBUILD_TESTING=$tests \
  -DDRIFT_BUILD_BENCH=OFF "${launcher[@]}" "${@:2}" >/dev/null
cmake --build build-web -j"$jobs"
echo "web: the page is in build-web/site/ (serve it, e.g. python3 -m http.server -d build-web/site)"

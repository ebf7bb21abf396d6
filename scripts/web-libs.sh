#!/usr/bin/env bash
# Builds SDL2, Bullet, SQLite and Dear ImGui for the web from Debian's source packages
# of the versions the desktop build uses, each once into a cache outside the checkout
# keyed by its source version. Prints one prefix (include/, lib/) per line.
set -euo pipefail
# Emscripten's JS tools need Debian's node modules (acorn), which a node of another
# origin than Debian's does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cache=${DRIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/drift-web}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$cache"
jobs=${DRIFT_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The same optimisation everywhere: the libraries' code is part of every frame.
opt=(-O2)

# The source package and version behind a binary package: the installed one, else
# the candidate of the machine's lists.
source_of() {
  local bin=$1 line
  line=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$bin" 2>/dev/null || true)
  if [ -z "$line" ]; then
    line="$(apt-cache show --no-all-versions "$bin" 2>/dev/null | sed -n 's/^Source: \([^ ]*\).*/\1/p' | head -1) $(apt-cache policy "$bin" | sed -n 's/^ *Candidate: //p')"
  fi
  echo "$line"
}

build_sdl2() {
  local src=$1 out=$2
  emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="${opt[*]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
  cmake --build "$src/build-web" -j"$jobs" >/dev/null
  cmake --install "$src/build-web" >/dev/null
}

build_bullet() {
  local src=$1 out=$2 f
  mkdir -p "$out/lib" "$out/include/bullet"
  # Bullet's own all-in-one files; float precision, as Debian's libbullet-dev.
  for f in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    em++ "${opt[@]}" -w -I"$src/src" -c "$src/src/$f.cpp" -o "$src/$f.o" &
  done
  wait
  emar rcs "$out/lib/libbullet.a" "$src"/bt*All.o
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$out/include/bullet/" \;)
}

build_sqlite3() {
  local src=$1 out=$2
  # The amalgamation is made by the source tree's own tools, built natively.
  (cd "$src" && ./configure --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  mkdir -p "$out/lib" "$out/include"
  # One thread and no extensions: the page loads no shared objects.
  emcc "${opt[@]}" -w -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$src/sqlite3.c" -o "$src/sqlite3.o"
  emar rcs "$out/lib/libsqlite3.a" "$src/sqlite3.o"
  cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$out/include/"
}

build_imgui() {
  local src=$1 out=$2 f
  mkdir -p "$out/lib" "$out/include/imgui"
  for f in imgui imgui_draw imgui_tables imgui_widgets; do
    em++ "${opt[@]}" -w -I"$src" -c "$src/$f.cpp" -o "$src/$f.o" &
  done
  wait
  emar rcs "$out/lib/libimgui.a" "$src"/imgui*.o
  cp "$src"/*.h "$out/include/imgui/"
}

build_googletest() {
  local src=$1 out=$2
  # The test tools come with their sources in Debian's libgtest-dev.
  rm -rf "$src" && mkdir -p "$src" && cp -r /usr/src/googletest/. "$src/"
  emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="${opt[*]} -fexceptions" \
    -Dgtest_disable_pthreads=ON -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
  cmake --build "$src/build-web" -j"$jobs" >/dev/null
  cmake --install "$src/build-web" >/dev/null
}

# Binary package whose version keys the cache, and the builder of its source.
libs=("libsdl2-dev build_sdl2" "libbullet-dev build_bullet" "libsqlite3-dev build_sqlite3" "libimgui-dev build_imgui"
      "libgtest-dev build_googletest")
pids=() prefixes=()
for entry in "${libs[@]}"; do
  read -r bin builder <<<"$entry"
  read -r src version <<<"$(source_of "$bin")"
  [ -n "$src" ] && [ -n "$version" ] || { echo "web-libs: no version known for $bin" >&2; exit 1; }
  prefix=$cache/$src-$version
  prefixes+=("$prefix")
  [ -f "$prefix/.done" ] && continue
  (
    set -e
    tmp=$cache/$src-$version.building
    rm -rf "$tmp"
    [ "$builder" = build_googletest ] || "$here/web-sources.sh" "$src" "$version" "$tmp/src"
    "$builder" "$tmp/src" "$tmp/prefix"
    rm -rf "$prefix"
    mv "$tmp/prefix" "$prefix"
    touch "$prefix/.done"
    rm -rf "$tmp"
    echo "web-libs: built $src $version" >&2
  ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
printf '%s\n' "${prefixes[@]}"

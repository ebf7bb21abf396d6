#!/usr/bin/env bash
# Installs the Debian packages a path needs; safe to run again: it only installs
# what is missing.
#   setup.sh          what the game needs to build and run (window, sound, plots)
#   setup.sh --test   that, plus the test and benchmark tools and a virtual display
#   setup.sh --bench  that, plus TORCS, which bench/race_bench times as a yardstick
#   setup.sh --fuzz   that, plus clang and its libFuzzer (scripts/fuzz.sh)
#   setup.sh --web    the web build's own: emscripten, apt's source client, Chromium
#   setup.sh --list [--test|--bench|--fuzz|--web]   prints the package names and installs nothing
set -euo pipefail

game=(
  g++ cmake make pkg-config
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libimgui-dev libstb-dev
  libopengl-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core libfontconfig-dev libcairo2-dev
)
testing=(git libgtest-dev libgmock-dev libbenchmark-dev ccache xvfb xauth python3 desktop-file-utils appstream man-db
  slurmctld slurmd slurm-client munge)
bench=(torcs time)
web=(emscripten node-acorn dpkg-dev tcl chromium fonts-dejavu-core ccache)
fuzz=(clang)

list=false
[ "${1:-}" = "--list" ] && { list=true; shift; }
packages=("${game[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${testing[@]}") ;;
  --bench) packages+=("${testing[@]}" "${bench[@]}") ;;
  --fuzz) packages+=("${testing[@]}" "${fuzz[@]}") ;;
  --web) packages=("${web[@]}") ;;
  *) echo "setup: unknown option '$1' (--test, --bench, --fuzz, --web, --list)" >&2; exit 2 ;;
esac
if $list; then printf '%s\n' "${packages[@]}"; exit 0; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

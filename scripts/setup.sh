#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the window need.
# Safe to run again: it only installs what is missing. With --bench it also
# installs TORCS, which bench/race_bench times as a yardstick.
set -euo pipefail

packages=(
  g++ cmake make pkg-config git
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libimgui-dev libstb-dev
  libopengl-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  xvfb xauth fonts-dejavu-core
  libplplot-dev plplot-driver-cairo
)
if [ "${1:-}" = "--bench" ]; then packages+=(torcs time python3); fi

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

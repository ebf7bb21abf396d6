#!/usr/bin/env bash
# Installs what the web build and its browser test need: Debian's emscripten and
# Chromium, dpkg-dev for apt's source client, and playwright-core from npm into web/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten node-acorn dpkg-dev tcl chromium fonts-dejavu-core ccache)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "web-setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser test's driver, at the version web/package-lock.json names.
if [ "${1:-}" = "--browser-test" ] && [ ! -d web/node_modules/playwright-core ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi

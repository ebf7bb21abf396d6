#!/usr/bin/env bash
# Installs what the web build and its browser test need: Debian's emscripten and
# Chromium, dpkg-dev for apt's source client, and playwright-core from npm into web/.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh --web

# The browser test's driver, at the version web/package-lock.json names.
if [ "${1:-}" = "--browser-test" ] && [ ! -d web/node_modules/playwright-core ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi

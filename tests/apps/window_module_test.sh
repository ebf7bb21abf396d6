#!/usr/bin/env bash
# The window is a module: the executable links none of SDL, OpenGL or ImGui; under
# a display `drift play` loads the module and draws; without the module it says so
# and plays headless.
set -euo pipefail
drift=$1
resources=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }

linked=$(ldd "$drift" | grep -Ei 'libSDL|libGL|libOpenGL|libEGL|imgui' || true)
[ -z "$linked" ] || fail "drift links window libraries: $linked"

# A copy of the executable with no module beside it, the display announced.
cp "$drift" "$tmp/drift"
out=$(DISPLAY=:0 DRIFT_RESOURCES="$resources" "$tmp/drift" play --level 0 --laps 1 --store "$tmp/a.db" 2>"$tmp/err")
grep -q '^drift: no window (no window module at .*); playing headless instead$' "$tmp/err" ||
  fail "no clear fallback line: $(cat "$tmp/err")"
grep -q "^Cash: " <<<"$out" || fail "the headless race did not run: $out"

# SDL and Mesa leak a little at exit.
export ASAN_OPTIONS=detect_leaks=0

# A display that is named but not there: said, and the race runs headless (not
# drawn offscreen where no one sees it).
out=$(DISPLAY=:97 timeout 120 "$drift" play --level 0 --laps 1 --store "$tmp/c.db" 2>"$tmp/err") ||
  fail "play with an unreachable display failed: $(cat "$tmp/err")"
grep -q '^drift: no window (the display cannot be opened.*); playing headless instead$' "$tmp/err" ||
  fail "no clear line for an unreachable display: $(cat "$tmp/err")"
grep -q "^Cash: " <<<"$out" || fail "the headless race did not run: $out"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: window part skipped"; exit 77; }
xvfb-run -a -s '-screen 0 1280x720x24' "$drift" play --store "$tmp/b.db" --screenshot "$tmp/title.png" 2>"$tmp/err" ||
  fail "play failed: $(cat "$tmp/err")"
! grep -q "headless instead" "$tmp/err" || fail "no window: $(cat "$tmp/err")"
[ "$(stat -c %s "$tmp/title.png")" -gt 10000 ] || fail "no picture of the title screen"
echo "window module: drift links no window library, plays in a window, falls back without the module or a reachable display"

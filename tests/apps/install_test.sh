#!/usr/bin/env bash
# The installed game reads the data of its own install tree, from any working
# directory, and says so plainly when that data is gone.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
drift="$tmp/prefix/games/drift"
data="$tmp/prefix/share/games/drift/resources"

# A desktop finds the game: menu entry, icon, manual page, software centre entry, licence.
for f in share/applications/drift.desktop share/icons/hicolor/scalable/apps/drift.svg share/man/man6/drift.6 \
         share/metainfo/drift.metainfo.xml share/doc/drift/LICENSE; do
  [ -s "$tmp/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
desktop-file-validate "$tmp/prefix/share/applications/drift.desktop"
appstreamcli validate --no-net --pedantic "$tmp/prefix/share/metainfo/drift.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net --pedantic "$tmp/prefix/share/metainfo/drift.metainfo.xml"; exit 1; }
man -l "$tmp/prefix/share/man/man6/drift.6" 2>&1 | grep -q "drift - a car racing and drifting game" ||
  { echo "the manual page does not read"; exit 1; }
version=$("$drift" --version)
[ "$version" = "drift $(sed -n 's/^project(drift VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
  { echo "--version says: $version"; exit 1; }
# A level name only the installed copy has shows which copy was read.
sed -i 's/"uniqueLevelName": *"[^"]*"/"uniqueLevelName": "Installed Copy"/' "$data/levels/00_city.json"
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
out=$(env -u DRIFT_RESOURCES "$drift" race --level 0 --laps 1 --store "$tmp/progress.db" --json)
grep -q '"levelName":"Installed Copy"' <<<"$out" || { echo "did not read the installed data: $out"; exit 1; }

# The installed game finds its window module in its own tree too.
module=$(find "$tmp/prefix" -name drift_window.so)
if [ -n "$module" ] && command -v xvfb-run >/dev/null; then
  ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' "$drift" play --store "$tmp/progress.db" \
    --screenshot "$tmp/title.png" 2>"$tmp/err" || { echo "installed play failed: $(cat "$tmp/err")"; exit 1; }
  ! grep -q "headless instead" "$tmp/err" || { echo "installed game found no window: $(cat "$tmp/err")"; exit 1; }
fi

# Without its data the installed game does not fall back to the source tree.
mv "$data" "$data.gone"
set +e
err=$(env -u DRIFT_RESOURCES "$drift" race --laps 1 --store "$tmp/progress.db" 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "exit $rc without the data, want 2"; exit 1; }
[ "$(wc -l <<<"$err")" -eq 1 ] || { echo "want one error line, got: $err"; exit 1; }
grep -q "^drift: the game's resources are missing (looked in $data)$" <<<"$err" || { echo "unclear: $err"; exit 1; }
echo "installed game: reads $data"

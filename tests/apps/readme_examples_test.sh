#!/usr/bin/env bash
# The README's first-look block, run line by line as a newcomer would, in a folder
# of its own on a scratch store: each line succeeds and leaves the files it names.
# The window lines run under Xvfb (left out without it).
set -euo pipefail
drift=$1 readme=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export DRIFT_STORE=$tmp/progress.db ASAN_OPTIONS=detect_leaks=0
lines=$(sed -n '/^<!-- examples -->$/,/^<!-- \/examples -->$/p' "$readme" | grep '^\./build/drift ' || true)
[ -n "$lines" ] || { echo "no examples block in $readme"; exit 1; }
ran=0
while IFS= read -r line; do
  command=${line%%#*}
  read -r -a words <<<"$command"
  words[0]=$drift
  if [ "${words[1]}" = play ]; then
    command -v xvfb-run >/dev/null || { echo "skipped (no xvfb-run): $command"; continue; }
    words=(xvfb-run -a -s '-screen 0 1280x720x24' "${words[@]}")
  fi
  "${words[@]}" >"$tmp/out" 2>&1 </dev/null || { echo "failed: $command"; tail -5 "$tmp/out"; exit 1; }
  # What the line says it writes is there.
  for i in "${!words[@]}"; do
    case "${words[$i]}" in
      --telemetry|--record|--screenshot|--out)
        [ -s "${words[$((i + 1))]}" ] || [ -d "${words[$((i + 1))]}" ] ||
          { echo "$command wrote no ${words[$((i + 1))]}"; exit 1; } ;;
    esac
  done
  ran=$((ran + 1))
done <<<"$lines"
[ -s plots/track_speed_map.png ] && [ -s report/report.md ] || { echo "plots or report missing"; exit 1; }
echo "README examples: $ran lines ran"

#!/usr/bin/env bash
# Fails when a source includes a layer above its own. The layers, lowest first:
# engine < vehicle_kit < game < content < apps; frontend sees only engine, and
# only apps see frontend. Tests of a layer (tests/<layer>/) keep to that layer;
# the window tests (tests/frontend/) draw game scenes and stand with apps; the fuzz
# harnesses (tests/fuzz/) read content's files and stand with content. Inside game/
# the subsystems are layered too: state < progression < drift < vehicles < race <
# presentation, menus (the last two apart).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
  engine vehicle_kit game content frontend apps tests |
  awk '
    BEGIN {
      rank["engine"] = 0; rank["vehicle_kit"] = 1; rank["game"] = 2
      rank["content"] = 3; rank["frontend"] = 3; rank["apps"] = 4
      tier["state"] = 0; tier["progression"] = 1; tier["drift"] = 2; tier["vehicles"] = 3
      tier["race"] = 4; tier["presentation"] = 5; tier["menus"] = 5
    }
    {
      split($0, part, ":")
      file = part[1]; line = part[2]
      if (!match($0, /"[^"]*"/)) next
      include = substr($0, RSTART + 1, RLENGTH - 2)
      slash = index(include, "/")
      if (slash == 0) next                      # a header next to the file
      to = substr(include, 1, slash - 1)
      if (!(to in rank)) next                   # not one of our layers
      n = split(file, dirs, "/")
      from = dirs[1]
      if (from == "tests") from = (dirs[2] == "support") ? "engine" : (dirs[2] == "fuzz") ? "content" : dirs[2]
      # The window tests draw the game'"'"'s own scenes: they stand where the executable does.
      if (file ~ /^tests\/frontend\//) from = "apps"
      ok = (from == to)
      if (!ok && from == "frontend") ok = (to == "engine")
      else if (!ok && to == "frontend") ok = (from == "apps")
      else if (!ok) ok = (rank[to] <= rank[from])
      if (!ok) { printf "%s:%s: %s includes %s (%s is above it)\n", file, line, from, include, to; bad = 1 }
      else if (from == "game" && dirs[1] == "game") {
        split(include, into, "/")
        here = dirs[2]; there = into[2]
        if (here in tier && there in tier && here != there && tier[there] >= tier[here]) {
          printf "%s:%s: game/%s includes %s (game/%s is not below it)\n", file, line, here, include, there; bad = 1
        }
      }
    }
    END {
      if (bad) exit 1
      print "layers: every include points down"
    }'

#!/usr/bin/env bash
# The web build's tests: the engine, game and content unit tests built with emscripten
# and run under node, then the page played in headless Chromium on an emulated phone
# (web/browser_test.mjs). Installs what it needs (scripts/web-setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc 2>/dev/null || echo 2)
start=$SECONDS

./scripts/web-setup.sh --browser-test
./scripts/web.sh --tests
echo "web: built in $((SECONDS - start)) s"

# Left to the desktop run: tests that need a second process, a FIFO, a file size
# limit or file modes that hold for root, none of which the web has; and the two that
# pin the desktop's races (the telemetry hash, a drift bot's banked points, the sweep's stuck-car and seed-spread
# limits): the web's maths library rounds sin, cos and the rest differently, so a
# seeded race there is not the desktop's.
desktop_only=(
  'StoreTest\.(KilledProcessLosesNothingThatWasSet|FailedWriteIsLoggedOnceAndSavingStops|FullDiskAtOpenKeepsTheFile)'
  'StoreTest\.(ProcessesAddingAtOnceLoseNothing|BatchCommitsTogetherAndOnlyAtItsEnd|FileLockedByAnotherProcessIsNotMovedAside)'
  'StoreTest\.(AnItemBoughtByAnotherCopyIsOwnedAndCostsNothing|AStoreOnceReadOnlyIsSavedAgainWhenWritable)'
  'OutputFileTest\.(TargetsThatAreNotOursAreRefusedInOneLineAndLeftAlone|AFullDiskIsAFailureAndTheOldFileStays)'
  'OutputFileTest\.PartFilesOfAKilledRunAreRemovedNextTime' 'CheckedRead\.SpecialAndHugeFilesAreRefusedWithoutReadingThem'
  'PhysicsReference\.SeededRaceTelemetryIsPinned' 'RaceSweep\.EveryCarFinishesEveryCircuitUnstuckAndSeedsMakeDifferentRaces'
  'BotDriftRace\.ADriftStyleBotSlidesAndBanksOnEveryLevelWithDriftingCorners'
)
exclude="^($(IFS='|'; echo "${desktop_only[*]}"))\$"
echo "web: left to the desktop: ${#desktop_only[@]} groups of tests (processes, FIFOs, file limits, the desktop's race pins)"
# The slow ones (whole races, the tour) too: they take minutes under node and race the
# same code the desktop run races.
# Node itself now and then stays up after a suite has passed and returned (seen once in
# hundreds of runs, never reproduced): a timed-out test is run again, once, not waited on
# for ten minutes. A test that hangs in our code hangs again and still fails.
ctest --test-dir build-web -j"$jobs" --timeout 180 --repeat after-timeout:2 --output-on-failure -LE slow -E "$exclude"
echo "web: unit tests under node done at $((SECONDS - start)) s"

(cd web && DRIFT_SITE=../build-web/site node --test browser_test.mjs)
echo "web: browser test done at $((SECONDS - start)) s"

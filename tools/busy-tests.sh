#!/usr/bin/env bash
# Runs the test step of ./test.sh (ctest in the sanitizer tree) ROUNDS times (3) on two cores
# (CORES, default 6,7) while six busy loops pinned to the same cores keep them busy, and prints
# each round's result and length. The loops end with the script, however it ends.
# Usage: tools/busy-tests.sh [build dir]      (default build-asan, built already)
# CTEST_ARGS adds ctest options, e.g. CTEST_ARGS="-R test_studio_link" for some tests.
# Each round's log is ctest-busy-<cores>-<round>.log in the build dir, so that runs on other
# cores can go side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build-asan}
CORES=${CORES:-6,7}
ROUNDS=${ROUNDS:-3}
loops=()
stop_loops() {
  ((${#loops[@]})) && kill "${loops[@]}" 2>/dev/null
  wait 2>/dev/null || true
}
trap stop_loops EXIT
trap 'exit 143' INT TERM # so that the loops end with a stopped run too
for _ in 1 2 3 4 5 6; do
  taskset -c "$CORES" sh -c 'while :; do :; done' &
  loops+=($!)
done
failed=0
for round in $(seq "$ROUNDS"); do
  start=$(date +%s)
  if (cd "$BUILD_DIR" && taskset -c "$CORES" ctest --output-on-failure -j 4 --timeout 600 ${CTEST_ARGS:-} >"ctest-busy-${CORES//,/-}-$round.log" 2>&1); then
    result=passed
  else
    result=FAILED
    failed=1
  fi
  echo "busy-tests: round $round $result in $(($(date +%s) - start)) s: $(grep -E 'tests passed|tests failed' "$BUILD_DIR/ctest-busy-${CORES//,/-}-$round.log" | tail -n1)"
done
exit $failed

#!/usr/bin/env bash
# Installs what is missing, builds the program (and what it loads at run time, e.g. the shared
# library and the sound module) in build/, and starts Tessaline (or TalunVova with "manager").
# Tests and benchmarks are not built: ./test.sh builds them.
set -euo pipefail
cd "$(dirname "$0")"
export BUILD_DIR=${BUILD_DIR:-build}
case "${1:-studio}" in
  manager) target=talunvova program="$BUILD_DIR/manager/talunvova" ;;
  studio|"") target=tessaline program="$BUILD_DIR/studio/tessaline" ;;
  *) echo "usage: ./run.sh [manager]" >&2; exit 2 ;;
esac
tools/deps.sh
# The plain tree is compiled as the sanitizer tree is, in unity groups with the precompiled
# headers (the same program, in a fraction of the first build's time).
source tools/plain-tree.sh
TARGETS=$target tools/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found. Run it under a virtual display, for example:" >&2
  echo "  xvfb-run -a ./run.sh ${1:-}" >&2
  exit 1
fi
exec "$program"

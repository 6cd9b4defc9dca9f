#!/usr/bin/env bash
# Takes pictures of the studio's main window under a 1920x1080 virtual X display:
# after Get Logo and Format, and the File Utilities page; and of the manager's
# main window with its units explorer. Writes them to
# ${1:-build/screenshots} (outside the repository's tracked files).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
# Only the two test programs that drive the windows and take the pictures, and what they load.
export BUILD_DIR=build
source tools/plain-tree.sh
TARGETS="test_studio_shell test_manager_shell" tools/build.sh >/dev/null
mkdir -p "$out"
ORVANE_TEST_QPA=xcb ORVANE_SCREENSHOT_DIR="$out" \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  build/tests/test_studio_shell --gtest_filter='*ScreensForTheReadme' | grep '^screenshot:'
ORVANE_TEST_QPA=xcb ORVANE_SCREENSHOT_DIR="$out" \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  build/tests/test_manager_shell --gtest_filter='*ScreenForTheReadme' | grep '^screenshot:'

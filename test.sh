#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree (build-asan: AddressSanitizer and
# UndefinedBehaviorSanitizer), builds and briefly runs the fuzz targets, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
# The studio's folders include one way: below the shell, no cycles.
/usr/bin/python3 tools/studio-layers.py
# Every C++ source laid out as .clang-format says.
tools/format-check.sh
export BUILD_DIR=${BUILD_DIR:-build-asan}
CMAKE_ARGS="-DORVANE_SANITIZE=ON ${CMAKE_ARGS:-}" tools/build.sh
# clang-tidy with .clang-tidy over every source; any warning fails.
tools/tidy-check.sh "$BUILD_DIR"
# Every fuzz target builds with clang (build-fuzz) and runs a few seconds on its seeds.
tools/fuzz-check.sh
cd "$BUILD_DIR"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600

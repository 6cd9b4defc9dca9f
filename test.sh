#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree (build-asan: AddressSanitizer and
# UndefinedBehaviorSanitizer, the benchmarks included), checks that every source compiles on
# its own, builds and briefly runs the fuzz targets, and runs every test and every benchmark
# once at its smallest size.
# Each step prints how long it took, and the processor time it used.
set -euo pipefail
cd "$(dirname "$0")"
step() {
  local TIMEFORMAT="test.sh: $1 took %0R s (CPU: %0U s user, %0S s system)"
  shift
  time "$@"
}
step "installing what is missing" tools/deps.sh
# The studio's folders include one way: below the shell, no cycles.
step "the layer check" /usr/bin/python3 tools/studio-layers.py
# Every C++ source laid out as .clang-format says.
step "the layout check" tools/format-check.sh
export BUILD_DIR=${BUILD_DIR:-build-asan}
# The sanitizer tree is built with clang where clang and its fuzzer run-time are installed, and
# then holds the fuzz targets too: one tree, built once. Without them (or with COMPILER=gcc) it
# is built with gcc, and the fuzz targets get a clang tree of their own if clang is there.
COMPILER=${COMPILER:-$(tools/fuzz-check.sh --can-build && echo clang || echo gcc)}
case $COMPILER in
  clang) compilers="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++" id=Clang ;;
  gcc) compilers="-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++" id=GNU ;;
  *) echo "test.sh: COMPILER is clang or gcc" >&2; exit 2 ;;
esac
# A tree configured with the other compiler is configured afresh (its objects are rebuilt).
if [[ -f $BUILD_DIR/CMakeCache.txt ]]; then
  if grep -qs "CMAKE_CXX_COMPILER_ID \"$id\"" "$BUILD_DIR"/CMakeFiles/*/CMakeCXXCompiler.cmake; then
    compilers=""
  else
    rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
  fi
fi
CMAKE_ARGS="$compilers -DORVANE_SANITIZE=ON -DORVANE_TEST_SHARDS=ON -DORVANE_UNITY=ON ${CMAKE_ARGS:-}" step "the sanitizer build" tools/build.sh
# clang-tidy and the include check look at what changed: the sources changed since CHECK_SINCE
# (HEAD~1, a merge's first parent) or reaching a changed header; CHECK_SINCE=--full checks all
# (on two cores some 5 and 15 minutes). A change to .clang-tidy or the build checks all for tidy.
CHECK_SINCE=${CHECK_SINCE:-${INCLUDE_CHECK_SINCE:-HEAD~1}}
if [[ $CHECK_SINCE == --full ]]; then
  scope=(--full)
else
  scope=(--since "$CHECK_SINCE")
fi
# clang-tidy with .clang-tidy; any warning fails.
step "clang-tidy" tools/tidy-check.sh "$BUILD_DIR" "${scope[@]}"
# Every source compiles with its own includes alone, as in a tree without unity groups or a
# precompiled header.
step "the include check" /usr/bin/python3 tools/include-check.py "$BUILD_DIR" "${scope[@]}"
# Every fuzz target (built with the tree, when it is clang's) runs a few seconds on its seeds.
if [[ $COMPILER == clang ]]; then
  FUZZ_BUILD_DIR=$BUILD_DIR step "the fuzz targets" tools/fuzz-check.sh
else
  # In a tree of their own (build-fuzz), when clang is there.
  step "the fuzz targets" tools/fuzz-check.sh
fi
cd "$BUILD_DIR"
# Twice as many tests at a time as there are cores: a test that leans on a quiet machine fails
# here rather than on a user's busy one.
step "the tests" ctest --output-on-failure -j "${TEST_JOBS:-$((2 * $(nproc)))}" --timeout 600

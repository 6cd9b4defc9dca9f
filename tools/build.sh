#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build} with all cores (JOBS sets how many): every
# target, or only those named in TARGETS (e.g. TARGETS=tessaline) and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Sources compiled with a precompiled header (ORVANE_PCH) stay cacheable.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
  # A miss costs one compiler run, not a preprocessor run first: the dependencies come from
  # the compiler's own list (Ninja asks for one).
  export CCACHE_DEPEND=${CCACHE_DEPEND:-true}
fi
# More configure options, e.g. CMAKE_ARGS=-DORVANE_SANITIZE=ON; given, they are applied to an
# existing build folder too.
read -ra extra <<< "${CMAKE_ARGS:-}"
if [[ ! -f "$BUILD_DIR/build.ninja" || ${#extra[@]} -gt 0 ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "${extra[@]}"
fi
read -ra targets <<< "${TARGETS:-}"
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}

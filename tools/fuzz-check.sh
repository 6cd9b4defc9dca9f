#!/usr/bin/env bash
# Builds every libFuzzer target with clang in ${FUZZ_BUILD_DIR:-build-fuzz} and runs each for a
# few seconds on its seed corpus (fuzz/corpus/<target>/, when there is one). A target that does
# not build, or that finds a crash, a leak or a timeout, fails the run. Without clang or its
# fuzzer run-time it says so and passes.
# The tree may be one configured with clang already (./test.sh hands it the sanitizer tree,
# which then holds the targets); a missing tree is configured here, at -O1.
# "tools/fuzz-check.sh --can-build" only answers, by its status, whether clang builds them here.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-4}
JOBS=${JOBS:-$(nproc)}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
# Why clang cannot build the targets here; nothing when it can.
missing_fuzzer() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ is not installed"
    return
  fi
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null ||
    echo "clang's fuzzer run-time (libclang-rt-dev) is missing"
}
why=$(missing_fuzzer)
if [[ ${1:-} == --can-build ]]; then
  [[ -z $why ]]
  exit
fi
if [[ -n $why ]]; then
  echo "fuzz-check: $why; fuzz targets not built"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_DEPEND=${CCACHE_DEPEND:-true} # as tools/build.sh
fi
if [[ -f "$BUILD_DIR/CMakeCache.txt" ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$BUILD_DIR/CMakeCache.txt"; then
  echo "fuzz-check: $BUILD_DIR is not built with clang; give a clang tree in FUZZ_BUILD_DIR" >&2
  exit 1
fi
# A tree of its own: the targets only run for seconds, so it is built at -O1 without debug
# information, which keeps the build short; the sanitizers' reports still name the functions.
# The libraries are compiled in unity groups, which keep out the reader sources the targets
# compile in themselves.
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_CXX_FLAGS_FUZZ=-O1 -DCMAKE_C_FLAGS_FUZZ=-O1 -DORVANE_UNITY=ON "${launcher[@]}" >/dev/null
fi
mapfile -t targets < <(sed -n 's/^orvane_fuzz_target(\(fuzz_[a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$probe" "$work"' EXIT
run_one() {
  local t=$1 seeds=() dir="$work/$1"
  mkdir -p "$dir/corpus"
  [[ -d fuzz/corpus/$t ]] && seeds=("fuzz/corpus/$t")
  if "$BUILD_DIR/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/" -print_final_stats=0 "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1; then
    echo "fuzz-check: $t passed"
  else
    echo "fuzz-check: $t FAILED"
    tail -n 40 "$dir/log"
    for a in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*; do
      [[ -e $a ]] && echo "  input: $(xxd -l 256 "$a" | head -n 16)"
    done
    return 1
  fi
}
export -f run_one
export BUILD_DIR SECONDS_EACH work
# Two targets at a time: each runs in one process.
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run_one {}'

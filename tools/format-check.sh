#!/usr/bin/env bash
# Checks the layout of every C++ source against .clang-format (nothing is changed).
# With "--fix" it rewrites the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "${JOBS:-$(nproc)}" "$CLANG_FORMAT" -i
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "${JOBS:-$(nproc)}" "$CLANG_FORMAT" --dry-run --Werror

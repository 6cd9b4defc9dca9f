#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy over every source in <build dir>/compile_commands.json
# (default: build) and fails on any warning. JOBS sets the parallel runs.
# More options: tools/tidy-check.py --help (--only REGEX checks some sources).
set -euo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 tools/tidy-check.py "$@"

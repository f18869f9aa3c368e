#!/usr/bin/env bash
# Installs what is missing, builds everything with sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
# Quiet while it works; its whole output when it fails (a compiler's errors
# go to standard output).
quietly() {
  local log
  log=$(mktemp)
  "$@" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; echo "failed: $*" >&2; exit 1; }
  rm -f "$log"
}
# The Windows programs, which the tests under Wine run.
quietly scripts/build-windows.sh
# The page and the tests' page, which the tests in chromium load.
quietly scripts/build-web.sh
cmake -S . -B build -G Ninja -DSANITIZE=ON -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2 "$@"

#!/usr/bin/env bash
# Installs what is missing, builds everything with sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
# The Windows programs, which the tests under Wine run.
scripts/build-windows.sh >/dev/null
# The page and the tests' page, which the tests in chromium load.
scripts/build-web.sh >/dev/null
cmake -S . -B build -G Ninja -DSANITIZE=ON -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2 "$@"

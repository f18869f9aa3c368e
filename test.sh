#!/usr/bin/env bash
# Installs what is missing, builds everything with sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
cmake -S . -B build -G Ninja -DSANITIZE=ON >/dev/null
cmake --build build
# Leaks the X libraries own are suppressed, each with its reason, in tests/lsan.supp.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir build --output-on-failure -j2 "$@"

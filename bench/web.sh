#!/usr/bin/env bash
# Builds the page with scripts/build-web.sh and the native figure_writes, whose
# writes the floor page (bench/web/floor.html) draws, then times the page's
# first frame against the floor's in headless chromium and prints one table.
# Usage: bench/web.sh [--pairs N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
scripts/build-web.sh >/dev/null
cmake -S . -B build-bench/figure -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIGURE_ONLY=ON -DBUILD_TESTING=OFF >/dev/null
if ! log=$(cmake --build build-bench/figure --target figure_writes 2>&1); then
  echo "$log" >&2
  exit 1
fi
# The harness starts and stops its browser and its loopback server itself.
node bench/web/FirstFrameBench.js --page build-web/page --writes build-bench/figure/figure_writes "$@"

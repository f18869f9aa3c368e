#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
cmake -S . -B build -G Ninja -DSANITIZE=OFF >/dev/null
cmake --build build --target parabola
exec build/parabola

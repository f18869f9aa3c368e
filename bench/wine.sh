#!/usr/bin/env bash
# Builds parabola.exe and its Win32 floor (bench/win32/Floor.cpp) with
# scripts/build-windows.sh, and the harness natively in Release, then times the
# two under Wine on a private Xvfb and prints one table.
# Usage: bench/wine.sh [--pairs N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
scripts/build-windows.sh >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
if ! log=$(cmake --build build-bench --target wine_bench 2>&1); then
  echo "$log" >&2
  exit 1
fi
# The harness makes and removes its own Wine prefix, Xvfb and processes, also on Ctrl-C.
build-bench/wine_bench "$@" build-windows/parabola.exe build-windows/parabola_floor.exe

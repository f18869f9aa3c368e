#!/usr/bin/env bash
# Builds parabola, its floor (bench/app/Floor.cpp) and the harness in Release,
# then times the program against the floor on a private Xvfb and prints one
# table; its last rows time the start under fluxbox and under openbox. Then
# the program native on Wayland against itself through XWayland under weston.
# Usage: bench/run.sh [--pairs N] [--clicks N] [--dpi N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
if ! log=$(cmake --build build-bench --target parabola parabola_floor window_bench weston_bench figure_bench 2>&1); then
  echo "$log" >&2
  exit 1
fi
# The harness starts and stops Xvfb and the programs itself, also on Ctrl-C.
build-bench/window_bench --wm fluxbox --wm openbox "$@" build-bench/parabola build-bench/parabola_floor
echo
# Native on Wayland against the same program through XWayland, in one weston.
build-bench/weston_bench build-bench/parabola
echo
# The figure's arithmetic alone, beside the same plot in x87 long double.
build-bench/figure_bench

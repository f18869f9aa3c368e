#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-windows/:
# parabola.exe, figure_writes.exe, and for the tests and the benchmark under
# Wine FailOnce.test.exe, launch.exe and parabola_floor.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
# The icon tool runs here, on the build machine.
cmake -S scripts/icons -B build-windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows/host >/dev/null
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAKE_ICON="$PWD/build-windows/host/make_icon" >/dev/null
cmake --build build-windows

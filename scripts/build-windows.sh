#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-windows/:
# parabola.exe, figure_writes.exe, and for the tests and the benchmark under
# Wine FailOnce.test.exe and parabola_floor.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
# The icon tool runs here, on the build machine.
host=build-windows/host
mkdir -p "$host"
if [ ! -x "$host/make_ico" ] || [ tools/MakeIco.cpp -nt "$host/make_ico" ] || [ vcl/Icon.cpp -nt "$host/make_ico" ] ||
   [ vcl/Icon.h -nt "$host/make_ico" ] || [ vcl/Classes.cpp -nt "$host/make_ico" ]; then
  g++ -std=c++20 -O2 -Ivcl tools/MakeIco.cpp vcl/Icon.cpp vcl/Classes.cpp -o "$host/make_ico"
fi
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAKE_ICO="$PWD/$host/make_ico" >/dev/null
cmake --build build-windows

#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-windows/, or
# into the folder given: parabola.exe, which is what is shipped; for the tests
# under Wine figure_writes.exe, FailOnce.test.exe, launch.exe, client_size.exe,
# density_change.exe, window_places.exe, send_density.exe, no_description.exe,
# accessible_button.exe, accessible_drawing.exe and icon_sizes.exe; for the
# benchmark parabola_floor.exe.
#   scripts/build-windows.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build-windows}")
scripts/deps.sh windows
# The icon tool runs here, on the build machine.
cmake -S scripts/icons -B "$dir/host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir/host" >/dev/null
# The toolchain file counts only when the folder is first configured; naming
# it again would make CMake warn that it went unused.
toolchain=()
[ -f "$dir/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64-x86_64.cmake)
cmake -S . -B "$dir" -G Ninja "${toolchain[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAKE_ICON="$dir/host/make_icon" >/dev/null
cmake --build "$dir"

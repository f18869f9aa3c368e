#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-windows/, or
# into the folder given: parabola.exe, which is what is shipped; for the tests
# under Wine figure_writes.exe, FailOnce.test.exe, launch.exe, client_size.exe,
# density_change.exe, window_places.exe, send_density.exe, no_description.exe,
# accessible_button.exe, accessible_drawing.exe and icon_sizes.exe; for the
# benchmark parabola_floor.exe.
# dist/parabola-<version>-windows-x86_64.zip, or the zip given, holds what is
# shipped in one folder of that name: parabola.exe, its licence and a read-me.
#   scripts/build-windows.sh [DIR [ZIP]]
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(parabola VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
dir=$(realpath -m "${1:-build-windows}")
zip=$(realpath -m "${2:-dist/parabola-$version-windows-x86_64.zip}")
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

# The zip has nothing of the machine or the hour in it: every entry dated at
# the last commit (UTC, no extra time fields), mode 0644, in a fixed order.
when=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
folder=parabola-$version-windows-x86_64
stage=$dir/zip/$folder
rm -rf "$dir/zip" "$zip"
mkdir -p "$stage" "$(dirname "$zip")"
cp "$dir/parabola.exe" "$stage/"
cp app/README-windows.txt "$stage/README.txt"
cp LICENSE "$stage/LICENSE.txt"
chmod 0644 "$stage"/*
touch -d "@$when" "$stage"/*
(cd "$dir/zip" && find "$folder" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zip" -@)
echo "$dir/parabola.exe and ${zip#"$PWD"/}"

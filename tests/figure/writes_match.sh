#!/usr/bin/env bash
# Builds figure_writes another way, for another CPU under qemu-user or with
# another compiler, runs it and checks that it writes the same 402 pixels in
# the same order as the native build.
# Usage: writes_match.sh NATIVE_FIGURE_WRITES SOURCE_DIR BUILD_DIR TARGET
# TARGET is a Debian cross triplet (i686-linux-gnu, arm-linux-gnueabihf,
# s390x-linux-gnu, aarch64-linux-gnu), clang for a native Clang build, or
# emscripten for WebAssembly run under node.
# Each TARGET needs a BUILD_DIR of its own; nothing is written outside it.
set -euo pipefail
native=$1 source=$2 build=$3 target=$4

exe=figure_writes
case "$target" in
  clang) how=(-DCMAKE_CXX_COMPILER=clang++) run=() ;;
  emscripten) how=(-DCMAKE_TOOLCHAIN_FILE="$source/scripts/emscripten.cmake")
              run=(node --no-experimental-fetch) exe=figure_writes.js ;;
  i686-*) how=(-DCMAKE_TOOLCHAIN_FILE="$source/tests/figure/linux-gnu-cross.cmake" -DCROSS_TRIPLET="$target")
          run=(qemu-i386) ;;
  *-linux-gnu*) how=(-DCMAKE_TOOLCHAIN_FILE="$source/tests/figure/linux-gnu-cross.cmake" -DCROSS_TRIPLET="$target")
                run=("qemu-${target%%-*}") ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac

cmake -S "$source" -B "$build" -G Ninja -DFIGURE_ONLY=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  "${how[@]}" >/dev/null
cmake --build "$build" --target figure_writes >/dev/null

"$native" >"$build/writes-native.txt"
"${run[@]}" "$build/$exe" >"$build/writes-$target.txt"

lines=$(wc -l <"$build/writes-native.txt")
if [ "$lines" -ne 402 ]; then
  echo "native build wrote $lines pixels, not 402" >&2
  exit 1
fi
diff -u "$build/writes-native.txt" "$build/writes-$target.txt"
echo "$target writes the same 402 pixels"

#!/usr/bin/env bash
# Cross-builds figure_writes for aarch64, where long double is a different
# format altogether, runs it under qemu and checks that it writes the same
# 402 pixels in the same order as the native build.
# Usage: writes_match_on_aarch64.sh NATIVE_FIGURE_WRITES SOURCE_DIR BUILD_DIR
set -euo pipefail
native=$1 source=$2 build=$3

cmake -S "$source" -B "$build" -G Ninja -DFIGURE_ONLY=ON -DBUILD_TESTING=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$source/tests/figure/aarch64-linux-gnu.cmake" >/dev/null
cmake --build "$build" --target figure_writes >/dev/null

"$native" >"$build/writes-native.txt"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/figure_writes" >"$build/writes-aarch64.txt"

lines=$(wc -l <"$build/writes-native.txt")
if [ "$lines" -ne 402 ]; then
  echo "native build wrote $lines pixels, not 402" >&2
  exit 1
fi
diff -u "$build/writes-native.txt" "$build/writes-aarch64.txt"
echo "aarch64 writes the same 402 pixels"

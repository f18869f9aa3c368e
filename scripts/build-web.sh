#!/usr/bin/env bash
# Builds the program as a web page with Debian's emscripten into build-web/:
# build-web/page/ is the whole page (index.html, parabola.js, parabola.wasm,
# the icons, manifest and service worker, the licence), served as it is;
# dist/parabola-<version>-web.zip holds the same folder with a read-me on
# serving it. build-web/failonce-page/ is the tests' page whose handler fails once.
# Usage: scripts/build-web.sh [BUILD_DIR [ZIP]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
version=$(sed -n 's/^project(parabola VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
build=${1:-build-web}
zip=$(realpath -m "${2:-dist/parabola-$version-web.zip}")
# The icon tool and the first form's run here, on the build machine.
cmake -S scripts/icons -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/host" >/dev/null
cmake -S scripts/page -B "$build/host-page" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/host-page" >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=scripts/emscripten.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DMAKE_ICON="$PWD/$build/host/make_icon" \
  -DMAKE_FIRST_FORM="$PWD/$build/host-page/make_first_form" >/dev/null
cmake --build "$build" --target parabola failonce

# The zip holds the page in a folder named for the release, with nothing of
# the machine or the hour in it: every entry dated at the last commit (UTC,
# no extra time fields), mode 0644, in a fixed order, compressed.
when=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
folder=parabola-$version-web
stage=$build/zip/$folder
rm -rf "$build/zip" "$zip"
mkdir -p "$stage" "$(dirname "$zip")"
cp "$build"/page/* "$stage/"
cp app/README-web.txt "$stage/README.txt"
chmod 0755 "$stage"
chmod 0644 "$stage"/*
touch -d "@$when" "$stage" "$stage"/*
(cd "$build/zip" && find "$folder" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zip" -@)
echo "$build/page/ and ${zip#"$PWD"/}"

#!/usr/bin/env bash
# Builds the program as a web page with Debian's emscripten into build-web/:
# build-web/page/ is the whole page (index.html, parabola.js, parabola.wasm,
# the icon, the licence), served as it is; dist/parabola-<version>-web.zip
# holds the same folder. build-web/failonce-page/ is the tests' page whose
# handler fails once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
version=$(sed -n 's/^project(parabola VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
# The icon tool runs here, on the build machine.
cmake -S scripts/icons -B build-web/host -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/host >/dev/null
cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=scripts/emscripten.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DMAKE_ICON="$PWD/build-web/host/make_icon" >/dev/null
cmake --build build-web --target parabola failonce
# The zip holds the page in a folder named for the release.
mkdir -p dist
zip=$PWD/dist/parabola-$version-web.zip
rm -rf build-web/zip "$zip"
cmake -E copy_directory build-web/page "build-web/zip/parabola-$version-web"
(cd build-web/zip && cmake -E tar cf "$zip" --format=zip "parabola-$version-web")
echo "build-web/page/ and dist/parabola-$version-web.zip"

#!/usr/bin/env bash
# Makes docs/window.png, the README's picture: the window under openbox on a
# private Xvfb, after one press of its button. Installs what is missing and
# builds the way ./test.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build -G Ninja -DSANITIZE=ON -DWARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build --target app_screenshot
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build/app_screenshot "$scratch/window.ppm"
mkdir -p docs
# No time stamps, so that the same picture makes the same file.
convert "$scratch/window.ppm" -strip -define png:exclude-chunks=date,time docs/window.png
echo "wrote docs/window.png"

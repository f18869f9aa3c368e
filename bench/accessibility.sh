#!/usr/bin/env bash
# Start-up and peak memory with the desktop's accessibility bus running,
# against the program as it was before it spoke to screen readers: first with
# no reader active (the bus there, IsEnabled off), then with one (IsEnabled
# on, the program registering). Then, with the reader on, what a key costs:
# its round trip through the registry to a keystroke listener and back before
# the window acts (reader_key_bench). A private X server, session bus and
# at-spi-bus-launcher on it; everything started here is stopped by its id.
# Usage: bench/accessibility.sh [--pairs N] [--base REV]
#   --base: the revision to compare with; by default main as it was before the
#   bridge came to it (main itself while it has not).
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=31
base=
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    *) echo "usage: $0 [--pairs N] [--base REV]" >&2; exit 2 ;;
  esac
done
if [ -z "$base" ]; then
  if git cat-file -e main:vcl/linux/AtspiBridge.cpp 2>/dev/null; then
    base="$(git log --first-parent --diff-filter=A --format=%H -1 main -- vcl/linux/AtspiBridge.cpp)^1"
  else
    base=main
  fi
fi
scripts/deps.sh bench
scripts/deps.sh test >/dev/null

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target parabola window_bench reader_key_bench >/dev/null
# The earlier revision, built the same way in a folder of its own.
rm -rf build-bench-base
mkdir -p build-bench-base/src
git archive "$base" | tar -x -C build-bench-base/src
cmake -S build-bench-base/src -B build-bench-base/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-base/build --target parabola >/dev/null

tmp=$(mktemp -d)
bus= launcher= registry= xvfb=
cleanup() {
  [ -n "$registry" ] && kill "$registry" 2>/dev/null || true
  # The launcher runs in a session of its own, with its accessibility bus.
  [ -n "$launcher" ] && kill -- "-$launcher" 2>/dev/null || true
  [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# The registry reads the keyboard's map from the display it is started on.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/bus" XDG_RUNTIME_DIR="$tmp" GSETTINGS_BACKEND=memory
unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" 2>/dev/null &
bus=$!
ask() { dbus-send --session --print-reply=literal "$@" 2>/dev/null; }
for _ in $(seq 100); do ask --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null && break; sleep 0.05; done
setsid /usr/libexec/at-spi-bus-launcher --a11y=0 >/dev/null 2>&1 &
launcher=$!
for _ in $(seq 100); do
  [ "$(ask --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus)" = "   boolean true" ] && break
  sleep 0.05
done

run() {
  build-bench/window_bench --startup-only --pairs "$pairs" --settle 300 --columns "parabola,before" \
    --env "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" --env "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "$@" \
    build-bench/parabola build-bench-base/build/parabola
}
run --label ", bus, no reader" --goal 1.05x
ask --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
echo
run --label ", reader active" --goal "-"
# The registry, which the accessibility bus started for the program.
a11y=$(ask --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
registry=$(dbus-send --address="$a11y" --print-reply=literal --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}') || true
echo
build-bench/reader_key_bench --keys "$pairs" build-bench/parabola
echo
echo "Medians of $pairs start-up pairs against $(git rev-parse --short "$base"), each pair run back to back in turn;"
echo "memory also 300 ms after the first frame, when the bus's work is done."

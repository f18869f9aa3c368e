#!/usr/bin/env bash
# Lets anyone hear what a screen reader says of the program, without a desktop
# or a sound card: Orca on a private X display and session bus, speaking
# through speech-dispatcher into a file; the program started, its button
# focused and pressed with Space; then what was said is printed.
# Everything started here is stopped by its id; nothing outside a temporary
# folder is written, and a reader the person already runs is never touched:
# Orca is started without --replace (which would kill every Orca of the user),
# on a session bus and display of its own; where the user's Orca runs, ours
# declines to start and the script says so. Not part of ./test.sh: Orca's
# words are its own.
# Usage: scripts/listen.sh [--display :N] [PROGRAM]
#   --display :N  the private X server's display (default: the lowest free one)
#   PROGRAM       default: build-listen/parabola, built first
set -euo pipefail
cd "$(dirname "$0")/.."
display=
if [ "${1:-}" = --display ]; then
  display=${2:?--display wants a display such as :7}
  display=${display#:}
  [[ $display =~ ^[0-9]+$ ]] || { echo "--display wants a display such as :7" >&2; exit 2; }
  shift 2
fi
scripts/deps.sh listen
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "An Orca of yours is running: this script leaves it alone, and Orca declines a second one." >&2
  echo "Run the script as another user to hear the program." >&2
  exit 1
fi
program=${1:-}
if [ -z "$program" ]; then
  cmake -S . -B build-listen -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-listen --target parabola >/dev/null
  program=build-listen/parabola
fi

tmp=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -- "-${pids[i]}" 2>/dev/null || kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${LISTEN_KEEP:-}" ] && echo "kept $tmp" >&2 || rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
# Each in a session of its own, so that what it starts goes with it.
start() { setsid "$@" >>"$tmp/log" 2>&1 & pids+=($!); }

export HOME=$tmp XDG_RUNTIME_DIR=$tmp XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache GSETTINGS_BACKEND=memory
unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE SESSION_MANAGER

exec {fd}<> <(:)
if [ -n "$display" ]; then
  # A display in use is refused by Xvfb itself.
  setsid Xvfb ":$display" -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >>"$tmp/log" 2>&1 &
else
  setsid Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >>"$tmp/log" 2>&1 &
fi
pids+=($!)
read -r -t 20 display <&"$fd" || { echo "Xvfb did not start on display :${display:-any}" >&2; cat "$tmp/log" >&2; exit 1; }
export DISPLAY=:$display

export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/bus"
start dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"
ask() { dbus-send --session --print-reply=literal "$@" 2>/dev/null; }
for _ in $(seq 100); do ask --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null && break; sleep 0.05; done

# speech-dispatcher with one output module of its own: it writes each
# utterance as a line of the file instead of sounding it.
said=$tmp/said.txt
mkdir -p "$tmp/speechd/modules"
cat >"$tmp/speechd/speechd.conf" <<CONF
LogLevel 1
LogDir "$tmp"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
AudioOutputMethod "libao"
CONF
# The module opens an audio output even to write text: libao's null one.
echo "default_driver=null" >"$tmp/.libao"
cat >"$tmp/speechd/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $said"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "en" "MALE1" "en"
AddVoice "ru" "MALE1" "ru"
CONF
export SPEECHD_ADDRESS="unix_socket:$tmp/speechd.sock"
start speech-dispatcher -s -t 0 -C "$tmp/speechd" -c unix_socket -S "$tmp/speechd.sock"
for _ in $(seq 100); do [ -S "$tmp/speechd.sock" ] && break; sleep 0.05; done

start openbox --sm-disable
start /usr/libexec/at-spi-bus-launcher --a11y=1 --screen-reader=1
for _ in $(seq 100); do
  [ "$(ask --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus)" = "   boolean true" ] && break
  sleep 0.05
done
start orca -u "$tmp/orca"
sleep 4

start "$program"
window=
for _ in $(seq 100); do window=$(xdotool search --name '^Form1$' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.1; done
[ -n "$window" ] || { echo "the program's window did not come" >&2; cat "$tmp/log" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 2
echo "--- said when the window came ---" >>"$said"
xdotool key --window "$window" space
sleep 2
echo "--- said after Space pressed the button ---" >>"$said"
# Orca's own commands, which reach it through the program: where am I (the
# keypad's Enter), and the time (Insert+T).
xdotool key --window "$window" KP_Enter
sleep 2
echo "--- said after KP_Enter (where am I) ---" >>"$said"
xdotool keydown --window "$window" Insert key --window "$window" t keyup --window "$window" Insert
sleep 2
echo "--- said after Insert+T (the time) ---" >>"$said"
sleep 0.5
cat "$said"

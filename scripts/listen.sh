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
# Usage: scripts/listen.sh [--display :N] [--case CASE] [PROGRAM]
#   --display :N  the private X server's display (default: the lowest free one)
#   --case CASE   what is done to the program while Orca listens:
#     press    (default) Space presses the button; where am I; the time
#     restart  the registry is stopped while the window has the keyboard;
#              then where am I, Space, and where am I again
#     late     Space presses the button before any reader is on; then Orca
#              starts, and where am I
#     cover    Space, then a window covers the curve and the axis's lower
#              half, and goes
#     error    PROGRAM (default build/FailOnce.test, which ./test.sh builds) is pressed once:
#              its error box comes; where am I
#     wayland  the program native on weston (a window on the X display, for
#              its keyboard); Orca's flat review of the window
#   PROGRAM       default: build-listen/parabola, built first
set -euo pipefail
cd "$(dirname "$0")/.."
display=
case=press
while [ $# -gt 0 ]; do
  case "$1" in
    --display)
      display=${2:?--display wants a display such as :7}
      display=${display#:}
      [[ $display =~ ^[0-9]+$ ]] || { echo "--display wants a display such as :7" >&2; exit 2; }
      shift 2 ;;
    --case)
      case=${2:?--case wants press, restart, late, cover, error or wayland}
      [[ $case =~ ^(press|restart|late|cover|error|wayland)$ ]] ||
        { echo "--case wants press, restart, late, cover, error or wayland" >&2; exit 2; }
      shift 2 ;;
    *) break ;;
  esac
done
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
  if [ "$case" = error ]; then
    program=build/FailOnce.test
    [ -x "$program" ] || { echo "$program is missing: ./test.sh builds it" >&2; exit 1; }
  fi
fi
caption=Form1
[ "$case" = error ] && caption="Fails once"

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
# A reader comes only after the press in the late case.
if [ "$case" = late ]; then
  start /usr/libexec/at-spi-bus-launcher --a11y=0
else
  start /usr/libexec/at-spi-bus-launcher --a11y=1 --screen-reader=1
fi
for _ in $(seq 100); do
  [ "$(ask --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus)" = "   boolean true" ] && break
  sleep 0.05
done
orca() { start orca -u "$tmp/orca"; sleep 4; }
# What was said since the last mark, under a heading saying what was done.
heard() {
  sleep 2
  echo "--- said $1 ---" >>"$said"
}
key() { xdotool key --window "$window" "$@"; }
where_am_i() {
  key KP_Enter
  heard "after KP_Enter (where am I)"
}
[ "$case" = late ] || orca

if [ "$case" = wayland ]; then
  scripts/deps.sh test >/dev/null
  mkdir -p "$tmp/wayland"
  chmod 700 "$tmp/wayland"
  # Weston as a window on the X display, which gives it a keyboard: keys
  # typed into it reach the program, and through it Orca.
  start env XDG_RUNTIME_DIR="$tmp/wayland" weston --backend=x11-backend.so --use-pixman --socket=wayland-listen \
    --idle-time=0 --width=640 --height=480
  for _ in $(seq 100); do [ -S "$tmp/wayland/wayland-listen" ] && break; sleep 0.05; done
  compositor=
  for _ in $(seq 100); do compositor=$(xdotool search --class weston 2>/dev/null | head -1) && [ -n "$compositor" ] && break; sleep 0.1; done
  [ -n "$compositor" ] || { echo "weston's window did not come" >&2; cat "$tmp/log" >&2; exit 1; }
  xdotool windowactivate --sync "$compositor" 2>/dev/null || xdotool windowfocus --sync "$compositor"
  # No X display for the program; the accessibility bus is found through the
  # session bus, as on X.
  start env -u DISPLAY WAYLAND_DISPLAY="$tmp/wayland/wayland-listen" "$program"
  sleep 3
  heard "when the window came"
  # Orca's flat review of the window with the keyboard: its lines, top first,
  # and the items of the first line.
  # By the keys' names with Num Lock off, which xdotool would otherwise turn on.
  for k in KP_Up KP_Home KP_Home KP_Left KP_Right KP_Right KP_Right KP_Right KP_Prior; do
    xdotool key "$k"
    heard "after $k (flat review)"
  done
  sleep 0.5
  cat "$said"
  exit 0
fi

start "$program"
window=
for _ in $(seq 100); do window=$(xdotool search --name "^$caption\$" 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.1; done
[ -n "$window" ] || { echo "the program's window did not come" >&2; cat "$tmp/log" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
heard "when the window came"
case "$case" in
  press)
    key space
    heard "after Space pressed the button"
    # Orca's own commands, which reach it through the program: where am I (the
    # keypad's Enter), and the time (Insert+T).
    where_am_i
    xdotool keydown --window "$window" Insert key --window "$window" t keyup --window "$window" Insert
    heard "after Insert+T (the time)"
    ;;
  restart)
    a11y=$(ask --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    registry=$(dbus-send --address="$a11y" --print-reply=literal --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}')
    [[ $registry =~ ^[0-9]+$ ]] || { echo "no registry runs" >&2; exit 1; }
    kill "$registry"
    heard "after the registry was stopped"
    where_am_i
    key space
    heard "after Space pressed the button"
    where_am_i
    ;;
  late)
    key space
    heard "after Space pressed the button, no reader on"
    orca
    heard "when Orca came"
    where_am_i
    ;;
  cover)
    key space
    heard "after Space pressed the button"
    # The curve lies right of x 200 and below y 162 of the client area, the
    # axis between y 27 and 200; the cover's frame may push it down a little.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    start xmessage -geometry "600x450+$((X + 190))+$((Y + 120))" "a cover"
    cover=
    for _ in $(seq 100); do cover=$(xdotool search --name '^xmessage$' 2>/dev/null | head -1) && [ -n "$cover" ] && break; sleep 0.1; done
    # Where it was asked to be, whatever the window manager chose.
    xdotool windowmove "$cover" "$((X + 190))" "$((Y + 120))"
    sleep 1
    xdotool windowkill "$cover"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    heard "after the cover went"
    where_am_i
    ;;
  error)
    key space
    heard "after Space pressed the button: the error box"
    # Into the box, which has the keyboard now.
    xdotool key KP_Enter
    heard "after KP_Enter (where am I)"
    ;;
esac
sleep 0.5
cat "$said"

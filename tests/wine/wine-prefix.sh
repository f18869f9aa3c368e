#!/usr/bin/env bash
# The Wine prefix the tests under Wine share, made once per test run in a
# temporary folder whose path goes to PATH_FILE, and removed again with every
# Wine process that ran in it.
#   wine-prefix.sh make|remove PATH_FILE
set -euo pipefail
action=$1 path_file=$2
# No session bus: one started on demand would outlive the run.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" DBUS_SESSION_BUS_ADDRESS=disabled:
case $action in
  make)
    if [ -f "$path_file" ]; then "$0" remove "$path_file"; fi
    dir=$(mktemp -d "${TMPDIR:-/tmp}/parabola-wine-XXXXXX")
    echo "$dir" >"$path_file"
    # Debian's wineserver leaves a wine-XXXXXX folder in TMPDIR: here, in ours.
    mkdir "$dir/tmp"
    export TMPDIR=$dir/tmp
    # No display: the prefix needs none, and no user's desktop is touched.
    env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$dir/prefix" XDG_DATA_HOME="$dir/xdg" XDG_CONFIG_HOME="$dir/xdg" \
      wine wineboot --init >"$dir/wineboot.log" 2>&1
    WINEPREFIX="$dir/prefix" wineserver -w
    ;;
  remove)
    [ -f "$path_file" ] || exit 0
    dir=$(cat "$path_file")
    export TMPDIR=$dir/tmp
    WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$dir/prefix" wineserver -w 2>/dev/null || true
    rm -rf "$dir" "$path_file"
    ;;
  *) echo "usage: $0 make|remove PATH_FILE" >&2; exit 2 ;;
esac

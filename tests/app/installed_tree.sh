#!/usr/bin/env bash
# The installed tree, laid out by cmake --install under a staging folder,
# checked with the desktop's own validators. Any warning fails a check.
# Usage: installed_tree.sh BUILD_DIR STAGE APP_ID stage|desktop|metainfo|manual
set -euo pipefail
build=$1 stage=$2 id=$3 check=$4
usr=$stage/usr
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs a validator: it fails the check when it fails, says anything on stderr,
# or prints a line matching Noise on stdout (stdout is not looked at when
# Noise is empty).
quiet() {
  local noise=$1 status=0
  shift
  "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$scratch/err" ] || { [ -n "$noise" ] && grep -Eq "$noise" "$scratch/out"; }; then
    echo "$* (exit $status):" >&2
    [ -z "$noise" ] || cat "$scratch/out" >&2
    cat "$scratch/err" >&2
    exit 1
  fi
}

case $check in
  stage)
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
    ;;
  desktop)
    entry=$usr/share/applications/$id.desktop
    quiet . desktop-file-validate "$entry"
    # What it names is installed with it.
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$usr/bin/$exec_name" ] || { echo "Exec=$exec_name is not installed in bin" >&2; exit 1; }
    for file in "$usr/share/icons/hicolor/32x32/apps/$icon.png" "$usr/share/icons/hicolor/scalable/apps/$icon.svg"; do
      [ -s "$file" ] || { echo "Icon=$icon: no $file" >&2; exit 1; }
    done
    ;;
  metainfo)
    metainfo=$usr/share/metainfo/$id.metainfo.xml
    quiet '^[EW]:' appstreamcli validate --no-net "$metainfo"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
      { echo "the metadata does not launch $id.desktop" >&2; exit 1; }
    ;;
  manual)
    quiet '' env MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$usr/share/man/man1/parabola.1"
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

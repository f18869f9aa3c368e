#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those still missing.
# Usage: scripts/deps.sh run|test|bench|fuzz|windows|package|web|listen
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libx11-dev libxft-dev libfontconfig-dev libsystemd-dev fonts-dejavu-core
       libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libfreetype-dev zlib1g-dev)
windows=(cmake ninja-build g++ zlib1g-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
# The page: the compiler to WebAssembly, node to run its output, a browser to test it in.
web=(cmake ninja-build emscripten nodejs chromium fonts-dejavu-core g++ zlib1g-dev zip)
case "${1:-run}" in
  run) want=("${build[@]}") ;;
  test) want=("${build[@]}" libgtest-dev libxtst-dev xvfb openbox fluxbox kwin-x11 kwin-style-breeze dbus-daemon
              imagemagick fonts-cabin unicode-data weston sway grim wtype kwin-wayland
              plasma-wayland-protocols xdg-desktop-portal xdg-desktop-portal-gtk gsettings-desktop-schemas libglib2.0-bin
              g++-i686-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu g++-aarch64-linux-gnu
              qemu-user clang valgrind "${windows[@]}" wine wine64
              at-spi2-core libatspi2.0-dev python3
              desktop-file-utils appstream man-db librsvg2-bin "${web[@]}"
              firefox-esr) ;;
  bench) want=("${build[@]}" libbenchmark-dev libxtst-dev libxdamage-dev xvfb fluxbox openbox wine wine64 weston xwayland
               "${web[@]}") ;;
  fuzz) want=("${build[@]}" clang libclang-rt-14-dev) ;;
  windows) want=("${windows[@]}") ;;
  # debhelper builds the .deb from debian/, which dpkg-buildpackage wants
  # build-essential for; lintian checks it.
  package) want=("${build[@]}" build-essential dpkg-dev debhelper binutils lintian zip) ;;
  web) want=("${web[@]}") ;;
  # scripts/listen.sh: a screen reader speaking into a file.
  listen) want=("${build[@]}" xvfb dbus-daemon dbus-bin at-spi2-core orca speech-dispatcher openbox xdotool x11-utils weston) ;;
  *) echo "usage: $0 run|test|bench|fuzz|windows|package|web|listen" >&2; exit 2 ;;
esac

missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt may be running: installing waits for its lock, and so does the
# update, which apt-get would otherwise give up at once.
for try in $(seq 60); do
  if out=$("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q 2>&1); then break; fi
  if [ "$try" -eq 60 ] || ! grep -q "Could not get lock" <<<"$out"; then echo "$out" >&2; exit 1; fi
  echo "waiting for another apt to finish" >&2
  sleep 10
done
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those still missing.
# Usage: scripts/deps.sh run|test|bench
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core)
case "${1:-run}" in
  run) want=("${build[@]}") ;;
  test) want=("${build[@]}" libgtest-dev libxtst-dev xvfb openbox fluxbox kwin-x11 kwin-style-breeze dbus-daemon imagemagick
              g++-aarch64-linux-gnu qemu-user valgrind) ;;
  bench) want=("${build[@]}" libbenchmark-dev libxtst-dev libxdamage-dev xvfb fluxbox openbox) ;;
  *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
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
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

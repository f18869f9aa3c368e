#!/usr/bin/env bash
# Makes the packages in dist/: a Debian package built in Release with the
# distribution's hardening flags, and the Windows zip of the cross-built
# program. Installs what is missing, as ./test.sh does.
#
#   scripts/package.sh           build the packages
#   scripts/package.sh --check   then check the packages: the same zip from a
#                                second Windows build; for the .deb lintian, an
#                                install with apt-get, the installed program's
#                                hardening and its figure on a private Xvfb, and
#                                its removal
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
case "${1:-}" in
  "") ;;
  --check) check=yes ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

scripts/deps.sh package
version=$(sed -n 's/^project(parabola VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
arch=$(dpkg --print-architecture)
maintainer="${DEBFULLNAME:-The parabola developers} <${DEBEMAIL:-parabola-developers@example.org}>"
# The release's date is its last commit's, so the same tree makes the same package.
when=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH=$when

# ---- the Debian package ----------------------------------------------------

build=build-package
# Every hardening flag the distribution has, full RELRO (bindnow) included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build"

# Laid out as dpkg-shlibdeps expects a package's files: debian/<package>/.
tree=$build/deb
root=$tree/debian/parabola
rm -rf "$tree"
DESTDIR=$root cmake --install "$build" --strip >/dev/null
# What the distribution's own packaging strips too: the compiler's notes.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/parabola"
doc=$root/usr/share/doc/parabola
# The copyright file carries the licence.
rm -f "$doc/LICENSE"
gzip -9n "$root"/usr/share/man/man1/parabola.1

{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: parabola"
  echo
  echo "Files: *"
  echo "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)"
  echo "License: Expat"
  # The licence's text after its copyright line, as the format wants it.
  sed -n '/^Copyright/,$p' LICENSE | tail -n +3 | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"

{
  echo "parabola ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $(date -u -R -d "@$when")"
} | gzip -9n >"$doc/changelog.gz"

# Its Depends, from the shared libraries the program links, and a font with
# the caption's Cyrillic letters: fontconfig's other choices may have none.
mkdir -p "$root/DEBIAN"
printf 'Source: parabola\n\nPackage: parabola\nArchitecture: any\n' >"$tree/debian/control"
depends=$(cd "$tree" && dpkg-shlibdeps -O debian/parabola/usr/bin/parabola | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# Loaded at run time, once a screen reader wants the program, so
# dpkg-shlibdeps does not see it; without it the program runs, unheard. The
# same for the Wayland libraries, loaded once Wayland is chosen: without them
# the program runs through XWayland.
recommends="libsystemd0 (>= 241), libwayland-client0 (>= 1.20), libwayland-cursor0, libxkbcommon0"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/parabola"
cat >"$root/DEBIAN/control" <<EOF
Package: parabola
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends, fonts-dejavu-core
Recommends: $recommends
Section: math
Priority: optional
Description: window that plots a fixed parabola, pixel by pixel
 Parabola opens one window with one button. Each press of the button plots
 a fixed figure straight onto the window, one pixel at a time: a red axis
 climbing at 60 degrees and, beside it, the green right half of a parabola.
 .
 The program takes no options and reads and writes no files or settings.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p dist
deb=dist/parabola_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "wrote $deb"

# ---- the Windows zip -------------------------------------------------------

# The program (linked stripped), its licence, and a read-me for Windows users, with
# nothing of the machine or the hour in it: no extra time fields (zip -X), the
# release's time stamp as UTC, fixed modes and order.
# make_zip WINDOWS_BUILD_DIR ZIP
make_zip() {
  local scratch out
  out=$(realpath -m "$2")
  scripts/build-windows.sh "$1" >/dev/null 2>&1 || { echo "the Windows build failed: scripts/build-windows.sh $1" >&2; exit 1; }
  scratch=$(mktemp -d)
  cp "$1/parabola.exe" "$scratch/"
  cp app/README-windows.txt "$scratch/README.txt"
  cp LICENSE "$scratch/LICENSE.txt"
  chmod 0644 "$scratch"/*
  touch -d "@$when" "$scratch"/*
  rm -f "$out"
  (cd "$scratch" && TZ=UTC zip -q -X -D "$out" README.txt LICENSE.txt parabola.exe)
  rm -rf "$scratch"
}

zip=dist/parabola-$version-windows-x86_64.zip
make_zip build-windows "$zip"
echo "wrote $zip"

[ "$check" = yes ] || exit 0

# ---- the check -------------------------------------------------------------

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# The same commit makes the same zip: a second Windows build, in a folder of
# its own, must give the same bytes.
again=$(mktemp -d)
make_zip build-windows-again "$again/again.zip"
if ! cmp -s "$zip" "$again/again.zip"; then
  echo "two Windows builds of one commit made different zips: $zip, $again/again.zip" >&2
  exit 1
fi
rm -rf "$again"
echo "$zip: the same bytes from a second build"

echo "lintian:"
# Errors fail the check; warnings are shown.
lintian --fail-on error --display-info "$deb"

# The driver that presses the installed program's button, from a build of
# the tests of its own.
scripts/deps.sh test
cmake -S . -B build-package-check -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-package-check --target app_press_once >/dev/null

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q "./$deb" >/dev/null
trap '"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 remove -y -q parabola >/dev/null' EXIT
program=/usr/bin/parabola

# Position-independent, full RELRO, and a stack protector in use. Each listing
# is read whole first: grep -q stopping early would end readelf by SIGPIPE.
header=$(readelf -h "$program")
dynamic=$(readelf -d "$program")
segments=$(readelf -l "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -q 'Type:[[:space:]]*DYN' <<<"$header" || { echo "$program is not PIE" >&2; exit 1; }
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || { echo "$program is not marked PIE" >&2; exit 1; }
grep -q GNU_RELRO <<<"$segments" || { echo "$program has no RELRO" >&2; exit 1; }
grep -Eq 'BIND_NOW|FLAGS.*[[:space:]]NOW' <<<"$dynamic" || { echo "$program has partial RELRO only" >&2; exit 1; }
grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$program has no stack protector" >&2; exit 1; }
echo "$program: PIE, full RELRO, stack protector"

build-package-check/app_press_once "$program"

"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 remove -y -q parabola >/dev/null
trap - EXIT
if [ -e "$program" ]; then
  echo "$program is still there after the removal" >&2
  exit 1
fi
echo "installed, checked and removed $deb"

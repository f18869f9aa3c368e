#!/usr/bin/env bash
# Makes the packages in dist/: the Debian source package and the .deb that
# debian/ builds from it with the distribution's hardening flags, the Windows
# zip of the cross-built program, and the web page's zip. Installs what is
# missing, as ./test.sh does.
#
#   scripts/package.sh           build the packages
#   scripts/package.sh --check   then check the packages: the same zips from a
#                                second Windows and web build; the same source
#                                package and .deb again from the source package;
#                                lintian on both;
#                                an install with apt-get, the installed program's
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
# The release's date is its last commit's, so the same tree makes the same package.
when=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH=$when

# ---- the Debian package ----------------------------------------------------

# A release's version is in two places a packager reads: they must agree.
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$changelog_version" != "$version" ]; then
  echo "debian/changelog's last entry is $changelog_version, CMakeLists.txt's project() $version: add an entry" >&2
  exit 1
fi

# The source and binary packages, built by debian/ as a distribution builds
# them, in a folder named as dpkg-source wants: from the tracked files only,
# or from a source package already made.
# build_deb FOLDER [DSC]: leaves the packages in FOLDER.
build_deb() {
  local src=$1/parabola-$version
  rm -rf "$1"
  mkdir -p "$1"
  if [ -n "${2:-}" ]; then
    dpkg-source -x "$2" "$src" >"$1/extract.log" 2>&1 ||
      { cat "$1/extract.log" >&2; echo "dpkg-source could not unpack $2" >&2; exit 1; }
  else
    mkdir -p "$src"
    git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$src"
    # Nothing of the checkout's hour or umask goes into the source package.
    find "$src" -exec touch -h -d "@$when" {} +
    chmod -R u+rwX,go+rX,go-w "$src"
  fi
  # The build uses as many cores as there are, unless told otherwise.
  (cd "$src" && DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)} \
     dpkg-buildpackage -us -uc >../build.log 2>&1) ||
    { tail -n 40 "$1/build.log" >&2; echo "dpkg-buildpackage failed: $1/build.log" >&2; exit 1; }
}

build=build-package
build_deb "$build"
mkdir -p dist
deb=dist/parabola_${version}_${arch}.deb
cp "$build/parabola_${version}_${arch}.deb" "$deb"
cp "$build/parabola_${version}.dsc" "$build/parabola_${version}.tar.xz" dist/
echo "wrote $deb, dist/parabola_${version}.dsc and dist/parabola_${version}.tar.xz"

# ---- the Windows zip -------------------------------------------------------

# The program (linked stripped), its licence, and a read-me for Windows users
# in one folder, made reproducible by the build script itself.
# make_zip WINDOWS_BUILD_DIR ZIP
make_zip() {
  scripts/build-windows.sh "$1" "$2" >/dev/null 2>&1 || { echo "the Windows build failed: scripts/build-windows.sh $1 $2" >&2; exit 1; }
}

zip=dist/parabola-$version-windows-x86_64.zip
make_zip build-windows "$zip"
echo "wrote $zip"

# ---- the web zip -----------------------------------------------------------

# The page's folder and a read-me on serving it, made reproducible by the
# build script itself.
web_zip=dist/parabola-$version-web.zip
scripts/build-web.sh build-web "$web_zip" >/dev/null 2>&1 || { echo "the web build failed: scripts/build-web.sh" >&2; exit 1; }
echo "wrote $web_zip"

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
echo "$zip: the same bytes from a second build"
scripts/build-web.sh build-web-again "$again/web.zip" >/dev/null 2>&1 ||
  { echo "the second web build failed: scripts/build-web.sh build-web-again" >&2; exit 1; }
if ! cmp -s "$web_zip" "$again/web.zip"; then
  echo "two web builds of one commit made different zips: $web_zip, $again/web.zip" >&2
  exit 1
fi
rm -rf "$again"
echo "$web_zip: the same bytes from a second build"

# The source package makes the same source and binary packages again, as a
# distribution would build it, in another folder.
again=build-package-again
build_deb "$again" "$build/parabola_${version}.dsc"
for file in "parabola_${version}_${arch}.deb" "parabola_${version}.dsc" "parabola_${version}.tar.xz"; do
  if ! cmp -s "$build/$file" "$again/$file"; then
    echo "two builds of one commit made different packages: $build/$file, $again/$file" >&2
    exit 1
  fi
done
rm -rf "$again"
echo "$deb and the source package: the same bytes from a second build"

echo "lintian:"
# The source and the binary packages together; errors and warnings fail the
# check, and what lintian only suggests is shown.
lintian --fail-on error,warning --display-info "$build/parabola_${version}_${arch}.changes"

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

#!/usr/bin/env bash
# Makes the Debian package dist/chimebox_<version>_<arch>.deb, installing what it needs (as
# root, or with sudo), and checks it with lintian, desktop-file-validate and appstreamcli.
#
#   package-deb.sh                 a Release build from scratch in build/deb, with Debian's
#                                  hardening flags, then the package
#   package-deb.sh --reuse BUILD [DIR]
#                                  the package, in DIR (dist/ by default), from a build
#                                  already made in BUILD: the test run's own, which saves
#                                  a second build
#
# The program goes to /usr/games and its data to /usr/share/games/chimebox (cmake's
# installed layout); dependencies are what dpkg-shlibdeps finds the binary needs, and
# libcurl4, which the game loads only to send a score, is recommended.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
. scripts/deb-steps.sh

step() { echo "== $* ($(date -u +%T))"; }

build=
dist=dist
if [ "${1:-}" = "--reuse" ]; then
  build=${2:?usage: package-deb.sh [--reuse BUILD [DIR]]}
  dist=${3:-dist}
  [ -f "$build/CMakeCache.txt" ] || { echo "package-deb.sh: no build in $build" >&2; exit 2; }
  grep -qx 'CHIMEBOX_INSTALL_LAYOUT:STRING=installed' "$build/CMakeCache.txt" ||
    { echo "package-deb.sh: $build does not lay out an installed game" >&2; exit 2; }
else
  bash scripts/deps.sh --package
  build=build/deb
  step "Release build from scratch in $build"
  hardened_build "$build" -DCHIMEBOX_INSTALL_LAYOUT=installed
  cmake --build "$build" -j "$JOBS"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$dist/chimebox_${version}_${arch}.deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/chimebox

step "The package's tree"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
exe=$stage/usr/games/chimebox
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$exe"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$exe"

mkdir -p "$stage/DEBIAN"
depends=$(shlib_depends "$work" chimebox "$exe")
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
write_md5sums "$stage" usr
cat >"$stage/DEBIAN/control" <<CONTROL
Package: chimebox
Version: $version
Architecture: $arch
Maintainer: ${CHIMEBOX_MAINTAINER:-The Chimebox developers <chimebox@example.org>}
Installed-Size: $size
Depends: $depends
Recommends: libcurl4
Section: games
Priority: optional
Description: audio puzzle game for blind players
 Chimebox is a puzzle game played entirely by ear, for players who cannot see
 the screen. Nine short sounds lie on a board of three rows and three columns;
 a cursor walked over the board plays the sound under it from the left, the
 centre or the right, according to its column. Rotating rows and columns, the
 player puts every sound back in its home cell before the time runs out.
 .
 Everything is spoken: the introduction, the menu, the scores and the ten best
 scores. The game is played with the keyboard or a game controller, and can
 send a score to an online ranking (with libcurl4 installed).
CONTROL

step "The package"
build_deb "$stage" "$deb" "$depends"

step "Checks: desktop-file-validate, appstreamcli, lintian"
desktop-file-validate "$stage"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml
check_lintian "$deb" error "$work"
step "Done: $deb"

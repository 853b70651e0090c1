#!/usr/bin/env bash
# Makes the Debian package of the score service, dist/chimebox-score-server_<version>_<arch>.deb,
# installing what it needs (as root, or with sudo), and checks it with lintian.
#
#   package-server-deb.sh          a Release build of the server alone, from scratch in
#                                  build/server-deb, with Debian's hardening flags
#   package-server-deb.sh --reuse BUILD [DIR]
#                                  the package, in DIR (dist/ by default), from the server
#                                  of a build already made in BUILD
#
# The package: the server in /usr/sbin, its manual page, a hardened systemd unit, its
# options in /etc/default/chimebox-score-server, and the nginx site as an example.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
name=chimebox-score-server
. scripts/deb-steps.sh

step() { echo "== $* ($(date -u +%T))"; }

build=
dist=dist
if [ "${1:-}" = "--reuse" ]; then
  build=${2:?usage: package-server-deb.sh [--reuse BUILD [DIR]]}
  dist=${3:-dist}
  [ -x "$build/tools/$name" ] || { echo "package-server-deb.sh: no $name in $build" >&2; exit 2; }
else
  bash scripts/deps.sh --package
  build=build/server-deb
  step "Release build of the server from scratch in $build"
  hardened_build "$build" -DCHIMEBOX_DATA=OFF
  cmake --build "$build" -j "$JOBS" --target "$name"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$dist/${name}_${version}_${arch}.deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name
res=res/server
doc=$stage/usr/share/doc/$name

step "The package's tree"
install -d "$stage/usr/sbin" "$stage/lib/systemd/system" "$stage/etc/default" \
  "$stage/usr/share/man/man8" "$doc/examples" "$stage/DEBIAN"
install -m 0755 "$build/tools/$name" "$stage/usr/sbin/$name"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/sbin/$name"
install -m 0644 "$res/$name.service" "$stage/lib/systemd/system/$name.service"
install -m 0644 "$res/$name.default" "$stage/etc/default/$name"
install -m 0644 "$res/nginx-site.conf" "$doc/examples/nginx-site.conf"
install -m 0644 "$res/copyright" "$doc/copyright"
# gzip -n: the same bytes from every build.
sed "s/@PROJECT_VERSION@/$version/" "$res/$name.8.in" | gzip -9n >"$stage/usr/share/man/man8/$name.8.gz"
sed "s/@PROJECT_VERSION@/$version/" "$res/changelog" | gzip -9n >"$doc/changelog.gz"
chmod 0644 "$stage/usr/share/man/man8/$name.8.gz" "$doc/changelog.gz"
for script in postinst prerm postrm; do install -m 0755 "$res/$script" "$stage/DEBIAN/$script"; done
echo "/etc/default/$name" >"$stage/DEBIAN/conffiles"

depends=$(shlib_depends "$work" "$name" "$stage/usr/sbin/$name")
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
write_md5sums "$stage" usr lib
chmod 0644 "$stage/DEBIAN/conffiles"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: $arch
Maintainer: ${CHIMEBOX_MAINTAINER:-The Chimebox developers <chimebox@example.org>}
Installed-Size: $size
Depends: $depends
Suggests: nginx
Section: games
Priority: optional
Description: score server for the Chimebox audio game
 Chimebox is a puzzle game played entirely by ear, for players who cannot see
 the screen. This package holds the server its players send their scores to:
 it stores each score and tells the player their place among the ten best, and
 shows the ten best as a web page.
 .
 It runs as a hardened systemd service on the loopback address, its scores in
 an SQLite file of its own or in a PostgreSQL database. An example nginx site
 puts TLS in front of it; behind that proxy its rate limit counts each
 player's own address.
CONTROL

step "The package"
build_deb "$stage" "$deb" "$depends"

step "Checks: lintian (no error, no warning)"
check_lintian "$deb" error,warning "$work"
step "Done: $deb"

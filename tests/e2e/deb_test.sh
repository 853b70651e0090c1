#!/bin/bash
# The Debian package as a player gets it: made from a build, installed with apt-get from
# the file, its desktop entry and metadata validated, then played by an ordinary user made
# for the test (deb_play.sh, as that user, with a home of its own and no write access to
# /usr); then purged, and the player's best.dat is still there, byte for byte.
#
#   deb_test.sh BUILD WINDOW_PROBE
#
# Installs and removes a package and a user: root only (CI runs as root), and never where
# chimebox is installed already, which it would replace and purge.
set -u
build=$(realpath "$1")
window_probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then echo "SKIP: installing a package needs root"; exit 77; fi
if dpkg-query -W -f='${Status}' chimebox 2>/dev/null | grep -q installed; then
  echo "SKIP: chimebox is installed on this machine; the test would replace and purge it"
  exit 77
fi

work=$(mktemp -d)
user=cbtest$$
installed=0
cleanup() {
  [ "$installed" = 1 ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq chimebox >/dev/null 2>&1
  id "$user" >/dev/null 2>&1 && userdel -r "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $* ($(date -u +%T))"; }

step "The package"
bash "$root/scripts/package-deb.sh" --reuse "$build" "$work/dist" || fail "the package was not made"
deb=$(ls "$work"/dist/chimebox_*.deb)

step "Installed with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not install $deb"; }
installed=1
desktop=/usr/share/applications/org.chimebox.Chimebox.desktop
[ -x /usr/games/chimebox ] || fail "no /usr/games/chimebox"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net /usr/share/metainfo/org.chimebox.Chimebox.metainfo.xml ||
  fail "appstreamcli validate"
installed_best=$(od -An -tx1 /usr/share/games/chimebox/best.dat)

step "Played by an ordinary user"
chmod 0755 "$work"
useradd --create-home --home-dir "$work/home" --shell /bin/bash "$user" || fail "useradd"
mkdir "$work/tools"
cp "$here/x_session.sh" "$here/deb_play.sh" "$window_probe" "$work/tools/"
chmod -R a+rX "$work/tools"
# A login shell, as a desktop session would have it: the user's own PATH finds /usr/games.
su -l "$user" -c "bash $work/tools/deb_play.sh $desktop $work/tools/$(basename "$window_probe")" ||
  fail "the game as played by $user"
player_best=$work/home/.local/share/chimebox/best.dat
kept=$(od -An -tx1 "$player_best")
[ "$(od -An -tx1 /usr/share/games/chimebox/best.dat)" = "$installed_best" ] ||
  fail "the installed best.dat changed"

step "Purged"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq chimebox >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get could not purge chimebox"; }
installed=0
[ ! -e /usr/games/chimebox ] && [ ! -e /usr/share/games/chimebox ] || fail "the purge left the game behind"
[ "$(od -An -tx1 "$player_best" 2>/dev/null)" = "$kept" ] || fail "the purge touched $player_best"
echo "PASS"

#!/usr/bin/env bash
# Sets up, builds and starts Chimebox, as the user who types it, so that the game plays on
# that user's own sound server and keeps that user's settings. Only installing missing
# packages needs root (scripts/as_root.sh asks sudo for that step alone). The build has a
# folder of its own, build/play, which the test command never uses.
#
# Run through sudo from a desktop anyway, it installs what is missing as root, then builds
# and plays as the user who called sudo, in that user's session: root's environment has
# no runtime folder, so no sound server, and whatever it built would belong to root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/play

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  owner=$(stat -c %U .)
  if [ "$owner" != "$SUDO_USER" ]; then
    echo "play.sh: this clone belongs to $owner, not to $SUDO_USER: run 'bash scripts/play.sh' as its owner, without sudo" >&2
    exit 1
  fi
  bash scripts/deps.sh --play
  uid=$(id -u "$SUDO_USER")
  session=(HOME="$(getent passwd "$SUDO_USER" | cut -d: -f6)" USER="$SUDO_USER" LOGNAME="$SUDO_USER"
           PATH=/usr/local/bin:/usr/bin:/bin:/usr/games)
  # The user's session: the runtime folder holds the sound server's and D-Bus's sockets.
  runtime=/run/user/$uid
  if [ -d "$runtime" ] && [ "$(stat -c %u "$runtime")" = "$uid" ]; then
    session+=(XDG_RUNTIME_DIR="$runtime")
    [ -S "$runtime/bus" ] && session+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
  fi
  for name in DISPLAY XAUTHORITY WAYLAND_DISPLAY LANG LANGUAGE LC_ALL TERM; do
    [ -n "${!name:-}" ] && session+=("$name=${!name}")
  done
  echo "play.sh: the packages are in place; building and playing as $SUDO_USER (no sudo needed for that: 'bash scripts/play.sh')"
  exec runuser -u "$SUDO_USER" -- env -i "${session[@]}" bash scripts/play.sh
fi

# A build folder left by root (a run through sudo before this script dropped to the user)
# cannot be built in.
. scripts/as_root.sh
own_files build
[ "$(id -u)" -eq 0 ] || [ -n "${XDG_RUNTIME_DIR:-}" ] ||
  echo "play.sh: XDG_RUNTIME_DIR is not set, so the game may not find your sound server: run this from your desktop session"

bash scripts/deps.sh --play
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCHIMEBOX_BENCH=OFF >/dev/null
cmake --build "$build" --target chimebox
exec "$build/game/chimebox"

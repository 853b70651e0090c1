#!/usr/bin/env bash
# What the Windows cross-build needs on the Debian build machine, from Debian only: the
# mingw-w64 compilers (the posix thread variant: std::mutex and std::thread need it), Wine
# to run the tests and the game, zip for the package, and SDL2's own Debian source package,
# cross-built by scripts/windows-sdl2.sh.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 wine wine64 zip dpkg-dev googletest
  # The installer (makensis), and the program's resources read in the installer's test.
  nsis icoutils
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
updated=0
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# Source packages, for SDL2's (scripts/deb-src.sh); a fresh list of them when nothing was
# installed above.
bash "$(dirname "$0")/deb-src.sh"
[ "$updated" -eq 1 ] || $SUDO apt-get update -qq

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

. "$(dirname "$0")/as_root.sh"
install_packages "What builds and tests the game for Windows" "${PACKAGES[@]}"

# Source packages, for SDL2's (scripts/deb-src.sh).
bash "$(dirname "$0")/deb-src.sh"

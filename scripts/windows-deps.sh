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

# Source packages: a deb-src twin of each of the machine's own deb entries, so the sources
# come from the same archive and suites as its binaries.
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  tmp=$(mktemp -d)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas with the deb type, made deb-src only.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:([^\n]*[ \t])?deb([ \t][^\n]*)?(\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$f" >>"$tmp/chimebox-deb-src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$tmp/chimebox-deb-src.list"
  done
  for f in "$tmp"/*; do
    [ -s "$f" ] && $SUDO install -m 644 "$f" /etc/apt/sources.list.d/
  done
  rm -rf "$tmp"
  updated=0
fi
[ "$updated" -eq 1 ] || $SUDO apt-get update -qq

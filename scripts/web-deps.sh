#!/usr/bin/env bash
# What the browser build needs on the Debian build machine, from Debian only: emscripten
# (with its prebuilt, frozen library cache: nothing is fetched at build time), zip for the
# package, and the source package of libsdl2, built for the browser by scripts/web-libs.sh.
# The deb-src entries are set up by scripts/windows-deps.sh, which this runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/windows-deps.sh

PACKAGES=(emscripten binaryen zip dpkg-dev)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 \
    "${missing[@]}" >/dev/null
fi

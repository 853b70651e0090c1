#!/usr/bin/env bash
# What the browser build needs on the Debian build machine, from Debian only: emscripten
# (with its prebuilt, frozen library cache: nothing is fetched at build time) and binaryen,
# zip for the package, and the source package of libsdl2 (scripts/deb-src.sh), built for
# the browser by scripts/web-libs.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
bash scripts/deb-src.sh
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=600 emscripten binaryen zip dpkg-dev >/dev/null

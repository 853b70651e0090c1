#!/usr/bin/env bash
# What the browser build needs on the Debian build machine, from Debian only: emscripten
# (with its prebuilt, frozen library cache: nothing is fetched at build time) and binaryen,
# zip for the package, and the source package of libsdl2 (scripts/deb-src.sh), built for
# the browser by scripts/web-libs.sh. Root for installing alone (scripts/as_root.sh).
set -euo pipefail
. "$(dirname "$0")/as_root.sh"
install_packages "What builds the game for the browser" emscripten binaryen zip dpkg-dev
bash "$(dirname "$0")/deb-src.sh"

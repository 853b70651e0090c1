#!/usr/bin/env bash
# What the browser build needs on the Debian build machine, from Debian only: emscripten
# (with its prebuilt, frozen library cache: nothing is fetched at build time) and binaryen,
# zip for the package, and the source package of libsdl2 (scripts/deb-src.sh), built for
# the browser by scripts/web-libs.sh; and the screen reader Orca, with speech-dispatcher's
# espeak-ng voice and the accessibility bus, which tests/web/screen_reader_test.sh runs on
# the play page. Root for installing alone (scripts/as_root.sh).
set -euo pipefail
. "$(dirname "$0")/as_root.sh"
install_packages "What builds the game for the browser" emscripten binaryen zip dpkg-dev
install_packages "The screen reader the play page is tested with" orca speech-dispatcher-espeak-ng \
  at-spi2-core dbus-daemon
bash "$(dirname "$0")/deb-src.sh"

#!/usr/bin/env bash
# The browser build's part of scripts/test.sh, after the native build (build/release,
# whose data and score server it uses): SDL2 for the browser from Debian's sources (kept
# between runs in build/sdl2-web), the package (scripts/package.sh web), and the page
# played in Debian's chromium from the score server (tests/web/play_page_browser_test.sh),
# then with the screen reader Orca running (tests/web/screen_reader_test.sh). Prints the
# time of each step.
set -euo pipefail
cd "$(dirname "$0")/.."
timed() { local start=$SECONDS; "$@"; echo "   ($1 ${2:-}: $((SECONDS - start)) s)"; }
timed bash scripts/package.sh web
web=$(ls -d dist/chimebox-*-web | head -n 1)
timed bash tests/web/play_page_browser_test.sh build/release/tools/chimebox-score-server "$web" \
  build/release/tests/web/play_page
timed bash tests/web/screen_reader_test.sh build/release/tools/chimebox-score-server "$web" \
  build/release/tests/web/play_page

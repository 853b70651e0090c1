#!/bin/bash
# The ranking page in Debian's chromium, driven by playwright-core and checked with
# axe-core, both installed from the npm registry into the build folder (once).
#
#   ranking_page_browser_test.sh SCORE_SERVER WORK_DIR
set -u
score_server=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$here/browser_tools.sh"
install_browser_tools "$work" || exit 1
cp "$here/ranking_page/check.mjs" "$work/"

start_score_server "$score_server" || exit 1

node "$work/check.mjs" "$port" "$work/ranking_page.png"

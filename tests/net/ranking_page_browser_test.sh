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

session=$(mktemp -d /tmp/chimebox-ranking.XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  rm -rf "$session"
}
trap cleanup EXIT

start_score_server "$score_server" "$session" || exit 1

node "$work/check.mjs" "$port" "$work/ranking_page.png"

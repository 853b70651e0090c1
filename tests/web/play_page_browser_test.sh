#!/bin/bash
# The browser build played in Debian's chromium, served by the score server: the page
# (loaded, focused, accessible), the start key and the introduction heard, a level won with
# keys and its score spoken, the player's files kept across a reload, a score sent from the
# page's form details, and the game's keys kept from the browser.
#
#   play_page_browser_test.sh SCORE_SERVER WEB_FOLDER WORK_DIR
set -u
score_server=$1
web=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$here/../net/browser_tools.sh"
install_browser_tools "$work" || exit 1
cp "$here/play_page/check.mjs" "$work/play_check.mjs"
cp "$here/page_audio_tap.mjs" "$work/"
command -v sqlite3 >/dev/null || fail "sqlite3 is not installed (scripts/deps.sh)"

start_score_server "$score_server" --web "$web" || exit 1

node "$work/play_check.mjs" "$port" "$session/scores.db" "$work/play_page.png"

#!/bin/bash
# The browser build's start-up in Debian's chromium, throttled (bench/web_startup.mjs),
# served by the native build's score server.
#
#   bench/web_startup.sh NATIVE_BUILD_DIR WEB_FOLDER [RUNS]
set -u
build=$1
web=$2
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$here/../tests/net/browser_tools.sh"
work=$build/bench/web
install_browser_tools "$work" || exit 1
cp "$here/web_startup.mjs" "$work/"

start_score_server "$build/tools/chimebox-score-server" --web "$web" || exit 1
node "$work/web_startup.mjs" "$port" "$runs"

# Sourced by the browser tests and benchmarks: Debian's node and chromium checked, and playwright-core and
# axe-core installed from the npm registry into WORK (once, again when package.json changes).
#   install_browser_tools WORK
install_browser_tools() {
  local work=$1 here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  command -v node >/dev/null || { echo "FAIL: node is not installed (scripts/deps.sh)" >&2; return 1; }
  [ -x /usr/bin/chromium ] || { echo "FAIL: chromium is not installed (scripts/deps.sh)" >&2; return 1; }
  mkdir -p "$work"
  cp "$here/ranking_page/package.json" "$work/"
  if ! cmp -s "$work/package.json" "$work/node_modules/.installed-from" 2>/dev/null; then
    (cd "$work" && npm install --no-audit --no-fund --loglevel=error >npm.log 2>&1) ||
      { echo "FAIL: npm install: $(tail -n 5 "$work/npm.log")" >&2; return 1; }
    cp "$work/package.json" "$work/node_modules/.installed-from"
  fi
}

# Starts the score server on a free port, with its database in a temporary folder of its
# own ($session) and any further options; sets server_pid and port, and stops the server
# and removes the folder when the calling script exits.
#   start_score_server SCORE_SERVER [OPTION...]
source "$(dirname "${BASH_SOURCE[0]}")/score_server_process.sh"
start_score_server() {
  local server=$1
  shift
  session=$(mktemp -d /tmp/chimebox-browser.XXXXXX)
  trap stop_score_server EXIT
  start_score_server_process "$session/server.out" \
    "$server" --listen 127.0.0.1:0 --db "$session/scores.db" --max-per-minute 0 "$@" || return 1
  port=$server_port
}

stop_score_server() {
  stop_score_server_process
  [ -n "${session:-}" ] && rm -rf "$session"
}

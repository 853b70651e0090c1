# Sourced by the browser tests: Debian's node and chromium checked, and playwright-core and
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

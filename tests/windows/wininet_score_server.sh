#!/usr/bin/env bash
# The WinINet client under Wine against the reference score server on this machine's
# loopback interface; afterwards the stored row is checked byte for byte.
#   wininet_score_server.sh SCORE_SERVER WINE TEST_EXE
set -euo pipefail
server_bin=$1 wine=$2 test_exe=$3
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" --listen 127.0.0.1:0 --db "$work/scores.db" >"$work/server.out" 2>&1 &
server_pid=$!
address=
for _ in $(seq 100); do
  address=$(head -n 1 "$work/server.out" | grep -o '127\.0\.0\.1:[0-9]*' || true)
  [ -n "$address" ] && break
  sleep 0.05
done
[ -n "$address" ] || { echo "score server did not start"; cat "$work/server.out"; exit 1; }

CHIMEBOX_TEST_SCORE_SERVER=$address "$wine" "$test_exe" \
  --gtest_filter='WinInetWithScoreServer.*' </dev/null 2>&1 | tee "$work/test.out"
grep -q '^\[  PASSED  \] 1 test' "$work/test.out" || { echo "the request test did not pass"; exit 1; }
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=

stored=$(sqlite3 "$work/scores.db" "SELECT count(*) FROM scores WHERE
  first_name = 'Ann Marie' AND last_name = 'Lee' || char(13) AND
  addr = '1 Rue ' || char(233) || 't' || char(233) AND country = '<UK>' AND score = 1234")
total=$(sqlite3 "$work/scores.db" "SELECT count(*) FROM scores")
if [ "$stored" != 1 ] || [ "$total" != 1 ]; then
  echo "stored rows:"
  sqlite3 "$work/scores.db" "SELECT hex(first_name), hex(last_name), hex(addr), country, score FROM scores"
  exit 1
fi
echo "the stored row matches, byte for byte"

#!/bin/bash
# The score server under load: wrk (CONNECTIONS players at once, 256 by default) sends
# submissions, each under a new name, then place queries, for DURATION seconds each (10),
# to the server on SQLite and on PostgreSQL (a throw-away cluster of the script's own),
# and the same load to the server's HTTP layer answering a fixed reply without any
# database: the ceiling of HTTP on this machine. Prints acknowledged submissions and place
# queries a second with the ratio to that ceiling, p50 and p99 latency, wrk's time-outs
# (no answer within 2 s) and other errors, and the machine it ran on.
#
#   bench/score_server_load.sh BUILD_DIR [SERVER]
#
# SERVER (default BUILD_DIR/tools/chimebox-score-server) may be another build, such as an
# older one, measured the same way on the back ends it takes.
set -u
build=$1
server=${2:-$build/tools/chimebox-score-server}
here=$(cd "$(dirname "$0")" && pwd)
DURATION=${DURATION:-10}
CONNECTIONS=${CONNECTIONS:-256}
WRK_THREADS=${WRK_THREADS:-2}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v wrk >/dev/null || fail "wrk is not installed (scripts/deps.sh)"
[ -x "$server" ] || fail "no $server"
[ -x "$build/bench/fixed_reply_server" ] || fail "no $build/bench/fixed_reply_server"

# The whole run goes on beside a PostgreSQL cluster of its own.
if [ -z "${CHIMEBOX_TEST_PG_HOST:-}" ]; then
  exec "$here/../tests/net/with_postgres.sh" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/chimebox-load.XXXXXX)
pid=
stop_server() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  pid=
}
trap 'stop_server; rm -rf "$work"' EXIT

# start_server COMMAND...: runs it, sets pid and port from its first line.
start_server() {
  "$@" >"$work/server.out" 2>"$work/server.err" &
  pid=$!
  port=
  for _ in $(seq 200); do
    port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
    [ -n "$port" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "the server did not start: $(cat "$work/server.err")"
}

# load SCRIPT TAG: wrk against the running server; sets rate, p50, p99, timeouts, errors.
load() {
  wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "${DURATION}s" --latency -s "$here/score_server/$1" \
    "http://127.0.0.1:$port/" -- "$2" >"$work/wrk.out" 2>&1
  rate=$(awk '/^Requests\/sec:/ {printf "%d", $2}' "$work/wrk.out")
  p50=$(awk '$1 == "50%" {print $2}' "$work/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
  timeouts=$(sed -n 's/.*timeout \([0-9]*\).*/\1/p' "$work/wrk.out")
  local socket non2xx
  socket=$(sed -n 's/.*Socket errors: connect \([0-9]*\), read \([0-9]*\), write \([0-9]*\).*/\1 \2 \3/p' "$work/wrk.out" |
           awk '{print $1 + $2 + $3}')
  non2xx=$(sed -n 's/.*Non-2xx or 3xx responses: \([0-9]*\).*/\1/p' "$work/wrk.out")
  timeouts=${timeouts:-0}
  errors=$(( ${socket:-0} + ${non2xx:-0} ))
  [ -n "$rate" ] || fail "wrk: $(cat "$work/wrk.out")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

row() {  # row NAME: both loads against the running server, one line of the table
  load submit.lua "$1$RANDOM"
  local s_rate=$rate s_p50=$p50 s_p99=$p99 s_to=$timeouts s_err=$errors
  load place.lua x
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$1" \
    "$s_rate" "$(ratio "$s_rate" "$ceiling_submit")" "$s_p50" "$s_p99" "$s_to" "$s_err" \
    "$rate" "$(ratio "$rate" "$ceiling_place")" "$p50" "$p99" "$timeouts" "$errors"
  last_submit=$s_rate
}

echo "Machine: $(nproc) processors, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), Linux $(uname -r)," \
  "$(wrk --version 2>&1 | head -n 1 | cut -d' ' -f1-2); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Load: $CONNECTIONS connections, $WRK_THREADS wrk threads, ${DURATION} s a run; server: $server"
echo
echo "| server | submissions/s | x ceiling | p50 | p99 | time-outs | errors | places/s | x ceiling | p50 | p99 | time-outs | errors |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"

start_server "$build/bench/fixed_reply_server"
ceiling_submit=1 ceiling_place=1
load submit.lua ceiling
ceiling_submit=$rate
load place.lua x
ceiling_place=$rate
stop_server
printf '| fixed reply (ceiling) | %s | 1.00 | | | | | %s | 1.00 | | | | |\n' "$ceiling_submit" "$ceiling_place"

help=$("$server" --help 2>&1)
limit=()
grep -q -- --max-per-minute <<<"$help" && limit=(--max-per-minute 0)

start_server "$server" --listen 127.0.0.1:0 --db "$work/scores.db" "${limit[@]}"
row SQLite
stop_server
sqlite_rows=$(sqlite3 "$work/scores.db" "SELECT COUNT(*) FROM scores" 2>/dev/null)

if grep -q postgresql <<<"$help"; then
  url="postgresql://chimebox@/postgres?host=$CHIMEBOX_TEST_PG_HOST&port=$CHIMEBOX_TEST_PG_PORT"
  start_server "$server" --listen 127.0.0.1:0 --db "$url" "${limit[@]}"
  row PostgreSQL
  stop_server
fi
echo
echo "Rows stored by the SQLite run: $sqlite_rows; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

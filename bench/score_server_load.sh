#!/bin/bash
# The score server under load: wrk (CONNECTIONS players at once, 256 by default) sends
# submissions, each under a new name, then place queries, for DURATION seconds each (10),
# to the server on SQLite and on PostgreSQL (a throw-away cluster of the script's own),
# to the server on SQLite behind nginx with the shipped site file over TLS (keep-alive, a
# certificate from a throw-away authority), and the same load to the server's HTTP layer
# answering a fixed reply without any database: the ceiling of HTTP on this machine.
# Prints acknowledged submissions and place queries a second with the ratio to that
# ceiling, p50 and p99 latency, wrk's time-outs (no answer within 2 s) and other errors,
# the rate through nginx against the direct SQLite rate, and the machine it ran on.
# For the submissions, also the processor time each one cost the score server (its own
# process: PostgreSQL's are not counted), nginx (every worker) and wrk itself: on a machine
# where all three share the processors, what the proxy and the load generator's own TLS
# take is taken from the server. Then, since at saturation every latency is mostly queue,
# the latency of submissions through nginx and direct at a steady half of the direct rate
# (wrk's delay: each connection pauses between an answer and its next request).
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

# The whole run goes on beside a PostgreSQL cluster of its own.
if [ -z "${CHIMEBOX_TEST_PG_HOST:-}" ]; then
  exec "$here/../tests/net/with_postgres.sh" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/chimebox-load.XXXXXX)
. "$here/score_server/common.sh"
. "$here/../tests/net/tls_front.sh"
trap 'stop_nginx_fronts; stop_server; rm -rf "$work"' EXIT
command -v wrk >/dev/null || fail "wrk is not installed (scripts/deps.sh)"
[ -x "$server" ] || fail "no $server"
[ -x "$build/bench/fixed_reply_server" ] || fail "no $build/bench/fixed_reply_server"

# The processes of the nginx fronts running now, workers included.
front_pids() {
  local master
  for master in "${nginx_pids[@]}"; do echo "$master"; pgrep -P "$master"; done
}

# Processor time a submission, in microseconds: "server / nginx / wrk" over the last load.
per_request_us() {
  awk -v n="$requests" -v s="$1" -v x="$2" -v w="$wrk_cpu_ms" \
    'BEGIN { if (n > 0) printf "%.0f / %s / %.0f", s * 1000 / n, x == "" ? "-" : sprintf("%.0f", x * 1000 / n), w * 1000 / n }'
}

row() {  # row NAME: both loads against the running server, one line of the table
  local server0 front0 front=
  server0=$(cpu_ms "$server_pid")
  [ "${#nginx_pids[@]}" -gt 0 ] && front0=$(cpu_ms $(front_pids))
  load submit.lua "$CONNECTIONS" "$DURATION" "$(tr -dc A-Za-z <<<"$1")$RANDOM"
  [ "${#nginx_pids[@]}" -gt 0 ] && front=$(( $(cpu_ms $(front_pids)) - front0 ))
  local s_cpu
  s_cpu=$(per_request_us $(( $(cpu_ms "$server_pid") - server0 )) "$front")
  last_submit_rate=$rate
  local s_rate=$rate s_p50=$p50 s_p99=$p99 s_to=$timeouts s_err=$errors
  load place.lua "$CONNECTIONS" "$DURATION"
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$1" \
    "$s_rate" "$(ratio "$s_rate" "$ceiling_submit")" "$s_p50" "$s_p99" "$s_to" "$s_err" "$s_cpu" \
    "$rate" "$(ratio "$rate" "$ceiling_place")" "$p50" "$p99" "$timeouts" "$errors"
}

machine
echo "Load: $CONNECTIONS connections, $WRK_THREADS wrk threads, ${DURATION} s a run; server: $server"
echo
echo "| server | submissions/s | x ceiling | p50 | p99 | time-outs | errors | µs CPU a submission: server / nginx / wrk | places/s | x ceiling | p50 | p99 | time-outs | errors |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"

start_server "$build/bench/fixed_reply_server"
load submit.lua "$CONNECTIONS" "$DURATION" ceiling
ceiling_submit=$rate
load place.lua "$CONNECTIONS" "$DURATION"
ceiling_place=$rate
stop_server
printf '| fixed reply (ceiling) | %s | 1.00 | | | | | | %s | 1.00 | | | | |\n' "$ceiling_submit" "$ceiling_place"

help=$("$server" --help 2>&1)
limit=()
grep -q -- --max-per-minute <<<"$help" && limit=(--max-per-minute 0)

start_server "$server" --listen 127.0.0.1:0 --db "$work/scores.db" "${limit[@]}"
row SQLite
direct_submit_rate=$last_submit_rate
sqlite_log=$(stat -c %s "$work/scores.db-wal" 2>/dev/null || echo 0)  # closing removes it
stop_server
sqlite_rows=$(sqlite3 "$work/scores.db" "SELECT COUNT(*) FROM scores" 2>/dev/null)

if grep -q postgresql <<<"$help"; then
  url="postgresql://chimebox@/postgres?host=$CHIMEBOX_TEST_PG_HOST&port=$CHIMEBOX_TEST_PG_PORT"
  start_server "$server" --listen 127.0.0.1:0 --db "$url" "${limit[@]}"
  row PostgreSQL
  stop_server
fi

tls_note=
if grep -q -- --trusted-proxy <<<"$help" && command -v nginx >/dev/null; then
  pki=$work/pki
  mkdir -p "$pki"
  make_test_ca "$pki" && make_cert "$pki" server "DNS:localhost,IP:127.0.0.1" ||
    fail "the certificates: $(cat "$pki/openssl.log")"
  start_server "$server" --listen 127.0.0.1:0 --db "$work/scores-tls.db" "${limit[@]}" \
    --trusted-proxy 127.0.0.1
  front=$(free_port)
  start_nginx_front "$work/nginx" "$here/../res/server/nginx-site.conf" "$front" \
    "$pki/server.crt" "$pki/server.key" "$port" "$(nproc)" || fail "nginx did not start"
  load_url=https://localhost:$front/
  row "SQLite through nginx, TLS"
  tls_submit_rate=$last_submit_rate
  # The same server at a steady half of the direct rate, each connection pausing between
  # answer and next request: through nginx, then straight to the server.
  pace=$(awk -v c="$CONNECTIONS" -v r="$direct_submit_rate" 'BEGIN { printf "%d", c * 1000 / (r / 2) }')
  paced=()
  load submit_paced.lua "$CONNECTIONS" "$DURATION" paced$RANDOM "$pace"
  paced+=("| through nginx, TLS | $rate | $p50 | $p99 | $timeouts | $errors |")
  load_url=
  load submit_paced.lua "$CONNECTIONS" "$DURATION" paced$RANDOM "$pace"
  paced+=("| direct | $rate | $p50 | $p99 | $timeouts | $errors |")
  stop_nginx_fronts
  stop_server
  # The floor: the same steady load answered at once, with no database and no proxy. What
  # it waits is the machine's own scheduling.
  start_server "$build/bench/fixed_reply_server"
  load submit_paced.lua "$CONNECTIONS" "$DURATION" paced "$pace"
  paced+=("| fixed reply (the floor) | $rate | $p50 | $p99 | $timeouts | $errors |")
  stop_server
  tls_note="Through nginx with TLS: $(ratio "$tls_submit_rate" "$direct_submit_rate") of the direct SQLite submission rate. "
  echo
  echo "A steady load of at most half the direct SQLite submission rate: each of the $CONNECTIONS connections waits $pace ms after an answer before it sends again."
  echo
  echo "| steady load | submissions/s | p50 | p99 | time-outs | errors |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${paced[@]}"
fi
echo
echo "${tls_note}Rows stored by the SQLite run: $sqlite_rows, its log $((sqlite_log / 1048576)) MiB (kept to 64); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

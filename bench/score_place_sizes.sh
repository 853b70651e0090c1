#!/bin/bash
# The place query against the number of stored scores: for each size (10, 10^6 and 10^7
# rows by default) a database is filled, the server started on it (the time until it
# listens includes building the counts from the rows), and wrk sends place queries for
# DURATION seconds (5) over CONNECTIONS connections (64); BACKENDS picks among "sqlite
# postgresql" (both by default). The baseline is the same query
# on the 10-row database in the same run: a ratio near 1 at every size is a place that
# does not grow with the rows. Both back ends; PostgreSQL in a throw-away cluster.
#
#   bench/score_place_sizes.sh BUILD_DIR [OLD_SERVER] [SIZES...]
#
# OLD_SERVER, another build of the server taking SQLite files (an older one), is measured
# on the same files; for PostgreSQL, pgbench runs the counting query such a server would
# (SELECT COUNT(*) ... WHERE score > s) on the same tables for comparison.
set -u
build=$1
old=${2:-}
shift $(( $# < 2 ? $# : 2 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 1000000 10000000)
here=$(cd "$(dirname "$0")" && pwd)
server=$build/tools/chimebox-score-server
DURATION=${DURATION:-5}
CONNECTIONS=${CONNECTIONS:-64}
BACKENDS=${BACKENDS:-sqlite postgresql}

if [ -z "${CHIMEBOX_TEST_PG_HOST:-}" ]; then
  exec "$here/../tests/net/with_postgres.sh" bash "$0" "$build" "$old" "${sizes[@]}"
fi
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
psql_run() { "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$CHIMEBOX_TEST_PG_HOST" -p "$CHIMEBOX_TEST_PG_PORT" -U chimebox -d postgres "$@"; }

work=$(mktemp -d /tmp/chimebox-sizes.XXXXXX)
. "$here/score_server/common.sh"
trap 'stop_server; rm -rf "$work"' EXIT
command -v wrk >/dev/null || fail "wrk is not installed (scripts/deps.sh)"
[ -x "$server" ] || fail "no $server"
places() { load place.lua "$CONNECTIONS" "$DURATION"; }

machine
echo "Place queries: $CONNECTIONS connections, ${DURATION} s a size"
echo
echo "| back end | rows | start-up ms | places/s | x 10 rows | p50 | p99 | time-outs | old: places/s | old: p99 | old: time-outs |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"

# SQLite: the schema made by the server, rows added in one transaction, then measured.
base_sqlite=
for n in "${sizes[@]}"; do
  [[ " $BACKENDS " == *" sqlite "* ]] || break
  db=$work/scores_$n.db
  start_server "$server" --listen 127.0.0.1:0 --db "$db"
  stop_server
  sqlite3 "$db" "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $n)
    INSERT INTO scores (first_name, last_name, addr, country, score, received)
    SELECT 'p' || x, 'L', 'A', 'C', (x * 7919) % 18001, 0 FROM n;" || fail "cannot fill $db"
  start_server "$server" --listen 127.0.0.1:0 --db "$db"
  places
  stop_server
  [ -n "$base_sqlite" ] || base_sqlite=$rate
  line="| SQLite | $n | $startup_ms | $rate | $(ratio "$rate" "$base_sqlite") | $p50 | $p99 | $timeouts"
  if [ -n "$old" ]; then
    start_server "$old" --listen 127.0.0.1:0 --db "$db"
    places
    stop_server
    line="$line | $rate | $p99 | $timeouts |"
  else
    line="$line | | | |"
  fi
  echo "$line"
  rm -f "$db" "$db-wal" "$db-shm" "$db.lock"
done

# PostgreSQL: rows added with the count tables dropped, so that the server's start-up
# builds them from the rows as it does for a database older than they are.
url="postgresql://chimebox@/postgres?host=$CHIMEBOX_TEST_PG_HOST&port=$CHIMEBOX_TEST_PG_PORT"
cat >"$work/count_star.sql" <<'SQL'
\set s random(0, 18000)
SELECT COUNT(*) FROM scores WHERE score > :s;
SQL
base_pg=
for n in "${sizes[@]}"; do
  [[ " $BACKENDS " == *" postgresql "* ]] || break
  psql_run -c "DROP TABLE IF EXISTS scores, score_counts, score_bucket_counts" 2>/dev/null
  start_server "$server" --listen 127.0.0.1:0 --db "$url"
  stop_server
  psql_run -c "INSERT INTO scores (first_name, last_name, addr, country, score, received)
      SELECT convert_to('p' || x, 'UTF8'), 'L', 'A', 'C', (x::bigint * 7919) % 18001, 0
      FROM generate_series(1, $n) AS x" \
    -c "DROP TABLE score_counts, score_bucket_counts" -c "VACUUM ANALYZE scores" ||
    fail "cannot fill the PostgreSQL table"
  start_server "$server" --listen 127.0.0.1:0 --db "$url"
  places
  stop_server
  [ -n "$base_pg" ] || base_pg=$rate
  old_rate=$("$pgbin/pgbench" -n -h "$CHIMEBOX_TEST_PG_HOST" -p "$CHIMEBOX_TEST_PG_PORT" -U chimebox \
    -c 4 -j 2 -T "$DURATION" -f "$work/count_star.sql" postgres 2>/dev/null |
    sed -n 's/^tps = \([0-9]*\).*/\1/p')
  echo "| PostgreSQL | $n | $startup_ms | $rate | $(ratio "$rate" "$base_pg") | $p50 | $p99 | $timeouts | ${old_rate:-?} (COUNT(*), pgbench, 4 clients) | | |"
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/bin/bash
# Runs a command beside a throw-away PostgreSQL cluster of its own, made in a temporary
# folder and removed with it when the command ends, however it ends:
#
#   with_postgres.sh COMMAND [ARGS...]
#
# The cluster listens on a Unix socket only, in that folder, so it can neither clash with
# nor be reached from anything else. The command finds it through CHIMEBOX_TEST_PG_HOST
# (the socket's folder) and CHIMEBOX_TEST_PG_PORT; the superuser is "chimebox", no
# password. PostgreSQL refuses to run as root: as root it runs as the user postgres.
set -u
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "with_postgres.sh: PostgreSQL is not installed (scripts/deps.sh)" >&2; exit 1; }

dir=$(mktemp -d /tmp/chimebox-pg.XXXXXX)
as_owner=()
if [ "$(id -u)" = 0 ]; then
  chown postgres:postgres "$dir"
  as_owner=(setpriv --reuid=postgres --regid=postgres --init-groups --)
fi
port=5432  # names the socket file in the private folder; no TCP port is taken
pid=
stop_cluster() {
  # The server is this script's own child, so a test runner that kills the process tree
  # on a time-out takes it down too; otherwise a fast shutdown, then the folder goes.
  if [ -n "$pid" ]; then
    kill -INT "$pid" 2>/dev/null
    # The server removes its pid file as it ends (an ended child still answers kill -0).
    for _ in $(seq 100); do [ -e "$dir/data/postmaster.pid" ] || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap stop_cluster EXIT
trap 'exit 143' TERM INT

if ! "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U chimebox --auth=trust -E UTF8 \
     --no-sync >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  exit 1
fi
"${as_owner[@]}" "$bindir/postgres" -D "$dir/data" -k "$dir" -p "$port" \
  -c listen_addresses='' -c max_connections=200 >"$dir/server.log" 2>&1 &
pid=$!
ready=0
for _ in $(seq 150); do
  if "$bindir/pg_isready" -q -h "$dir" -p "$port"; then ready=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$ready" != 1 ]; then
  echo "with_postgres.sh: the cluster did not start" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

export CHIMEBOX_TEST_PG_HOST=$dir CHIMEBOX_TEST_PG_PORT=$port
"$@"

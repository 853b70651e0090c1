# shellcheck shell=bash
# Sourced by every test and benchmark that runs a score server as a process of its own.
# The server prints "listening on ADDR:PORT" as its first line once it takes connections;
# until then a client would be refused, so nothing is sent before that line.
#
#   start_score_server_process OUT COMMAND...
#       runs COMMAND in the background, its output (both streams) in the file OUT, and waits
#       for that line: sets server_pid and server_port; 1, with what the server said, when it
#       ended first or did not listen within score_server_start_limit seconds (30)
#   stop_score_server_process [SIGNAL]
#       stops server_pid (TERM by default) and waits for it; nothing when none runs

start_score_server_process() {
  local out=$1 limit=${score_server_start_limit:-30} waited=0
  shift
  "$@" >"$out" 2>&1 &
  server_pid=$!
  server_port=
  while :; do
    server_port=$(sed -n '1s/^listening on .*:\([0-9][0-9]*\)$/\1/p' "$out" 2>/dev/null)
    [ -n "$server_port" ] && return 0
    if ! kill -0 "$server_pid" 2>/dev/null || [ "$waited" -ge $((limit * 100)) ]; then
      echo "FAIL: the score server did not start: $(cat "$out" 2>/dev/null)" >&2
      stop_score_server_process KILL
      return 1
    fi
    sleep 0.01
    waited=$((waited + 1))
  done
}

stop_score_server_process() {
  if [ -n "${server_pid:-}" ]; then
    kill -"${1:-TERM}" "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  server_pid=
}

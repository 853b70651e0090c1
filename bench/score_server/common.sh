# What the score server's benchmarks share; sourced after setting `here` (bench/) and
# `work` (a temporary folder the caller removes).

fail() { echo "FAIL: $*" >&2; exit 1; }

. "$here/../tests/net/score_server_process.sh"
# A server opening a database of millions of rows may take minutes.
score_server_start_limit=600
stop_server() { stop_score_server_process; }

# start_server COMMAND...: runs it; sets port and startup_ms, the time until it listens.
start_server() {
  local t0
  t0=$(date +%s%3N)
  start_score_server_process "$work/server.out" "$@" || exit 1
  port=$server_port
  startup_ms=$(( $(date +%s%3N) - t0 ))
}

# cpu_ms PID...: the processor time, user and system, of every thread, the processes have
# used so far, in milliseconds.
cpu_ms() {
  local ticks=0 p
  for p in "$@"; do
    [ -r "/proc/$p/stat" ] || continue
    ticks=$((ticks + $(sed 's/.*) //' "/proc/$p/stat" | awk '{print $12 + $13}')))
  done
  echo $((ticks * 1000 / $(getconf CLK_TCK)))
}

# Sets children_ms: the processor time of this shell's finished children so far. Call it
# as a command: in a substitution or a pipeline, times would count a subshell's children.
children_cpu() {
  times >"$work/times"
  children_ms=$(sed -n 2p "$work/times" | tr 'ms' '  ' |
    awk '{printf "%d", ($1 * 60 + $2 + $3 * 60 + $4) * 1000}')
}

# load SCRIPT CONNECTIONS SECONDS [ARG...]: wrk with a script of score_server/ against the
# running server (or load_url when set, such as a proxy in front of it); sets rate (a
# second), requests, p50, p99, timeouts and errors (socket errors other than time-outs,
# and replies other than 2xx or 3xx), and wrk_cpu_ms, the load generator's own processor
# time.
load() {
  local cpu0
  children_cpu
  cpu0=$children_ms
  wrk -t "${WRK_THREADS:-2}" -c "$2" -d "${3}s" --latency -s "$here/score_server/$1" \
    "${load_url:-http://127.0.0.1:$port/}" -- "${@:4}" >"$work/wrk.out" 2>&1
  children_cpu
  wrk_cpu_ms=$((children_ms - cpu0))
  requests=$(awk '/ requests in / {print $1}' "$work/wrk.out")
  rate=$(awk '/^Requests\/sec:/ {printf "%d", $2}' "$work/wrk.out")
  p50=$(awk '$1 == "50%" {print $2}' "$work/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
  timeouts=$(sed -n 's/.*timeout \([0-9]*\).*/\1/p' "$work/wrk.out")
  timeouts=${timeouts:-0}
  local socket non2xx
  socket=$(sed -n 's/.*Socket errors: connect \([0-9]*\), read \([0-9]*\), write \([0-9]*\).*/\1 \2 \3/p' \
    "$work/wrk.out" | awk '{print $1 + $2 + $3}')
  non2xx=$(sed -n 's/.*Non-2xx or 3xx responses: \([0-9]*\).*/\1/p' "$work/wrk.out")
  errors=$(( ${socket:-0} + ${non2xx:-0} ))
  [ -n "$rate" ] || fail "wrk: $(cat "$work/wrk.out")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

machine() {
  echo "Machine: $(nproc) processors, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)," \
    "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), Linux $(uname -r)," \
    "$(wrk --version 2>&1 | head -n 1 | cut -d' ' -f1-2); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# Shared by the real sound server test and the key-to-sink benchmark (sourced, not run): a
# private PulseAudio or PipeWire server with a null sink, started in a runtime folder of its
# own under $session_dir (see x_session.sh), and a recorder of the sink's monitor.
#
# start_sound_server KIND   pulseaudio or pipewire; exports what its clients (the game,
#                           pactl, parec) need to find it, makes the sink, connects the
#                           recorder to $server_dir/record.raw. With $desktop_session set,
#                           in the caller's own XDG_RUNTIME_DIR and HOME instead, with a
#                           session bus, as a logged-in desktop has them
# remove_sink / make_sink   the sink unloaded, then made again as the default
# kill_sound_server         every process of the server killed; restart with
#                           start_sound_server again
# record FILE / stop_record float32 stereo at 48 kHz from the sink's monitor
# start_game_on_server BINARY [DRIVER]
#                           the real program on the running server, choosing its driver
#                           itself or with DRIVER forced; sets game_pid and window once its
#                           window shows its picture and has the keyboard focus
# end_sound_server          everything stopped (on every way out, with end_x_session)
#
# Processes are started with setsid and their output to files, so that CTest does not wait
# on them; a killed server may linger as a zombie, so readiness is told by its socket.

server_kind=
server_dir=
server_pids=()
record_pid=
sink=chimebox_sink

have_sound_server() {
  case "$1" in
    pulseaudio) command -v pulseaudio >/dev/null && command -v parec >/dev/null ;;
    pipewire) command -v pipewire >/dev/null && command -v wireplumber >/dev/null &&
              command -v pipewire-pulse >/dev/null && command -v dbus-daemon >/dev/null &&
              command -v parec >/dev/null ;;
    *) return 1 ;;
  esac
}

# spawn LOG COMMAND...: in its own session, its pid added to server_pids.
spawn() {
  local log=$1
  shift
  # Started from a subshell, so that this shell does not report it when it is killed.
  server_pids+=($(setsid "$@" </dev/null >>"$log" 2>&1 & echo $!))
}

# wait_for_socket PATH SECONDS
wait_for_socket() {
  local tries=0
  until [ -S "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -le $(($2 * 20)) ] || fail "no socket $1 within $2 s"
    sleep 0.05
  done
}

# pulse_ready SECONDS: the server answers on the pulse protocol.
pulse_ready() {
  local tries=0
  until pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le $(($1 * 20)) ] || fail "$server_kind does not answer within $1 s"
    sleep 0.05
  done
}

start_sound_server() {
  server_kind=$1
  server_dir=$session_dir/$server_kind
  mkdir -p "$server_dir"
  local run=$server_dir/run
  if [ -n "${desktop_session:-}" ]; then
    # A logged-in user's session: the user's own runtime folder and home, where clients
    # find the server and the bus by themselves.
    run=$XDG_RUNTIME_DIR
  else
    mkdir -p "$run"
    chmod 700 "$run"
    export HOME=$server_dir XDG_RUNTIME_DIR=$run
    export XDG_CONFIG_HOME=$server_dir/config XDG_STATE_HOME=$server_dir/state
  fi
  if [ "$server_kind" = pipewire ] || [ -n "${desktop_session:-}" ]; then
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus
    # The bus outlives a server killed in mid-session, not end_sound_server.
    if [ -z "${dbus_pid:-}" ] || ! kill -0 "$dbus_pid" 2>/dev/null; then
      rm -f "$run/bus"
      spawn "$server_dir/dbus.log" dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork
      dbus_pid=${server_pids[-1]}
      wait_for_socket "$run/bus" 10
    fi
  fi
  case "$server_kind" in
    pulseaudio)
      local socket=$run/native
      if [ -n "${desktop_session:-}" ]; then
        socket=$run/pulse/native
        mkdir -p "$run/pulse"
      else
        export PULSE_RUNTIME_PATH=$run/pulse PULSE_STATE_PATH=$server_dir/state
        export PULSE_SERVER=unix:$socket
      fi
      rm -f "$socket"
      spawn "$server_dir/server.log" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        -L "module-null-sink sink_name=$sink rate=48000 format=float32le channels=2"
      wait_for_socket "$socket" 10
      pulse_ready 10
      ;;
    pipewire)
      unset PULSE_RUNTIME_PATH PULSE_STATE_PATH  # pipewire-pulse would put its socket there
      [ -n "${desktop_session:-}" ] || export PULSE_SERVER=unix:$run/pulse/native
      rm -f "$run/pipewire-0" "$run/pulse/native"
      spawn "$server_dir/server.log" pipewire
      wait_for_socket "$run/pipewire-0" 10
      spawn "$server_dir/server.log" wireplumber
      spawn "$server_dir/server.log" pipewire-pulse
      wait_for_socket "$run/pulse/native" 10
      pulse_ready 10
      make_sink
      ;;
  esac
  record "$server_dir/record.raw"
}

make_sink() {
  if ! pactl list short sinks | grep -q "^[0-9]*[[:space:]]$sink[[:space:]]"; then
    pactl load-module module-null-sink sink_name=$sink rate=48000 format=float32le channels=2 >/dev/null ||
      fail "$server_kind did not make the sink"
  fi
  pactl set-default-sink $sink
}

remove_sink() {
  local module
  module=$(pactl list short modules | awk -v s="sink_name=$sink" 'index($0, s) {print $1; exit}')
  [ -n "$module" ] || fail "no module holds the sink"
  pactl unload-module "$module"
}

# A recorder with a 1 ms fragment: PulseAudio's idle null sink runs up to 2 s ahead, and a
# new stream's first sound then waits for it, unless something records the monitor.
record() {
  stop_record
  setsid parec --latency-msec=1 -d "$sink.monitor" --format=float32le --rate=48000 --channels=2 \
    --raw >"$1" 2>>"$server_dir/parec.log" </dev/null &
  record_pid=$!
}

stop_record() {
  if [ -n "$record_pid" ]; then kill "$record_pid" 2>/dev/null; wait "$record_pid" 2>/dev/null; fi
  record_pid=
}

kill_sound_server() {
  stop_record
  local pid
  for pid in "${server_pids[@]}"; do
    [ "$pid" = "${dbus_pid:-}" ] && continue  # the session bus outlives the server
    kill -KILL "$pid" 2>/dev/null
  done
  server_pids=(${dbus_pid:-})
}

end_sound_server() {
  stop_record
  local pid
  for pid in "${server_pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  server_pids=()
  dbus_pid=
}

start_game_on_server() {
  if [ -n "${2:-}" ]; then
    SDL_AUDIODRIVER=$2 "$1" >/dev/null 2>"$session_dir/stderr" &
  else
    env -u SDL_AUDIODRIVER "$1" >/dev/null 2>"$session_dir/stderr" &
  fi
  game_pid=$!
  local seen
  seen=$(wait_picture Chimebox 15) || exit 1
  window=${seen%% *}
  timeout 5 xdotool windowfocus --sync "$window" || fail "the window cannot take the keyboard focus"
}

# first_sound FILE: seconds into a recording of its first frame above -60 dBFS, or "none".
first_sound() {
  od -An -v -f -w8 "$1" | awk '
    { if ($1 > 0.001 || $1 < -0.001 || $2 > 0.001 || $2 < -0.001) { printf "%.3f\n", (NR - 1) / 48000; found = 1; exit } }
    END { if (!found) print "none" }'
}

# recorded_level FILE FROM SECONDS: RMS level in dB of both channels from a second on
# (negative: before the end).
recorded_level() {
  local db
  db=$(sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$1" -n trim "$2" "$3" stats 2>&1 |
       awk '/RMS lev dB/ {print $4}')
  case "$db" in ''|-inf) echo -200 ;; *) echo "$db" ;; esac
}

#!/bin/bash
# Key to sound out of a real sound server: for each server (a private PulseAudio or
# PipeWire with a null sink, as the end-to-end test starts them), the real program under a
# private X server with the driver it picks itself, then, as the baseline in the same run,
# with SDL's own default driver for that server forced (pulseaudio, which on PipeWire goes
# through pipewire-pulse). Prints the driver, the buffer sizes the server shows for the
# program's stream, and p50/p99 over the presses (bench/key_to_sink.cpp).
#
#   bench/key_to_sink.sh BUILD_DIR [PRESSES] [KIND...]
set -u
build=$1
presses=${2:-100}
shift 2 2>/dev/null || shift $#
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(pulseaudio pipewire)
here=$(dirname "$0")
. "$here/../tests/e2e/x_session.sh"
. "$here/../tests/e2e/sound_server.sh"
window_probe=$build/tests/e2e/window_probe
for tool in game/chimebox bench/key_to_sink tests/e2e/window_probe; do
  [ -x "$build/$tool" ] || fail "no $build/$tool"
done
start_x_session
trap 'end_sound_server; end_x_session' EXIT

# measure LABEL [DRIVER]: one session, DRIVER forced or the program's own choice.
measure() {
  start_game_on_server "$build/game/chimebox" "${2:-}"
  # The introduction cut, the first entry (a level) started, the cursor to the right column.
  sleep 1; xdotool key ctrl; sleep 0.8; xdotool key Down; sleep 0.6; xdotool key Return
  sleep 1.5; xdotool key Right; sleep 0.3; xdotool key Right; sleep 0.5
  echo "== $server_kind, $1"
  pactl list sink-inputs | grep -E 'application.name|node.latency|Buffer Latency|Sink Latency' |
    sed 's/^[[:space:]]*/   /'
  if [ "$server_kind" = pipewire ] && command -v pw-top >/dev/null; then
    timeout 3 pw-top -b -n 2 2>/dev/null | awk 'NR == 1 || /SDL|chimebox|Audio Stream|chimebox_sink/' | sed 's/^/   /'
  fi
  "$build/bench/key_to_sink" "$presses" || echo "   (the measurement failed)"
  kill -KILL "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null
  game_pid=
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in "${kinds[@]}"; do
  have_sound_server "$kind" || fail "$kind is not installed"
  start_sound_server "$kind"
  [ "$kind" = pulseaudio ] && sleep 2
  measure "driver chosen by the program"
  measure "SDL's default, forced" pulseaudio
  end_sound_server
done

#!/bin/bash
# The real program through a real sound server of its own, as a player's desktop has it:
# for each of PulseAudio and PipeWire, a private server with a null sink, the program under
# a private X server with no SDL_AUDIODRIVER (so it picks its driver itself), and the sink's
# monitor recorded. The introduction is heard on the driver chosen for the server; the sink
# is removed and made again, and the server killed and started again, in mid-session: the
# menu's sound is back within two seconds each time, and Escape still brings the farewell
# and the end of the program.
#
#   sound_server_test.sh CHIMEBOX WINDOW_PROBE [KIND...]
set -u
chimebox=$1
window_probe=$2
shift 2
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(pulseaudio pipewire)
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/sound_server.sh"

for kind in "${kinds[@]}"; do
  have_sound_server "$kind" || { echo "SKIP: $kind is not installed"; exit 77; }
done
start_x_session
trap 'end_sound_server; end_x_session' EXIT

# sound_back WHAT: the recording since the server or sink came back has sound within 2 s.
sound_back() {
  sleep 2.2
  local at
  at=$(first_sound "$server_dir/record.raw")
  [ "$at" != none ] && awk -v t="$at" 'BEGIN { exit !(t <= 2.0) }' ||
    fail "$server_kind, $1: no sound within 2 s (first sound: $at)"
  echo "$server_kind, $1: sound back after $at s"
}

for kind in "${kinds[@]}"; do
  start_sound_server "$kind"
  # PulseAudio's fresh null sink runs ahead until the recorder has held it a while.
  [ "$kind" = pulseaudio ] && sleep 2
  start_game_on_server "$chimebox"

  # The introduction, through the driver chosen for this server: SDL's pipewire driver
  # asks for a 256-frame node, its pulseaudio driver shows the program's own name.
  sleep 1.5
  level=$(recorded_level "$server_dir/record.raw" -1.2 1.0)
  awk -v l="$level" 'BEGIN { exit !(l > -50) }' || fail "$kind: the introduction is not heard ($level dB)"
  stream=$(pactl list sink-inputs)
  case "$kind" in
    pipewire) grep -q 'node.latency = "256/48000"' <<<"$stream" || fail "pipewire: not SDL's pipewire driver:
$stream" ;;
    pulseaudio) grep -q 'application.name = "chimebox"' <<<"$stream" || fail "pulseaudio: not SDL's pulseaudio driver:
$stream" ;;
  esac
  echo "$kind: the introduction heard at $level dB"

  # Into the menu, whose background loop plays on: what is heard from here on.
  xdotool key ctrl
  sleep 0.5

  remove_sink
  sleep 0.5
  make_sink
  record "$server_dir/record.raw"
  sound_back "sink removed and made again"

  kill_sound_server
  sleep 0.5
  start_sound_server "$kind"
  sound_back "server killed and started again"

  # Keys still reach the game, which did not hang: Escape brings the farewell and the end.
  xdotool key Escape
  status=0
  wait_game_exit 10 || status=$?
  [ "$status" -eq 0 ] || fail "$kind: the program ended with status $status"
  if grep -q "Error!" "$session_dir/stderr"; then fail "$kind: the program reported an error"; fi
  end_sound_server
done
echo "PASS"

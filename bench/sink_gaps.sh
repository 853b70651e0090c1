#!/bin/bash
# Gaps in the sound out of a real sound server: the real program waits in the menu, whose
# music never falls silent, while the null sink's monitor is recorded; every run of at
# least 32 silent frames between two loud ones is a moment the server found the program's
# stream empty (the same session captured with SDL's disk driver has none). The baseline,
# in the same run on the same server: paplay playing a steady tone with the latency that
# the program's buffer gives, so that a gap the server makes for anyone shows as such.
#
#   bench/sink_gaps.sh BUILD_DIR [SECONDS] [KIND...]
set -u
build=$1
seconds=${2:-30}
shift 2 2>/dev/null || shift $#
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(pulseaudio pipewire)
here=$(dirname "$0")
. "$here/../tests/e2e/x_session.sh"
. "$here/../tests/e2e/sound_server.sh"
window_probe=$build/tests/e2e/window_probe
for tool in game/chimebox tests/e2e/window_probe; do
  [ -x "$build/$tool" ] || fail "no $build/$tool"
done
command -v sox >/dev/null || fail "sox is not installed"
start_x_session
trap 'end_sound_server; end_x_session' EXIT

# gaps FILE: the count of gaps and the first few (seconds into the recording, frames).
gaps() {
  python3 - "$1" <<'EOF'
import array, sys
data = open(sys.argv[1], "rb").read()
left = array.array("f")
left.frombytes(data[: len(data) // 8 * 8])
left = left[0::2]
n, found, i = len(left), [], 0
while i < n:
    if left[i] != 0.0:
        i += 1
        continue
    j = i
    while j < n and left[j] == 0.0:
        j += 1
    if j - i >= 32 and i > 0 and j < n and abs(left[i - 1]) > 0.01 and abs(left[j]) > 0.01:
        found.append("%.2f s %d" % (i / 48000, j - i))
    i = j
print("%d gaps in %.0f s%s" % (len(found), n / 48000, (": " + ", ".join(found[:5])) if found else ""))
EOF
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
sox -n -r 48000 -c 2 -b 16 "$session_dir/tone.wav" synth "$seconds" sine 440 vol 0.5 2>/dev/null
for kind in "${kinds[@]}"; do
  have_sound_server "$kind" || fail "$kind is not installed"
  start_sound_server "$kind"
  [ "$kind" = pulseaudio ] && sleep 2
  start_game_on_server "$build/game/chimebox"
  sleep 1; xdotool key ctrl; sleep 1  # the introduction cut: the menu and its music
  # The buffer the stream holds: PipeWire shows the quantum asked, PulseAudio the latency.
  latency=$(pactl list sink-inputs | awk -F'"' '/node.latency/ {split($2, q, "/"); print int(q[1] * 1000 / q[2] + 0.5); exit}')
  [ -n "$latency" ] ||
    latency=$(pactl list sink-inputs | awk '/Buffer Latency/ {print int($3 / 1000 + 0.5); exit}')
  driver=$(pactl list sink-inputs | awk -F'"' '/application.name/ {print $2; exit}')
  record "$server_dir/menu.raw"
  sleep "$seconds"
  stop_record
  kill -KILL "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null
  game_pid=
  echo "== $kind: the program (stream \"$driver\", ${latency:-?} ms asked): $(gaps "$server_dir/menu.raw")"
  record "$server_dir/tone.raw"
  paplay --latency-msec="${latency:-10}" "$session_dir/tone.wav"
  stop_record
  echo "== $kind: paplay, ${latency:-10} ms: $(gaps "$server_dir/tone.raw")"
  end_sound_server
done

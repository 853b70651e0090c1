#!/bin/bash
# The real program's mix as a player hears it, captured with SDL's disk driver under a
# private X server while keys cut speech in the introduction and the menu; then what the
# capture holds: its peak, the samples at full scale, the largest step between
# neighbouring frames, and the level above 16 and 18 kHz, where neither the speech nor the
# music has anything. With PICTURE, also sox's spectrogram of it.
#
#   bench/capture_mix.sh CHIMEBOX OUT.raw [PICTURE.png]
set -u
chimebox=$1
out=$2
picture=${3:-}
. "$(dirname "$0")/../tests/e2e/x_session.sh"
window_probe=$(dirname "$0")/../build/release/tests/e2e/window_probe
[ -x "$window_probe" ] || window_probe=$(dirname "$chimebox")/../tests/e2e/window_probe
[ -x "$window_probe" ] || fail "no window_probe beside the build"
start_x_session
export SDL_DISKAUDIOFILE=$out
start_game "$chimebox" disk
seen=$(wait_picture Chimebox 15) || exit 1
window=${seen%% *}
timeout 5 xdotool windowfocus --sync "$window" || fail "the window cannot take the keyboard focus"
key() { xdotool key --delay 30 "$@"; }

sleep 1.5
key F1; sleep 0.8        # the keys of the screen said over the introduction
key F12; sleep 1.0       # the About box
key F12; sleep 0.6       # closed, its speech cut
key ctrl; sleep 0.8      # the introduction cut, the menu's prompt starts
for gap in 0.35 0.5 0.25 0.7 0.3 0.45 0.2 0.6 0.33 0.5; do
  key Down; sleep "$gap"  # each entry's name cuts the one before
done
for gap in 0.4 0.3 0.55 0.25 0.6; do
  key Up; sleep "$gap"
done
key F1; sleep 0.7        # the menu's keys said, then cut
key Down; sleep 0.4
key Escape               # the farewell, then the program ends
wait_game_exit 10 || fail "the program did not end"

frames=$(( $(stat -c %s "$out") / 8 ))
echo "captured $frames frames ($(awk -v f="$frames" 'BEGIN { printf "%.1f", f / 48000 }') s)"
raw=(-t raw -r 48000 -e floating-point -b 32 -c 2)
od -An -v -f -w8 "$out" | awk '
  { for (c = 1; c <= 2; ++c) {
      x = $c + 0; a = x < 0 ? -x : x
      if (a > peak) peak = a
      if (a >= 1.0) ++full
      if (NR > 1) { d = x - last[c]; if (d < 0) d = -d; if (d > step) { step = d; at = NR } }
      last[c] = x } }
  END { printf "peak %.4f, samples at full scale %d, largest step %.4f at %.3f s\n",
               peak, full, step, at / 48000 }'
for hz in 16k 18k; do
  printf 'above %s: RMS %s dBFS, peak %s dBFS\n' "$hz" \
    "$(sox "${raw[@]}" "$out" -n sinc "$hz" stats 2>&1 | awk '/RMS lev dB/ {print $4}')" \
    "$(sox "${raw[@]}" "$out" -n sinc "$hz" stats 2>&1 | awk '/Pk lev dB/ {print $4}')"
done
if [ -n "$picture" ]; then
  sox "${raw[@]}" "$out" -n remix 1 spectrogram -x 1600 -y 513 -z 120 -o "$picture" -t "$(basename "$out")"
  echo "spectrogram: $picture"
fi

#!/bin/bash
# The shell's keys on the real program, under a private X server with SDL's disk audio
# driver and real key events: three Page Downs in the menu lower the loop 9 dB in the
# captured mix, the settings file in the player's configuration folder says so, F1 speaks
# the menu's keys over the loop, and the program started again with the same folder plays
# the loop at the lowered level from the start.
#
#   levels_test.sh CHIMEBOX WINDOW_PROBE
set -u
chimebox=$1
window_probe=$2
. "$(dirname "$0")/x_session.sh"

start_x_session
trap end_x_session EXIT
export XDG_CONFIG_HOME="$session_dir/config"
settings="$XDG_CONFIG_HOME/chimebox/settings.ini"

# The menu with its loop alone: the introduction skipped, the prompt cut by the first entry,
# whose words are over (and the loop back from under them) two seconds later.
into_quiet_menu() {
  audio="$session_dir/audio-$1.raw"
  play_game "$chimebox"
  key ctrl; pause 0.5
  key Down; pause 2.5
}
loop_level() {  # the left channel over the next two seconds
  local mark
  mark=$(now); pause 2.2
  level "$mark" 2.0 1
}
leave() {
  key Escape
  local status=0
  wait_game_exit 15 || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

into_quiet_menu first
before=$(loop_level)
key Next Next Next; pause 0.3
after=$(loop_level)
echo "menu loop: $before dB, after three Page Downs $after dB"
# The loop breathes (two chords over eight seconds): its level over two seconds moves by up
# to a couple of decibels with where in the loop they fall.
awk -v a="$before" -v b="$after" 'BEGIN { d = a - b; exit !(d > 7.5 && d < 11) }' ||
  fail "three steps lowered the loop from $before to $after dB, not by 9 dB"
grep -qx 'music = -9' "$settings" || fail "the settings file does not keep the level: $(cat "$settings" 2>&1)"
key F1
help=$(loop_level)
echo "F1 in the menu: $help dB"
awk -v a="$after" -v h="$help" 'BEGIN { exit !(h > a + 10) }' || fail "F1 was not heard ($help dB over a loop of $after dB)"
leave

into_quiet_menu second
again=$(loop_level)
echo "menu loop on the next start: $again dB"
# Measured where the first start's loop was measured before the keys, so at the same place
# in the loop: 9 dB under it. (The level after the keys falls elsewhere in the loop.)
awk -v a="$before" -v b="$again" 'BEGIN { d = a - 9 - b; exit !(d > -1.5 && d < 1.5) }' ||
  fail "the next start plays the loop at $again dB, not at the kept level, 9 dB under $before dB"
leave
echo "PASS"

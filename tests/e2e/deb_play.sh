#!/bin/bash
# The installed game played by an ordinary user (run by deb_test.sh as that user): started
# from the desktop entry's Exec line under a private X server with SDL's disk audio driver
# and real key events, the introduction heard, a level won, the score found in the user's
# own best.dat in its stored form, and the game left with Escape from the menu, status 0.
#
#   deb_play.sh DESKTOP_ENTRY WINDOW_PROBE
set -u
desktop=$1
window_probe=$2
. "$(dirname "$0")/x_session.sh"

for f in /usr/games /usr/share/games/chimebox /usr/share/games/chimebox/best.dat; do
  [ ! -w "$f" ] || fail "$(id -un) may write $f"
done
best=$HOME/.local/share/chimebox/best.dat
[ ! -e "$best" ] || fail "$best exists before the first start"

start_x_session
# The command, without the field codes a launcher would fill in.
command=$(sed -n 's/^Exec=//p' "$desktop" | head -n1 | sed 's/ *%[fFuUick]//g')
[ -n "$command" ] || fail "no Exec line in $desktop"
play_game "$command"

t=$(now)
pause 1.2
heard "the introduction" "$(at "$t" 0.4)" 0.6

win_level
expect_won_score "$best"

key Escape
status=0
wait_game_exit 15 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -q "Error!" "$session_dir/stderr"; then fail "the program reported an error"; fi
echo "PASS"

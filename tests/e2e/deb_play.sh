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

# Into a level from the menu's first entry; a level won: the clock stopped with Control
# held puts the board in order, and a turn and its inverse solve it.
key ctrl; pause 0.6
key Down; pause 1.0
key Return; pause 0.3
key space; pause 1.2
xdotool keydown ctrl; pause 0.1
key space; pause 1.2
key Right; pause 0.7
key Left; pause 0.2
xdotool keyup ctrl
pause 6.5

# The table in its stored form: each of the first 100 bytes raised by the key at its
# offset. Two records of seven bytes: the won score and the empty table's 0.
[ -f "$best" ] || fail "no $best"
table=$(od -An -v -tu1 "$best" | awk '
  BEGIN { split("9 30 6 27 16 8 21 4 24 12", key, " ") }
  { for (i = 1; i <= NF; i++) { b = ($i - key[n % 10 + 1] + 256) % 256; n++
      if (n % 7 == 1) text = ""
      if (b == 0) done = 1; else if (!done) text = text sprintf("%c", b)
      if (n % 7 == 0) { printf "%s ", text; done = 0 } } }
  END { if (n % 7) printf "[%d stray bytes]", n % 7 }')
case "$table" in
  "1"[0-9][0-9][0-9][0-9]" 0 ") echo "best.dat: $table" ;;
  *) fail "$best holds [$table], not the won score and 0" ;;
esac

key Escape
status=0
wait_game_exit 15 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -q "Error!" "$session_dir/stderr"; then fail "the program reported an error"; fi
echo "PASS"

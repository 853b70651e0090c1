#!/bin/bash
# The Windows package as a player has it, under Wine and a private X server: unzipped, its
# chimebox.exe opens the window "Chimebox", the introduction is heard in the mix captured
# by SDL's disk audio driver, Control and then Escape play the farewell, and the program
# ends with status 0. Then the same from a folder whose name mixes scripts and blanks.
# Last, the game on Windows' own audio path (WASAPI, through Wine's ALSA driver onto
# ALSA's null device): it opens its device, and the farewell still plays out and ends it.
#
#   wine_smoke_test.sh ZIP WINDOW_PROBE
set -u
zip=$(realpath "$1")
window_probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x_session.sh"
game_runner=$here/../../cmake/wine-run.sh

# The Wine server outlives each program; started here with its output going nowhere, so
# that it holds no pipe of whoever runs this test.
wineserver -p </dev/null >/dev/null 2>&1

start_x_session

# play_from PARENT: unzips the package into PARENT and plays the short session there.
# The capture stays in the session folder, whose name is plain: Wine hands the variable
# naming it to the program in the locale's encoding, which may not be UTF-8.
runs=0
play_from() {
  local parent=$1
  runs=$((runs + 1))
  mkdir -p "$parent"
  unzip -q "$zip" -d "$parent" || fail "cannot unzip into $parent"
  local exe="$parent/Chimebox/chimebox.exe"
  local best_before
  best_before=$(md5sum <"$parent/Chimebox/best.dat")
  echo "-- from $parent"
  : >"$session_dir/stderr"

  audio="$session_dir/audio-$runs.raw"
  export SDL_DISKAUDIOFILE=$audio
  start_game "$exe" disk
  local seen window t
  seen=$(wait_picture Chimebox 40) || exit 1
  window=${seen%% *}
  echo "window $window shows ${seen#* }"
  timeout 10 xdotool windowfocus --sync "$window" || fail "the window cannot take the keyboard focus"

  t=$(now)
  sleep 1.5
  [ "$(now)" -gt "$t" ] || fail "the disk driver captured nothing"
  heard "the introduction" "$(at "$t" 0.3)" 0.8
  xdotool key ctrl
  t=$(now)
  sleep 0.8
  heard "the menu prompt" "$(at "$t" 0.1)" 0.5

  t=$(now)
  xdotool key Escape
  local status=0
  wait_game_exit 20 || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  heard "the farewell" "$(at "$t" 0.2)" 1.0
  if grep -q "Error!" "$session_dir/stderr"; then fail "the program reported an error"; fi
  [ "$(md5sum <"$parent/Chimebox/best.dat")" = "$best_before" ] || fail "best.dat changed"
}

play_from "$session_dir/plain"
play_from "$session_dir/Jeux d'été Жук 日本語 ♫"

echo "-- WASAPI onto ALSA's null device"
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
mkdir -p "$session_dir/home"
echo 'pcm.!default { type null }' >"$session_dir/home/.asoundrc"
: >"$session_dir/stderr"
real_home=$HOME
export HOME=$session_dir/home  # where ALSA reads the player's own configuration
start_game "$session_dir/plain/Chimebox/chimebox.exe" wasapi
export HOME=$real_home
seen=$(wait_picture Chimebox 40) || exit 1
window=${seen%% *}
timeout 10 xdotool windowfocus --sync "$window" || fail "the window cannot take the keyboard focus"
sleep 1
xdotool key ctrl
sleep 0.5
xdotool key Escape
status=0
wait_game_exit 20 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status on WASAPI"
if grep -q "Error!" "$session_dir/stderr"; then fail "the program reported an error on WASAPI"; fi
echo "PASS"

#!/bin/bash
# The user's side of desktop_test.sh, run as that user in a clone of the project: the
# README's play command, read from the clone's README.md, typed as written and through
# sudo, on a PipeWire session (WirePlumber, pipewire-pulse) and on a PulseAudio one, each
# in the user's own runtime folder with a null sink as the default: each time the window
# opens, the introduction comes out of the user's sink from a stream of the user's own,
# F7 keeps the settings in the user's home, and Control then Escape end the game with
# status 0. Then the README's test command (its first PARTS parts past the set-up, or
# "all"), and the play command once more, whose build the test command must have left as
# it was. Before all that, a package missing where sudo refuses: the scripts print the one
# line to run as root and stop.
#
#   desktop_session.sh CLONE WINDOW_PROBE PARTS
set -u
clone=$1
window_probe=$2
parts=$3
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/sound_server.sh"
desktop_session=1
cd "$clone"

# The Quick start's code lines, as a player copies them.
quick=$(sed -n '/^## Quick start/,/^## Keys/p' README.md)
play=$(sed -n 's/^    \(.*scripts\/play\.sh.*\)$/\1/p' <<<"$quick" | head -n1)
test_command=$(sed -n 's/^    \(.*scripts\/test\.sh.*\)$/\1/p' <<<"$quick" | head -n1)
[ -n "$play" ] && [ -n "$test_command" ] || fail "no play or test command in README.md's quick start"
echo "The README's commands: '$play' and '$test_command'"

# A package missing where sudo refuses: the one line to run as root, and a stop.
refused=$(bash -c '. scripts/as_root.sh; install_packages "A test" chimebox-no-such-package; echo "went on"' 2>&1)
grep -qx "    apt-get update && apt-get install -y --no-install-recommends chimebox-no-such-package" <<<"$refused" &&
  ! grep -q "went on" <<<"$refused" || fail "where sudo refuses, no line for root and no stop:
$refused"

start_x_session
trap 'end_sound_server; end_x_session' EXIT

# play_and_hear COMMAND SECONDS: COMMAND from the clone, its program started within
# SECONDS (a first run builds the game), then the checks above.
play_and_hear() {
  local started=$SECONDS settings=$HOME/.config/chimebox/settings.ini
  rm -f "$settings"
  bash -c "$1" >"$session_dir/play.log" 2>"$session_dir/stderr" </dev/null &
  game_pid=$!
  # The play command runs the build first, then becomes the game.
  local tries=0
  until [ "$1" != "$play" ] || [[ "$(readlink "/proc/$game_pid/exe")" == */game/chimebox ]]; do
    kill -0 "$game_pid" 2>/dev/null || { cat "$session_dir/play.log"; fail "'$1' ended before the game started"; }
    tries=$((tries + 1))
    [ "$tries" -le $(($2 * 2)) ] || fail "'$1': no game within $2 s"
    sleep 0.5
  done
  local seen window level clients
  seen=$(wait_picture Chimebox 60) || exit 1
  window=${seen%% *}
  echo "$server_kind, '$1': the window after $((SECONDS - started)) s"
  timeout 5 xdotool windowfocus --sync "$window" || fail "the window cannot take the keyboard focus"
  sleep 1.5
  level=$(recorded_level "$server_dir/record.raw" -1.2 1.0)
  awk -v l="$level" 'BEGIN { exit !(l > -50) }' ||
    fail "$server_kind, '$1': the introduction is not heard on $USER's sink ($level dB)"
  # The server's client that plays is this user's chimebox, whoever started the command.
  clients=$(pactl list clients)
  awk -v user="$USER" 'BEGIN { RS = "Client #" }
    /application.process.binary = "chimebox"/ && index($0, "application.process.user = \"" user "\"") { found = 1 }
    END { exit !found }' <<<"$clients" || fail "$server_kind, '$1': no client of $USER's chimebox on the server:
$clients"
  echo "$server_kind, '$1': the introduction heard on $USER's sink at $level dB"

  xdotool key F7
  sleep 0.5
  [ -O "$settings" ] && grep -q '^master = -3' "$settings" ||
    fail "$server_kind, '$1': F7 was not kept in $settings"
  rm -f "$settings"
  xdotool key ctrl
  sleep 0.5
  xdotool key Escape
  local status=0
  wait_game_exit 15 || status=$?
  [ "$status" -eq 0 ] || { cat "$session_dir/play.log"; fail "'$1' ended with status $status"; }
  if grep -q "Error!" "$session_dir/stderr"; then fail "'$1': the program reported an error"; fi
}

build_seconds=1800
for kind in pipewire pulseaudio; do
  start_sound_server "$kind"
  # PulseAudio's fresh null sink runs ahead until the recorder has held it a while.
  [ "$kind" = pulseaudio ] && sleep 2
  play_and_hear "$play" "$build_seconds"
  build_seconds=120
  play_and_hear "sudo $play" 120
  end_sound_server
done

# The play command's build as it stands: its settings and its program.
play_build() { md5sum build/play/CMakeCache.txt build/play/game/chimebox; }
before=$(play_build)
echo "== The README's test command as $USER (parts past the set-up: $parts)"
started=$SECONDS
if [ "$parts" = all ]; then
  bash -c "$test_command" || fail "'$test_command' failed"
else
  CHIMEBOX_TEST_PARTS=$parts bash -c "$test_command" || fail "'$test_command' failed"
fi
echo "The test command as $USER: $((SECONDS - started)) s"

# After the test command, the play command's own build has nothing to change.
start_sound_server pipewire
play_and_hear "$play" 300
[ "$(play_build)" = "$before" ] || { cat "$session_dir/play.log"; fail "the test command changed the play command's build"; }
end_sound_server
echo "PASS"

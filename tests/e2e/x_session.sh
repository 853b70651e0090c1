# Shared by the end-to-end tests and the start-up benchmark (sourced, not run): a private
# X server for the real program, and cleanup of everything started on every way out.
#
# After start_x_session: DISPLAY points at the server, $session_dir is a scratch folder.
# start_game runs the program there and sets $game_pid; its standard error goes to
# $session_dir/stderr. The caller sets $window_probe to the window_probe tool.

session_dir=
xvfb_pid=
game_pid=

end_x_session() {
  if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  [ -n "$session_dir" ] && rm -rf "$session_dir"
  game_pid= xvfb_pid= session_dir=
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$session_dir" ] && [ -s "$session_dir/stderr" ]; then
    echo "--- the program's standard error:" >&2
    cat "$session_dir/stderr" >&2
  fi
  exit 1
}

start_x_session() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed"
  command -v xdotool >/dev/null || fail "xdotool is not installed"
  session_dir=$(mktemp -d)
  trap end_x_session EXIT
  trap 'exit 1' INT TERM HUP
  # -displayfd: the server picks a free display and writes its number once it is ready.
  # -noreset: a desktop's server outlives every program, but a bare Xvfb resets itself when
  # its last client leaves and then compiles its keymap again (about 15 ms of its time),
  # which the next program started would wait for.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$session_dir/display" \
    2>"$session_dir/xvfb.log" &
  xvfb_pid=$!
  local tries=0
  until [ -s "$session_dir/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$session_dir/xvfb.log" >&2; fail "Xvfb did not start"; }
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || fail "Xvfb gave no display within 10 s"
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$session_dir/display")"
}

# start_game BINARY [AUDIO_DRIVER]: SDL's dummy audio driver unless told otherwise. With
# $game_runner set, the binary runs under it (Wine, for the Windows build).
start_game() {
  SDL_AUDIODRIVER=${2:-dummy} ${game_runner:-} "$1" >/dev/null 2>"$session_dir/stderr" &
  game_pid=$!
}

# play_game BINARY [SECONDS]: the program with SDL's disk audio driver capturing into
# $audio ($session_dir/audio.raw unless set), once its window shows its picture (within 15
# seconds unless told) and has the keyboard focus.
play_game() {
  audio=${audio:-$session_dir/audio.raw}
  export SDL_DISKAUDIOFILE=$audio
  start_game "$1" disk
  local seen window
  seen=$(wait_picture Chimebox "${2:-15}") || exit 1
  window=${seen%% *}
  timeout 5 xdotool windowfocus --sync "$window" || fail "the window cannot take the keyboard focus"
}

# wait_picture WINDOW_NAME SECONDS: prints "WINDOW_ID COLOURS HASH" once the window shows a
# picture of more than one colour.
wait_picture() {
  timeout $(($2 + 5)) "$window_probe" "$1" $(($2 * 1000)) ||
    fail "no window named $1 showing a picture within $2 s"
}

# press_ok N SECONDS: waits for the program's Nth message box (captioned "Error!"), presses
# Enter on it. The program writes each message to standard error before its box opens, and
# boxes may reuse a window id, so the count on standard error tells one box from the next.
# Without a window manager nothing gives a box the focus, so this does.
press_ok() {
  local seen box tries=0
  until [ "$(grep -c '^Error!: ' "$session_dir/stderr")" -ge "$1" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before message $1"
    tries=$((tries + 1))
    [ "$tries" -le $(($2 * 20)) ] || fail "no message $1 within $2 s"
    sleep 0.05
  done
  seen=$(wait_picture 'Error!' "$2") || exit 1
  box=${seen%% *}
  timeout 5 xdotool windowfocus --sync "$box" || fail "message box $1 cannot take the focus"
  xdotool key Return
}

# wait_game_exit SECONDS: the program's exit status, or fails when it is still running.
wait_game_exit() {
  local tries=0
  while kill -0 "$game_pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le $(($1 * 20)) ] || fail "the program did not end within $1 s"
    sleep 0.05
  done
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  return "$status"
}

# The captured mix of SDL's disk driver in $audio (float32 stereo at 48 kHz, as the program
# opens it). now: where the capture stands, in bytes.
now() { stat -c %s "$audio"; }
# key KEYS...: real key events to the focused window; pause SECONDS.
key() { xdotool key --delay 30 "$@"; }
pause() { sleep "$1"; }
# level FROM_BYTE SECONDS CHANNEL: RMS level in dB of one channel (1 left, 2 right) of the
# capture, SECONDS long from a byte offset; -200 for digital silence.
level() {
  local from=$(( ($1 / 8) * 8 )) count
  count=$(awk -v s="$2" 'BEGIN { printf "%d", s * 48000 * 8 }')
  local db
  db=$(dd if="$audio" iflag=skip_bytes,count_bytes skip="$from" count="$count" status=none |
       sox -t raw -r 48000 -e floating-point -b 32 -c 2 - -n remix "$3" stats 2>&1 |
       awk '/RMS lev dB/ {print $4}')
  case "$db" in ''|-inf) echo -200 ;; *) echo "$db" ;; esac
}
# heard WHAT FROM SECONDS: some sound on either channel; silent WHAT FROM SECONDS: none.
heard() {
  local l r
  l=$(level "$2" "$3" 1); r=$(level "$2" "$3" 2)
  awk -v l="$l" -v r="$r" 'BEGIN { exit !(l > -50 || r > -50) }' || fail "$1: nothing heard (L $l dB, R $r dB)"
  echo "heard $1: L $l dB, R $r dB"
}
silent() {
  local l r
  l=$(level "$2" "$3" 1); r=$(level "$2" "$3" 2)
  awk -v l="$l" -v r="$r" 'BEGIN { exit !(l < -90 && r < -90) }' || fail "$1: not silent (L $l dB, R $r dB)"
  echo "silent $1: L $l dB, R $r dB"
}
# at FROM_BYTE SECONDS: the byte of the capture SECONDS after FROM_BYTE.
at() { awk -v b="$1" -v s="$2" -v r=$((48000 * 2 * 4)) 'BEGIN { printf "%d", b + s * r }'; }

# win_level: from the introduction, into a level by the menu's first entry, and the level
# won: the clock stopped with Control held puts the board in order, and a turn and its
# inverse solve it. Returns in the menu, once the game-over words and the score have been
# said or cut short.
win_level() {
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
  # Control ends the score screens wherever their words have got to (the score runs longer
  # or shorter with the clock's count; the menu ignores Control): back in the menu.
  key ctrl; pause 0.3
  key ctrl; pause 0.3
}

# expect_won_score FILE: the best.dat holds two records, the won score and the empty
# table's 0.
expect_won_score() {
  [ -f "$1" ] || fail "no $1"
  local table
  table=$(best_scores "$1")
  case "$table" in
    "1"[0-9][0-9][0-9][0-9]" 0 ") echo "$1: $table" ;;
    *) fail "$1 holds [$table], not the won score and 0" ;;
  esac
}

# best_scores FILE: the scores a best.dat holds, each followed by a blank, decoded from its
# stored form: each of the first 100 bytes raised by the key at its offset, records of
# seven bytes.
best_scores() {
  od -An -v -tu1 "$1" | awk '
    BEGIN { split("9 30 6 27 16 8 21 4 24 12", key, " ") }
    { for (i = 1; i <= NF; i++) { b = ($i - key[n % 10 + 1] + 256) % 256; n++
        if (n % 7 == 1) text = ""
        if (b == 0) done = 1; else if (!done) text = text sprintf("%c", b)
        if (n % 7 == 0) { printf "%s ", text; done = 0 } } }
    END { if (n % 7) printf "[%d stray bytes]", n % 7 }'
}

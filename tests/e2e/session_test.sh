#!/bin/bash
# A whole session of the real program as a player has it, under a private X server with
# SDL's disk audio driver and real key events: the introduction cut short, the menu walked,
# the speaker test, the learn screen, a level walked, turned and abandoned, a level won and
# its score heard, the best-score table walked, the score sent to the reference server and
# its place heard, and the farewell, ending with status 0. The captured audio is checked
# where the game's sound is known: heard, silent, or on the left channel only.
#
# The program runs from the build's game folder: config.dat is written there for the run
# and removed, and best.dat gets its bytes back (the won level is recorded in it).
#
# A program built to send over https (SCORE_HOST https://localhost:PORT) sends to nginx on
# that port with SITE_FILE, in front of the server, with a certificate from a throw-away
# authority that the program trusts through SSL_CERT_FILE (tests/net/tls_front.sh).
#
#   session_test.sh CHIMEBOX WINDOW_PROBE SCORE_SERVER SCORE_HOST [SITE_FILE]
set -u
chimebox=$1
window_probe=$2
score_server=$3
score_host=$4
site=${5:-}
. "$(dirname "$0")/x_session.sh"
. "$(dirname "$0")/../net/tls_front.sh"
. "$(dirname "$0")/../net/score_server_process.sh"

game_dir=$(dirname "$chimebox")
tls=0
case "$score_host" in
  https://*) tls=1; score_host=${score_host#https://} ;;
  http://*) score_host=${score_host#http://} ;;
esac
port=${score_host##*:}
[ "$tls" = 0 ] || [ -n "$site" ] || { echo "FAIL: https needs the nginx site file" >&2; exit 1; }

# Nothing else may be listening where the program sends its score.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "SKIP: 127.0.0.1:$port is in use"
  exit 77
fi
[ ! -e "$game_dir/config.dat" ] || { echo "FAIL: $game_dir/config.dat exists already" >&2; exit 1; }

start_x_session
server_pid=
had_best=0
[ -e "$game_dir/best.dat" ] && had_best=1 && cp -p "$game_dir/best.dat" "$session_dir/best.dat.saved"
restore_game_dir() {
  rm -f "$game_dir/config.dat"
  if [ "$had_best" = 1 ]; then cp -p "$session_dir/best.dat.saved" "$game_dir/best.dat"; fi
  stop_score_server_process
  stop_nginx_fronts
}
trap 'restore_game_dir; end_x_session' EXIT

printf 'Ada\nTester\n1 Loop Lane\nLocalhost\n' > "$game_dir/config.dat"
listen=$score_host
[ "$tls" = 1 ] && listen=127.0.0.1:0
start_score_server_process "$session_dir/server.out" \
  "$score_server" --listen "$listen" --db "$session_dir/scores.db" --trusted-proxy 127.0.0.1 ||
  fail "the score server did not start"
if [ "$tls" = 1 ]; then
  pki=$session_dir/pki
  mkdir -p "$pki"
  make_test_ca "$pki" && make_cert "$pki" server "DNS:${score_host%:*}" ||
    fail "the certificates: $(cat "$pki/openssl.log")"
  make_trust_store "$pki" || fail "the trust store: $(cat "$pki/trust/update.log")"
  export SSL_CERT_FILE=$pki/trust/certs/ca-certificates.crt
  start_nginx_front "$session_dir/nginx" "$site" "$port" "$pki/server.crt" "$pki/server.key" \
    "$server_port" || fail "nginx did not start on port $port"
fi

play_game "$chimebox"

# The introduction starts at the end of start-up, cut short by Control: the menu's prompt and
# background follow.
t=$(now)
pause 1.2
[ "$(now)" -gt "$t" ] || fail "the disk driver captured nothing"
heard "the introduction" "$(at "$t" 0.4)" 0.6
key ctrl
t=$(now); pause 0.6
heard "the menu prompt" "$(at "$t" 0.1)" 0.4

# The menu walked: entry 1, 4, 5 and back to 4.
key Down Down Down Up; pause 0.3

# The speaker test blocks for its four sounds and a second after each.
t=$(now)
key Return; pause 7.2
heard "the speaker test" "$(at "$t" 0.1)" 0.5

# The learn screen: entry 5, its first description, the next one, a game sound, and back.
key Down Return; pause 0.5
key Down; pause 0.4
key Return; pause 0.4
key Escape; pause 0.3

# A level: the cursor's cell, top left, is heard from the left only; the background loop
# waits for Space, so the level is silent once the cell has ended.
key Up Up; pause 0.3
t=$(now)
key Return; pause 1.8
left=$(level "$(at "$t" 0.1)" 0.3 1); right=$(level "$(at "$t" 0.1)" 0.3 2)
awk -v l="$left" -v r="$right" 'BEGIN { exit !(l > -40 && r < -80) }' ||
  fail "the top left cell is not heard on the left only (L $left dB, R $right dB)"
echo "the top left cell: L $left dB, R $right dB"
silent "the level before Space" "$(at "$t" 1.2)" 0.5

# Walked, started, a row turned, abandoned; Control cuts the game-over words and the score.
key Right Down; pause 0.3
key space; pause 1.2
xdotool keydown ctrl key Right keyup ctrl; pause 0.7
key Escape; pause 0.4
key ctrl; pause 0.3
key ctrl; pause 0.3

# A level won: the clock stopped with Control held resets the board; a turn and its inverse
# solve it. The game-over words and the score follow, then the menu.
key Return; pause 0.3
key space; pause 1.2
xdotool keydown ctrl; pause 0.1
key space; pause 1.2
key Right; pause 0.7
t=$(now)
key Left; pause 0.2
xdotool keyup ctrl
pause 6.5
heard "the final score" "$(at "$t" 1.2)" 2.0
# Control takes the score screens back to the menu wherever the announcement has got to
# (the score's words run longer or shorter with the clock's count, and the menu itself
# ignores Control), so that the walk below starts from the menu every time.
key ctrl; pause 0.3
key ctrl; pause 0.3

# The best-score table: entry 7, its opening skipped, two entries walked, and back.
key Down Down Down Down Return; pause 0.6
key Down; pause 2.0
key Down; pause 1.5
key Escape; pause 0.3

# The score sent to the reference server; its place is spoken after six seconds.
key Down Return; pause 0.5
t=$(now)
key y; pause 10.5
stored=$(sqlite3 "$session_dir/scores.db" \
  "SELECT first_name || ' ' || last_name || ' ' || score FROM scores;" 2>&1)
case "$stored" in
  "Ada Tester "1[0-9][0-9][0-9][0-9]) ;;
  *) fail "the server holds [$stored], not Ada Tester's won score" ;;
esac
heard "the place" "$(at "$t" 8.0)" 1.0

# The farewell, and the program ends by itself.
t=$(now)
key Escape
status=0
wait_game_exit 8 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
heard "the farewell" "$(at "$t" 0.2)" 1.0
if grep -q "Error!" "$session_dir/stderr"; then fail "the program reported an error"; fi
echo "PASS"

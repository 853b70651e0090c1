#!/bin/bash
# The play page with a real screen reader: Orca reading Debian's chromium (headed, under a
# private X server) through the accessibility bus, speaking through speech-dispatcher and
# espeak-ng into a private PulseAudio, as a blind player's desktop has them. What Orca
# speaks is read from its debug log; the keys are real X key events (xdotool), which Orca
# sees before the page, as with a player. Checked: Orca announces the page, switches to
# focus mode on the game element and speaks the prompt from its live region; its modifier
# does not start the game; a key does, Orca speaks the page's word for it and the
# introduction is heard; Control, Down, Enter (a level) and Right go through Orca, which
# keeps none of them for its own navigation, to the game element.
#
#   screen_reader_test.sh SCORE_SERVER WEB_FOLDER WORK_DIR
set -u
score_server=$1
web=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/x_session.sh"
source "$here/../e2e/sound_server.sh"
source "$here/../net/browser_tools.sh"

for tool in orca speech-dispatcher dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/web-deps.sh)"
done
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
  fail "speech-dispatcher's espeak-ng voice is not installed (scripts/web-deps.sh)"
have_sound_server pulseaudio || fail "PulseAudio is not installed (scripts/deps.sh)"
install_browser_tools "$work" || exit 1
cp "$here/screen_reader/check.mjs" "$work/screen_reader_check.mjs"
cp "$here/page_audio_tap.mjs" "$work/"

start_x_session
start_score_server "$score_server" --web "$web" || { end_x_session; exit 1; }
chromium_pid=
end_desktop() {
  # The browser asked to leave first, so that its helper processes leave with it.
  [ -n "$chromium_pid" ] && kill "$chromium_pid" 2>/dev/null && sleep 0.5
  end_sound_server
}
trap 'end_desktop; stop_score_server; end_x_session' EXIT

# wait_until WHAT SECONDS COMMAND...: fails with WHAT when COMMAND has not succeeded by
# then, showing the end of each log of the desktop's programs.
wait_until() {
  local what=$1 seconds=$2 tries=0
  shift 2
  until "$@" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt $((seconds * 20)) ]; then
      tail -n 5 "$desktop"/*.out "$desktop"/*.log >&2
      fail "$what within $seconds s"
    fi
    sleep 0.05
  done
}

# The desktop: a sound server and a session bus in a runtime folder of their own (the
# accessibility bus is started from it on demand), speech-dispatcher, then Orca.
start_sound_server pulseaudio
desktop=$server_dir
spawn "$desktop/dbus.log" dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --nofork
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
wait_for_socket "$XDG_RUNTIME_DIR/bus" 10
mkdir -p "$XDG_RUNTIME_DIR/speech-dispatcher"
spawn "$desktop/speechd.log" speech-dispatcher --run-single --timeout 0 \
  --log-dir "$desktop" --socket-path "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"
wait_for_socket "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" 10
orca_log=$desktop/orca.log
mkdir -p "$desktop/orca-prefs"
cp "$here/screen_reader/orca-customizations.py" "$desktop/orca-prefs/"
spawn "$desktop/orca.out" orca --replace --user-prefs "$desktop/orca-prefs" --debug-file "$orca_log"
wait_until "Orca did not start" 15 grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$orca_log"

# The browser as a player starts it, headed, with no accessibility switch: it turns its
# accessibility on itself when it finds a screen reader on the bus. On a blank page: the
# check types the page's address; the debugging port is for reading the page. No sandbox:
# it cannot be set up as root, nor in most containers.
profile=$desktop/chromium
/usr/bin/chromium --no-sandbox --user-data-dir="$profile" \
  --remote-debugging-port=0 --no-first-run --no-default-browser-check --password-store=basic \
  --disable-background-networking --disable-component-update --disable-sync --disable-gpu \
  --window-position=0,0 --window-size=1024,768 about:blank </dev/null >"$desktop/chromium.log" 2>&1 &
chromium_pid=$!
wait_until "chromium opened no debugging port" 15 test -s "$profile/DevToolsActivePort"
window=$(timeout 10 xdotool search --sync --onlyvisible --class chromium | head -n 1)
[ -n "$window" ] || fail "no chromium window"
timeout 5 xdotool windowfocus --sync "$window" ||
  fail "chromium's window cannot take the keyboard focus"

node "$work/screen_reader_check.mjs" "$(head -n 1 "$profile/DevToolsActivePort")" "$port" \
  "$orca_log" || { cp "$orca_log" "$work/orca.log"; fail "see Orca's log, kept as $work/orca.log"; }

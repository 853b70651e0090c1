#!/bin/bash
# The README's two commands at a player's desktop, which CI has not: an ordinary user made
# for the test, allowed through sudo the play command alone, with a runtime folder
# /run/user/UID of the user's own, clones the project into the user's home and runs
# desktop_session.sh there (the play command heard on the user's own PipeWire and
# PulseAudio servers, typed as written and through sudo; the test command; the play command
# again). Afterwards every file in the clone belongs to the user.
#
#   desktop_test.sh WINDOW_PROBE
#
# The clone is of the commit checked out (changes not committed are not in it), built from
# scratch in it as a player's would be. CHIMEBOX_DESKTOP_TEST_PARTS: how many parts of the
# test command, past its set-up, the user runs (default 0: the set-up alone, which must
# find every package installed and call no sudo; "all": the whole command).
#
# Makes a user, a runtime folder and a sudoers rule: root only.
set -u
window_probe=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
parts=${CHIMEBOX_DESKTOP_TEST_PARTS:-0}

if [ "$(id -u)" -ne 0 ]; then echo "SKIP: making a user for the test needs root"; exit 77; fi
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $* ($(date -u +%T))"; }
for tool in git sudo runuser visudo Xvfb xdotool pipewire wireplumber pipewire-pulse pulseaudio parec dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh)"
done

work=$(mktemp -d)
user=cbdesk$$
rule=/etc/sudoers.d/chimebox-desktop-test-$user
runtime=
cleanup() {
  if id "$user" >/dev/null 2>&1; then
    ps -o pid= -u "$user" | xargs -r kill -KILL 2>/dev/null
    sleep 0.2
    userdel -r "$user" 2>/dev/null
  fi
  rm -f "$rule"
  [ -n "$runtime" ] && rm -rf "$runtime"
  rm -rf "$work"
}
trap cleanup EXIT

step "A user with a session of its own"
chmod 0755 "$work"
home=$work/home
useradd --create-home --home-dir "$home" --shell /bin/bash "$user" || fail "useradd"
uid=$(id -u "$user")
# As the login manager makes it: the user's alone, gone when the session ends.
[ ! -e "/run/user/$uid" ] || fail "/run/user/$uid exists already"
mkdir -p /run/user
runtime=/run/user/$uid
install -d -m 0700 -o "$user" -g "$user" "$runtime"
# sudo for the play command alone, without a password: any other sudo the scripts called
# would wait for a password it cannot read, and fail.
printf '%s ALL=(root) NOPASSWD: /usr/bin/bash scripts/play.sh, /bin/bash scripts/play.sh\n' "$user" >"$rule"
chmod 0440 "$rule"
visudo -cqf "$rule" || fail "the sudoers rule $rule"
as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime" "$@"
}

step "The project cloned into the user's home"
# The user clones a bare copy that is the user's own (git refuses a repository of
# another user's).
git clone -q --bare "$root" "$work/origin.git" || fail "git clone of $root"
chown -R "$user:" "$work/origin.git"
started=$SECONDS
as_user git clone -q "$work/origin.git" "$home/chimebox" || fail "git clone as $user"
echo "cloned $(as_user git -C "$home/chimebox" rev-parse --short HEAD) in $((SECONDS - started)) s"

mkdir "$work/tools"
cp "$here/x_session.sh" "$here/sound_server.sh" "$here/desktop_session.sh" "$window_probe" "$work/tools/"
chmod -R a+rX "$work/tools"
as_user bash "$work/tools/desktop_session.sh" "$home/chimebox" "$work/tools/$(basename "$window_probe")" "$parts" ||
  fail "the README's commands as $user"

others=$(find "$home/chimebox" ! -user "$user" -printf '%u %p\n' | head -n 5)
[ -z "$others" ] || fail "files in the clone that are not $user's:
$others"
echo "PASS"

#!/bin/bash
# The score service's Debian package as an operator gets it: made from a build and checked
# by lintian (no error, no warning); its unit accepted by systemd-analyze verify, with the
# exposure figure of systemd-analyze security; the server started from the unit's
# ExecStart with the shipped environment file answers through its trusted-proxy options,
# and every submission it acknowledged before a SIGTERM is there after the restart.
# As root, where the package is not installed yet: installed with apt-get and run from
# there, its scores in the service's state folder; removed (the scores stay), then purged
# (they go, and the purge says so).
#
#   server_deb_test.sh BUILD
set -u
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
name=chimebox-score-server

. "$here/../net/score_server_process.sh"
work=$(mktemp -d)
server_pid=
installed=0
made_state=0
made_private=0
cleanup() {
  stop_score_server_process
  [ "$installed" = 1 ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$name" >/dev/null 2>&1
  if [ "$made_state" = 1 ]; then
    rm -rf /var/lib/private/$name /var/lib/$name
    [ "$made_private" = 1 ] && rmdir /var/lib/private
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $* ($(date -u +%T))"; }

step "The package"
bash "$root/scripts/package-server-deb.sh" --reuse "$build" "$work/dist" || fail "the package was not made"
deb=$(ls "$work"/dist/${name}_*.deb)

# Installed where that is safe: as root, and only where neither the package nor its scores
# are on the machine already.
tree=$work/tree
if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${Status}' $name 2>/dev/null | grep -q installed &&
   [ ! -e /var/lib/$name ] && [ ! -e /var/lib/private/$name ]; then
  step "Installed with apt-get"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get could not install $deb"; }
  installed=1
  tree=
else
  echo "not installed (needs root, and no $name on this machine): checked in its unpacked tree"
  dpkg-deb -x "$deb" "$tree" || fail "dpkg-deb -x"
fi
unit=$tree/lib/systemd/system/$name.service
defaults=$tree/etc/default/$name
[ -x "$tree/usr/sbin/$name" ] && [ -f "$unit" ] && [ -f "$defaults" ] || fail "a file of the package is missing"
# The documents from the package itself: a machine may be set to leave them out on install.
contents=$(dpkg-deb -c "$deb")
for file in usr/share/man/man8/$name.8.gz usr/share/doc/$name/examples/nginx-site.conf \
            usr/share/doc/$name/copyright; do
  grep -q " \./$file\$" <<<"$contents" || fail "the package has no /$file"
done

step "systemd-analyze"
verified=$unit
if [ -n "$tree" ]; then
  # Not installed: the unit as it would be, its program in the tree.
  mkdir "$work/unit"
  verified=$work/unit/$name.service
  sed "s|/usr/sbin/|$tree/usr/sbin/|" "$unit" >"$verified"
fi
# The manual page it names is checked above; man itself may be missing from the machine.
systemd-analyze verify --man=no "$verified" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log" >&2; fail "systemd-analyze verify refused the unit"; }
# Only lines about this unit count: verify also reads the system's units it names.
if grep -i "$name" "$work/verify.log"; then fail "systemd-analyze verify has remarks on the unit"; fi
systemd-analyze security --offline=true "$verified" >"$work/security.log" 2>&1 ||
  { cat "$work/security.log" >&2; fail "systemd-analyze security"; }
grep 'Overall exposure level' "$work/security.log" || fail "no exposure figure: $(cat "$work/security.log")"

step "The server from the unit's ExecStart and its environment file"
# The shipped options, but a free port; without the install, a database of the test's own.
options=$work/options
sed 's/^LISTEN=.*/LISTEN="127.0.0.1:0"/' "$defaults" >"$options"
if [ "$installed" = 1 ]; then
  # What StateDirectory makes for a DynamicUser service before its start.
  [ -d /var/lib/private ] || made_private=1
  mkdir -p /var/lib/private/$name && ln -s private/$name /var/lib/$name && made_state=1
  db=/var/lib/$name/scores.db
else
  sed -i "s|^DB=.*|DB=\"$work/scores.db\"|" "$options"
  db=$work/scores.db
fi
grep -q "^DB=\"$db\"" "$options" || fail "the environment file has no DB=\"$db\" line"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$tree" ] && exec_start=${exec_start/\/usr\/sbin\//$tree\/usr\/sbin\/}
start_server() {
  # The shell expands ${VAR} as one word and $VAR split at blanks, as systemd does.
  start_score_server_process "$work/server.out" \
    bash -c 'set -a; . "$1"; set +a; eval "exec $2"' unit "$options" "$exec_start" ||
    fail "the server did not start from the unit's ExecStart"
  port=$server_port
}
start_server

# Forty players at once, each behind the trusted proxy with an address of their own (the
# limit is ten a minute from one address), cut off by SIGTERM while they are sent.
mkdir "$work/replies"
for i in $(seq 40); do
  curl -s -o /dev/null -w '%{http_code}' --max-time 10 -H "X-Forwarded-For: 198.51.100.$i" \
    "http://127.0.0.1:$port/chimebox/top1.php?first_name=P$i&last_name=L&addr=A&country=C&score=$i" \
    >"$work/replies/$i" &
done
for _ in $(seq 200); do
  [ "$(grep -l '^200$' "$work"/replies/* 2>/dev/null | wc -l)" -ge 10 ] && break
  sleep 0.01
done
stop_score_server_process
wait
acknowledged=$(grep -l '^200$' "$work"/replies/* | xargs -r -n1 basename | sort -n | tr '\n' ' ')
echo "acknowledged before the SIGTERM: ${acknowledged:-none}"
start_server
[ "$(curl -s --max-time 10 "http://127.0.0.1:$port/chimebox/top2.php?first_name=A&last_name=B&addr=C&country=D&score=17999")" = 1 ] ||
  fail "the restarted server does not answer a place"
stop_score_server_process
stored=" $(sqlite3 "$db" 'SELECT first_name FROM scores;' | tr '\n' ' ')"
for i in $acknowledged; do
  case "$stored" in *" P$i "*) ;; *) fail "P$i was acknowledged and is not stored after the restart" ;; esac
done
[ -n "$acknowledged" ] || fail "nothing was acknowledged"

if [ "$installed" = 1 ]; then
  step "Removed: the scores stay"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$name" >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; fail "apt-get remove"; }
  [ -s /var/lib/$name/scores.db ] || fail "removing the package took the scores"
  [ -f /etc/default/$name ] || fail "removing the package took the options"
  step "Purged: the scores go, and it says so"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y "$name" >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log" >&2; fail "apt-get purge"; }
  installed=0
  grep "deleting the scores in /var/lib/private/$name" "$work/purge.log" ||
    fail "the purge did not say what it deletes: $(cat "$work/purge.log")"
  [ ! -e /var/lib/$name ] && [ ! -e /var/lib/private/$name ] && [ ! -e /etc/default/$name ] ||
    fail "the purge left the scores or the options"
  made_state=0
  [ "$made_private" = 1 ] && rmdir /var/lib/private
fi
echo PASS

#!/bin/bash
# The Windows installer as a player runs it, under Wine and a private X server, in a fresh
# Wine prefix of its own: a silent install into %LOCALAPPDATA%\Programs\Chimebox, the
# Start-menu shortcut to the installed chimebox.exe, the program's icon group, version
# information and manifest (read with icoutils' wrestool), the uninstall key's values; the
# installed game started from there with SDL's disk audio driver opens its window, is
# heard, and a level won with keys leaves its score in %APPDATA%\Chimebox\best.dat; a
# second install over the first keeps that score; the silent uninstall removes the
# program folder, the shortcut and the key, and leaves the player's folder. Prints the
# installer's size and the time of each install and uninstall.
#
#   wine_installer_test.sh SETUP_EXE WINDOW_PROBE
set -u
setup=$(realpath "$1")
window_probe=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x_session.sh"
game_runner=$here/../../cmake/wine-run.sh
version=$(basename "$setup" | sed -n 's/^chimebox-\(.*\)-windows-x64-setup\.exe$/\1/p')
[ -n "$version" ] || { echo "FAIL: $setup is not named chimebox-<version>-windows-x64-setup.exe" >&2; exit 1; }
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"

# One X server for the installs, the game and the uninstall: a Wine server keeps its
# desktop on the display it first saw, and outlives every program it runs.
start_x_session
export WINEPREFIX=$session_dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; end_x_session' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
started=$(date +%s.%N)
wine cmd /c exit </dev/null >/dev/null 2>&1
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
echo "a fresh prefix: $(seconds_since "$started") s"

# Windows' names of the player's folders, and where they lie here.
windows_env() { wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
program_w="$(windows_env LOCALAPPDATA)\\Programs\\Chimebox"
appdata_w=$(windows_env APPDATA)
program=$(unix_path "$program_w")
appdata=$(unix_path "$appdata_w")
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Chimebox.lnk"
best="$appdata/Chimebox/best.dat"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Chimebox'

install() {
  local started status=0
  started=$(date +%s.%N)
  wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the installer ended with status $status"
  echo "$1: $(seconds_since "$started") s"
  for f in chimebox.exe installed best.dat hrtf.dat menu uninstall.exe licences/Chimebox.txt; do
    [ -e "$program/$f" ] || fail "$1: no $f in $program"
  done
}

# reg_value NAME: the value's type and data as reg query prints them.
reg_value() {
  wine reg query "$uninstall_key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 \{1,\}\(REG_[A-Z_]*\) \{1,\}/\1 /p"
}

install "a silent install into a fresh prefix"
[ ! -e "$appdata/Chimebox" ] || fail "the installer made the player's folder"

echo "-- the Start-menu shortcut"
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
# The target as the shortcut holds it, in the 8-bit or the UTF-16 form.
{ strings -a "$shortcut"; strings -a -el "$shortcut"; } | grep -qiF "$program_w\\chimebox.exe" ||
  fail "the shortcut does not point at $program_w\\chimebox.exe"

echo "-- the program's resources"
exe=$program/chimebox.exe
resources=$(wrestool -l "$exe")
echo "$resources"
grep -q -- "--type=14 --name=128 " <<<"$resources" || fail "no icon group 128"
# icotool reads the PNG of the largest size from a file only, not from a pipe.
wrestool -x -t14 -n128 "$exe" >"$session_dir/icon128.ico"
sizes=$(icotool -l "$session_dir/icon128.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) .*/\1x\2/p' | sort -n | xargs)
echo "icon 128: $sizes"
[ "$sizes" = "16x16 24x24 32x32 48x48 256x256" ] || fail "icon 128 holds [$sizes]"
information=$(wrestool -x --raw -t16 "$exe" | strings -a -el)
for field in "ProductName Chimebox" "FileVersion $version" "ProductVersion $version" \
             "CompanyName The Chimebox developers"; do
  grep -A1 -x "${field%% *}" <<<"$information" | tail -n1 | grep -qxF "${field#* }" ||
    fail "the version information has no ${field%% *} '${field#* }'"
done
for field in FileDescription LegalCopyright; do
  grep -A1 -x "$field" <<<"$information" | tail -n1 | grep -q . || fail "no $field"
done
manifest=$(wrestool -x --raw -t24 "$exe")
for want in 'level="asInvoker"' PerMonitorV2 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  grep -qF "$want" <<<"$manifest" || fail "the manifest lacks $want"
done

echo "-- the uninstall key"
expect_value() {
  local got
  got=$(reg_value "$1")
  [ "$got" = "$2" ] || fail "$1 is [$got], not [$2]"
}
expect_value DisplayName "REG_SZ Chimebox"
expect_value DisplayVersion "REG_SZ $version"
expect_value Publisher "REG_SZ The Chimebox developers"
expect_value DisplayIcon "REG_SZ $program_w\\chimebox.exe,0"
expect_value UninstallString "REG_SZ \"$program_w\\uninstall.exe\""
expect_value QuietUninstallString "REG_SZ \"$program_w\\uninstall.exe\" /S"
size=$(reg_value EstimatedSize)
kib=$(( ${size#REG_DWORD } ))
[ "$kib" -gt 1000 ] || fail "EstimatedSize is [$size]"
echo "EstimatedSize: $kib KiB"

echo "-- the installed game, a level won"
installed_best=$(md5sum <"$program/best.dat")
play_game "$exe" 40
t=$(now)
pause 1.5
heard "the introduction" "$(at "$t" 0.3)" 0.8
win_level
expect_won_score "$best"
[ "$(md5sum <"$program/best.dat")" = "$installed_best" ] || fail "the installed best.dat changed"
key Escape
status=0
wait_game_exit 20 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -q "Error!" "$session_dir/stderr"; then fail "the program reported an error"; fi
kept=$(md5sum <"$best")

install "a second install over the first"
[ "$(md5sum <"$best")" = "$kept" ] || fail "the second install changed $best"
expect_value DisplayVersion "REG_SZ $version"

echo "-- the silent uninstall"
started=$(date +%s.%N)
# As Windows runs it: the uninstaller copies itself out of the folder it removes and ends
# at once, the copy working on; done when the folder, which goes last, is gone.
wine "$program_w\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller did not start"
tries=0
while [ -e "$program" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 600 ] || fail "$program is still there after 60 s: $(cd "$program" && find . | head)"
  sleep 0.1
done
echo "the silent uninstall: $(seconds_since "$started") s"
[ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
if wine reg query "$uninstall_key" </dev/null >/dev/null 2>&1; then fail "the uninstall left the key $uninstall_key"; fi
[ "$(md5sum <"$best")" = "$kept" ] || fail "the uninstall changed $best"
echo "PASS"

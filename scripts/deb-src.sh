#!/usr/bin/env bash
# Source packages for the cross builds (apt-get source libsdl2): a deb-src twin of each of
# the machine's own deb entries, so the sources come from the same archive and suites as
# its binaries; the package lists are updated when one is added.
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  tmp=$(mktemp -d)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas with the deb type, made deb-src only.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:([^\n]*[ \t])?deb([ \t][^\n]*)?(\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$f" >>"$tmp/chimebox-deb-src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$tmp/chimebox-deb-src.list"
  done
  for f in "$tmp"/*; do
    [ -s "$f" ] && $SUDO install -m 644 "$f" /etc/apt/sources.list.d/
  done
  rm -rf "$tmp"
  $SUDO apt-get update -qq
fi

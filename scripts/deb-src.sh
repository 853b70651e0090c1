#!/usr/bin/env bash
# Source packages for the cross builds (apt-get source libsdl2): a deb-src twin of each of
# the machine's own deb entries, so the sources come from the same archive and suites as
# its binaries. The lists are fetched only when that twin is new or its lists were never
# fetched: a run with nothing to do needs no root.
set -euo pipefail
. "$(dirname "$0")/as_root.sh"
# sources_lists [--no-release-info]: lists fetched (with the option: only configured).
sources_lists() { apt-get indextargets "$@" --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; }
if ! sources_lists --no-release-info; then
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
  chmod 755 "$tmp"
  for f in "$tmp"/*; do
    if [ -s "$f" ]; then
      root_line="sudo bash $0" as_root "Debian's source lists, for SDL2's sources" \
        install -m 644 "$f" /etc/apt/sources.list.d/
    fi
  done
  rm -rf "$tmp"
fi
sources_lists || root_line="apt-get update" as_root "Fetching the source lists" apt-get update -qq

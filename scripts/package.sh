#!/usr/bin/env bash
# Makes a package of the game, installing what it needs (as root, or with sudo).
#
#   package.sh [deb]   dist/chimebox_<version>_<arch>.deb, the Debian package
#                      (scripts/package-deb.sh: a Release build from scratch in build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-deb}" in
  deb) bash scripts/package-deb.sh ;;
  *) echo "usage: package.sh [deb]" >&2; exit 2 ;;
esac

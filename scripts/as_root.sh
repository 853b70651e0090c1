# Root for the one step that needs it (sourced by the scripts that install packages, not
# run). Everything else runs as the user who typed the command; a run that finds nothing
# to do never calls sudo.
#
# as_root WHY COMMAND...   COMMAND as root: directly when root, otherwise through sudo
#                          after one line saying what it does and why; where sudo is
#                          missing or refused, prints the command to run as root
#                          ($root_line when set) and stops the script
# missing_packages PKG...  prints those of PKG that are not installed, one a line
# install_packages WHY PKG...
#                          installs those of PKG that are missing (apt-get update first),
#                          nothing at all when none is
# own_files PATH           stops, with the one command that gives them back, when a file
#                          in PATH belongs to someone else (an earlier run as root)

as_root() {
  local why=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
    return
  fi
  if command -v sudo >/dev/null; then
    echo "$why: running as root with sudo (only this step needs root): $*"
    sudo "$@" && return
  else
    echo "$why: this step needs root, and sudo is not installed." >&2
  fi
  echo "Run this as root, then your command again:" >&2
  echo "    ${root_line:-$*}" >&2
  exit 1
}

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_packages() {
  local why=$1
  shift
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -ne 0 ] || return 0
  echo "$why: missing Debian packages: ${missing[*]}"
  local root_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  as_root "Package lists" apt-get update -qq
  as_root "Installing the missing packages" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

own_files() {
  [ "$(id -u)" -ne 0 ] && [ -e "$1" ] || return 0
  local foreign
  foreign=$(find "$1" ! -user "$(id -u)" -print -quit 2>/dev/null)
  [ -n "$foreign" ] || return 0
  echo "$foreign belongs to $(stat -c %U "$foreign"), not to you (left by a run as root?); give $1 back once with:" >&2
  echo "    sudo chown -R $(id -un): $1" >&2
  exit 1
}

#!/usr/bin/env bash
# Installs the Debian packages Chimebox builds, runs and tests with (only what is missing).
set -euo pipefail

# What builds the game, its data and its tools.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libmysofa-dev libmysofa-utils libsoxr-dev libcurl4-openssl-dev
  festival-dev festvox-us-slt-hts libcairo2-dev fonts-dejavu-core
  libcpp-httplib-dev libsqlite3-dev libpq-dev
)
# What makes and checks the Debian package (scripts/package-deb.sh, and the test run's
# test of it): all but lintian are on most machines already.
PACKAGING=(dpkg-dev lintian desktop-file-utils appstream)
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=("${PACKAGING[@]}")
elif [ "${1:-}" != "--play" ]; then
  PACKAGES+=("${PACKAGING[@]}")
  # What the tests, the benchmarks and the fuzzers need besides.
  PACKAGES+=(
    libgtest-dev libgmock-dev libbenchmark-dev libopenal-dev
    clang-14 libclang-rt-14-dev
    xvfb xdotool libx11-dev sox sqlite3
    # The data test holds the spoken files against the voice's own output.
    festival
    # SDL draws its message boxes with a core X font that a bare X server lacks.
    xfonts-base
    # The score server's tests and load benchmark: a real PostgreSQL, a real browser,
    # an HTTP load generator.
    postgresql chromium wrk
    # The score service as an operator runs it: nginx in front with TLS, certificates made
    # by the test, a trust store made as an operator makes one, a client that picks its
    # address, and the service package's unit read by systemd-analyze.
    nginx openssl ca-certificates curl systemd
    # Real sound servers for the end-to-end test and the key-to-sink benchmark, which
    # presses keys through XTest.
    pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon libxtst-dev
  )
  # The browser test installs its drivers with npm; a machine may already carry its own
  # Node.js (with npm inside), which Debian's npm would conflict with.
  command -v npm >/dev/null || PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

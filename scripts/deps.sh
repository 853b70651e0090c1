#!/usr/bin/env bash
# Installs the Debian packages Chimebox builds, runs and tests with (only what is missing;
# root for that step alone, see as_root.sh). A package is one more word in PACKAGES.
#   deps.sh --play      what builds and plays the game
#   deps.sh --package   that, and what makes and checks the Debian package
#   deps.sh             everything the test command needs
set -euo pipefail
. "$(dirname "$0")/as_root.sh"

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
why="What builds and plays the game"
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=("${PACKAGING[@]}")
  why="What builds the game and its Debian package"
elif [ "${1:-}" != "--play" ]; then
  why="What builds and tests the game"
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
    # The README's commands tried in a clone by a user made for the test, with sudo rights.
    git sudo
  )
  # The browser test installs its drivers with npm; a machine may already carry its own
  # Node.js (with npm inside), which Debian's npm would conflict with.
  command -v npm >/dev/null || PACKAGES+=(nodejs npm)
fi

install_packages "$why" "${PACKAGES[@]}"

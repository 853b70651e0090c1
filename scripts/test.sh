#!/usr/bin/env bash
# Sets up, builds from scratch and runs every test: the suite (unit, scenario and
# end-to-end tests of the real binary), the Debian package made from the native build and
# played as installed (root only), the README's commands tried at a desktop by a user made
# for it (root only), the Windows build's suite under Wine with a smoke test of its zip,
# the suite again under the address and undefined sanitizers, and a short run of every
# fuzz target.
#
# Run it as yourself: only installing missing packages needs root (sudo, asked for at the
# start and only then). A part that needs root says so in one line and is skipped.
#
# A new part: a line `part "What it does"` before its commands. A part that runs a CTest
# suite tees it into build/NAME-ctest.log, which the closing count reads; one that needs
# root prints one "SKIP: why" line and exits 77 otherwise (see the package test's part).
# What a part needs to install goes into a deps script's PACKAGES, run in the set-up.
# CHIMEBOX_TEST_PARTS=N stops after the set-up and the N parts that follow it (0: the set-up
# alone); the closing count still comes last.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
PARTS=${CHIMEBOX_TEST_PARTS:-}

# The closing line: every test of every suite this run ran (set -o pipefail has already
# stopped the script on any failure), after the time each part took.
finish() {
  local passed logs
  logs=$(shopt -s nullglob; echo build/*-ctest.log)
  passed=$(cat /dev/null $logs |
    sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\2 \1/p' |
    awk '{p += $1 - $2; f += $2} END {print p + 0 " passed, " f + 0 " failed"}')
  printf 'Time by part: %s\n' "$(IFS=';'; echo "${part_times[*]}" | sed 's/;/, /g')"
  echo "$passed"
}

# part NAME: closes the part before (its time is kept for the last line) and opens NAME;
# past the parts asked for, ends the run there.
part_name="Set-up (packages)"
part_start=$SECONDS
part_times=()
part() {
  part_times+=("$part_name $((SECONDS - part_start)) s")
  if [ "$1" = end ] || { [ -n "$PARTS" ] && [ "${#part_times[@]}" -gt "$PARTS" ]; }; then
    finish
    exit 0
  fi
  part_name=$1
  part_start=$SECONDS
  echo "== $1"
}

. scripts/as_root.sh
own_files build
# Every package first, so that a password, if one is needed, is asked for before the run.
bash scripts/deps.sh
bash scripts/windows-deps.sh
bash scripts/web-deps.sh
mkdir -p build
rm -f build/*-ctest.log

part "Build and test (release)"
# Every cache setting given, whatever an earlier configure of this folder kept.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DCHIMEBOX_BENCH=ON -DCHIMEBOX_SANITIZE=OFF -DCHIMEBOX_FUZZ=OFF >/dev/null
cmake --build build/release -j "$JOBS"
(cd build/release && ctest --output-on-failure -j "$JOBS") | tee build/release-ctest.log

part "The Debian package from that build: installed, played by a user made for it, purged"
status=0
bash tests/e2e/deb_test.sh build/release build/release/tests/e2e/window_probe || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"

part "The README's commands at a desktop: played and tested by a user made for it"
status=0
bash tests/e2e/desktop_test.sh build/release/tests/e2e/window_probe || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"

part "Windows: cross build, the suite under Wine, the zip, the smoke test"
JOBS=$JOBS bash scripts/test-windows.sh

part "Browser: the build, its package, the page played in chromium from the score server"
JOBS=$JOBS bash scripts/test-web.sh

part "Build and test (address and undefined sanitizers)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
  -DCHIMEBOX_SANITIZE=ON -DCHIMEBOX_BENCH=OFF -DCHIMEBOX_FUZZ=OFF >/dev/null
cmake --build build/sanitize -j "$JOBS"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$JOBS") | tee build/sanitize-ctest.log

if [ -d tests/fuzz ]; then
  part "Fuzz (${FUZZ_SECONDS} s a target)"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCHIMEBOX_FUZZ=ON -DBUILD_TESTING=OFF -DCHIMEBOX_BENCH=OFF -DCHIMEBOX_DATA=OFF >/dev/null
  cmake --build build/fuzz -j "$JOBS" --target chimebox_fuzzers
  bash tests/fuzz/run_all.sh build/fuzz "$FUZZ_SECONDS"
fi
part end

#!/usr/bin/env bash
# Sets up, builds from scratch and runs every test: the suite (unit, scenario and
# end-to-end tests of the real binary), the Windows build's suite under Wine with a smoke
# test of its zip, the Debian package made from the native build and played as installed
# (root only), the suite again under the address and undefined sanitizers, and a short run
# of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

# part NAME: closes the part before (its time is kept for the last line) and opens NAME.
part_name="Set-up (packages)"
part_start=$SECONDS
part_times=()
part() {
  part_times+=("$part_name $((SECONDS - part_start)) s")
  part_name=$1
  part_start=$SECONDS
  [ "$1" = end ] || echo "== $1"
}

bash scripts/deps.sh

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

part "Build and test (release)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$JOBS"
(cd build/release && ctest --output-on-failure -j "$JOBS") | tee build/release-ctest.log

part "The Debian package from that build: installed, played by a user made for it, purged"
status=0
bash tests/e2e/deb_test.sh build/release build/release/tests/e2e/window_probe || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"

part "Windows: cross build, the suite under Wine, the zip, the smoke test"
JOBS=$JOBS bash scripts/test-windows.sh

part "Browser: the build, its package, the page played in chromium from the score server"
JOBS=$JOBS bash scripts/test-web.sh

part "Build and test (address and undefined sanitizers)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCHIMEBOX_SANITIZE=ON -DCHIMEBOX_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$JOBS"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$JOBS") | tee build/sanitize-ctest.log

if [ -d tests/fuzz ]; then
  part "Fuzz (${FUZZ_SECONDS} s a target)"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCHIMEBOX_FUZZ=ON -DBUILD_TESTING=OFF -DCHIMEBOX_BENCH=OFF -DCHIMEBOX_DATA=OFF >/dev/null
  cmake --build build/fuzz -j "$JOBS" --target chimebox_fuzzers
  bash tests/fuzz/run_all.sh build/fuzz "$FUZZ_SECONDS"
fi
# One closing line for the whole run: every test of both suites (set -o pipefail has
# already stopped the script on any failure).
passed=$(cat build/release-ctest.log build/windows-ctest.log build/sanitize-ctest.log |
  sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\2 \1/p' |
  awk '{p += $1 - $2; f += $2} END {print p " passed, " f " failed"}')
part end
printf 'Time by part: %s\n' "$(IFS=';'; echo "${part_times[*]}" | sed 's/;/, /g')"
echo "$passed"

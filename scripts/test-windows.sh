#!/usr/bin/env bash
# The Windows build's part of scripts/test.sh, after the native build (build/release,
# whose data and tools the cross build uses): SDL2 and GoogleTest cross-built from
# Debian's sources, the cross build, its suite under Wine (build/windows-ctest.log), the
# zip and the installer, the smoke test of the zip and the test of the installer (in a
# prefix of its own) under Wine and Xvfb. Prints the time of each step.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

# A Wine prefix of this run's own, made afresh; its server is started with its output
# going nowhere (one that holds CTest's pipe makes every test slow, and can hang CTest)
# and stopped on the way out.
export WINEPREFIX=$PWD/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash scripts/windows-deps.sh
timed() { local start=$SECONDS; "$@"; echo "   ($1 ${2:-}: $((SECONDS - start)) s)"; }
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
start=$SECONDS
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
echo "   (a fresh Wine prefix: $((SECONDS - start)) s)"
timed bash scripts/windows-libs.sh build/sdl2-mingw
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCHIMEBOX_WINDOWS_LIBS="$PWD/build/sdl2-mingw/prefix" \
  -DCHIMEBOX_NATIVE_BUILD="$PWD/build/release" >/dev/null
timed cmake --build build/windows -j "$JOBS"
start=$SECONDS
# On a busy machine Wine now and then fails to start a program at all (no output, gone in
# 30 ms); a second run tells that from a test that fails, which fails both times.
(cd build/windows && ctest --output-on-failure -j "$JOBS" --repeat until-pass:2) | tee build/windows-ctest.log
echo "   (the suite under Wine: $((SECONDS - start)) s)"
timed bash scripts/package.sh windows
timed bash tests/windows/wine_smoke_test.sh dist/chimebox-*-windows-x64.zip build/release/tests/e2e/window_probe
timed bash tests/windows/wine_installer_test.sh dist/chimebox-*-windows-x64-setup.exe build/release/tests/e2e/window_probe
wineserver -k 2>/dev/null || true

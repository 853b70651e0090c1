#!/usr/bin/env bash
# Cross-builds for Windows, static, the libraries the game and its tests link: SDL2 from
# Debian's own source package of libsdl2, GoogleTest from Debian's googletest sources
# (/usr/src/googletest). Installs them under WORK/prefix (default build/sdl2-mingw).
# Needs scripts/windows-deps.sh first.
#   windows-libs.sh [WORK] [sdl2|gtest|all]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WORK=${1:-build/sdl2-mingw}
WHAT=${2:-all}
PREFIX=$ROOT/$WORK/prefix
JOBS=${JOBS:-$(nproc)}
TOOLCHAIN=$ROOT/cmake/toolchain-mingw64.cmake
mkdir -p "$WORK"

if [ "$WHAT" = all ] || [ "$WHAT" = sdl2 ]; then
  rm -rf "$WORK/src" "$WORK/sdl2"
  mkdir -p "$WORK/src"
  # apt-get source unpacks into the current folder; as root it warns about its sandbox user.
  (cd "$WORK/src" && apt-get source -qq libsdl2 2>&1 | grep -v "Download is performed unsandboxed" || true)
  src=$(find "$WORK/src" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
  [ -n "$src" ] && [ -f "$src/CMakeLists.txt" ] || { echo "libsdl2 source not unpacked" >&2; exit 1; }
  cmake -S "$src" -B "$WORK/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >"$WORK/sdl2-configure.log"
  cmake --build "$WORK/sdl2" -j "$JOBS" >"$WORK/sdl2-build.log"
  cmake --install "$WORK/sdl2" >/dev/null
  # Its licence goes into the package beside the game.
  mkdir -p "$PREFIX/share/licenses"
  cp "$src/LICENSE.txt" "$PREFIX/share/licenses/SDL2.txt"
  echo "SDL2 ($(basename "$src")) for Windows in $PREFIX"
fi

if [ "$WHAT" = all ] || [ "$WHAT" = gtest ]; then
  rm -rf "$WORK/gtest"
  cmake -S /usr/src/googletest -B "$WORK/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -Dgtest_disable_pthreads=OFF >"$WORK/gtest-configure.log"
  cmake --build "$WORK/gtest" -j "$JOBS" >"$WORK/gtest-build.log"
  cmake --install "$WORK/gtest" >/dev/null
  echo "GoogleTest $(dpkg-query -W -f='${Version}' googletest) for Windows in $PREFIX"
fi

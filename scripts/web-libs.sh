#!/usr/bin/env bash
# Builds for the browser, static, with Debian's emscripten, the SDL2 the game links: from
# Debian's own source package of libsdl2 (emscripten's ports would download theirs, and
# Debian's emscripten keeps its library cache frozen). Installs it under WORK/prefix
# (default build/sdl2-web). Kept when it is there already for the same source version, so
# that a rebuild costs nothing. Needs scripts/web-deps.sh first.
#   web-libs.sh [WORK]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WORK=${1:-build/sdl2-web}
PREFIX=$ROOT/$WORK/prefix
JOBS=${JOBS:-$(nproc)}
# Debian's emscripten with Debian's python, whatever else comes first on the PATH.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
mkdir -p "$WORK"

version=$(apt-cache policy libsdl2-dev 2>/dev/null | sed -n 's/^ *Candidate: *//p')
if [ -f "$PREFIX/lib/libSDL2.a" ] && [ "$(cat "$PREFIX/version" 2>/dev/null)" = "$version" ]; then
  echo "SDL2 $version for the browser in $PREFIX (kept)"
  exit 0
fi

rm -rf "$WORK/src" "$WORK/sdl2" "$PREFIX"
mkdir -p "$WORK/src"
# apt-get source unpacks into the current folder; as root it warns about its sandbox user.
(cd "$WORK/src" && apt-get source -qq libsdl2 2>&1 | grep -v "Download is performed unsandboxed" || true)
src=$(find "$WORK/src" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
[ -n "$src" ] && [ -f "$src/CMakeLists.txt" ] || { echo "libsdl2 source not unpacked" >&2; exit 1; }
# Only what the game uses: video (the canvas), events, audio, timers, the game controller. No threads: the page
# is served without the cross-origin isolation that shared memory needs.
emcmake cmake -S "$src" -B "$WORK/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF \
  -DSDL_OPENGLES=OFF -DSDL_OPENGL=OFF -DSDL_RENDER=OFF \
  >"$WORK/sdl2-configure.log"
cmake --build "$WORK/sdl2" -j "$JOBS" >"$WORK/sdl2-build.log"
cmake --install "$WORK/sdl2" >/dev/null
mkdir -p "$PREFIX/share/licenses"
cp "$src/LICENSE.txt" "$PREFIX/share/licenses/SDL2.txt"
echo "$version" >"$PREFIX/version"
echo "SDL2 ($(basename "$src")) for the browser in $PREFIX"

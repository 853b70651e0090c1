#!/usr/bin/env bash
# Makes a package of the game, installing what it needs (as root, or with sudo).
#
#   package.sh windows   dist/chimebox-<version>-windows-x64.zip: one folder Chimebox/ with
#                        chimebox.exe (system DLLs only), the data, an empty best.dat,
#                        config.dat.example, README.txt and the licences of what it carries;
#                        and beside it dist/chimebox-<version>-windows-x64-setup.exe, the
#                        installer (res/windows/chimebox.nsi) of the same files, marked as
#                        installed
#   package.sh web       dist/chimebox-<version>-web/ and its .zip: the game for the browser
#                        (index.html, the page's script, chimebox.js and chimebox.wasm,
#                        the data under data/ with its list data/files.txt, each text
#                        and program file also gzipped beside it), served by
#                        chimebox-score-server --web
#   package.sh [deb]     dist/chimebox_<version>_<arch>.deb, the Debian package
#                        (scripts/package-deb.sh: a Release build from scratch in build/deb)
#   package.sh server    dist/chimebox-score-server_<version>_<arch>.deb, the score service
#                        (scripts/package-server-deb.sh: the server alone, in build/server-deb)
#
# Build folders of the zip: build/release (native: the data and the tools that make it),
# build/sdl2-mingw (SDL2 and GoogleTest cross-built), build/windows (the cross build).
# Of the browser's: build/release, build/sdl2-web (SDL2 for the browser), build/web.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

step() { echo "== $* ($(date -u +%T))"; }

# The data, the HRTF table and the icon, built natively in build/release: the same bytes
# for every system.
native_data() {
  step "Native build: the data, the HRTF table and the icon"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j "$JOBS" --target chimebox_data chimebox_hrtf chimebox_icons
}

windows() {
  bash scripts/deps.sh
  bash scripts/windows-deps.sh
  native_data

  if [ ! -f build/sdl2-mingw/prefix/lib/libSDL2.a ] || [ ! -f build/sdl2-mingw/prefix/lib/libgtest.a ]; then
    step "SDL2 and GoogleTest for Windows"
    bash scripts/windows-libs.sh build/sdl2-mingw
  fi

  step "Cross build: chimebox.exe"
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
    -DCHIMEBOX_WINDOWS_LIBS="$ROOT/build/sdl2-mingw/prefix" \
    -DCHIMEBOX_NATIVE_BUILD="$ROOT/build/release" >/dev/null
  cmake --build build/windows -j "$JOBS" --target chimebox

  step "The zip"
  local version game exe stage folder zip
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
  game=build/release/game
  exe=build/windows/game/chimebox.exe
  # Only system DLLs: anything else would have to travel beside the exe.
  local imports
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  for dll in $imports; do
    case "$dll" in
      advapi32.dll|gdi32.dll|imm32.dll|kernel32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|setupapi.dll|\
      shell32.dll|user32.dll|version.dll|wininet.dll|winmm.dll|ws2_32.dll|dinput8.dll|uuid.dll) ;;
      *) echo "chimebox.exe needs $dll, which is not part of Windows" >&2; exit 1 ;;
    esac
  done

  stage=build/windows/package
  folder=$stage/Chimebox
  rm -rf "$stage"
  mkdir -p "$folder/licences"
  x86_64-w64-mingw32-strip -o "$folder/chimebox.exe" "$exe"
  for dir in menu game score level1 learn TestSpk; do
    mkdir -p "$folder/$dir"
    cp "$game/$dir"/*.vgz "$folder/$dir/"
  done
  cp "$game/title.bmp" "$game/icon.bmp" "$game/icon16.bmp" "$game/about.bmp" "$game/hrtf.dat" "$folder/"
  : >"$folder/best.dat"
  cp res/config.dat.example "$folder/"
  # Windows' own line ends, so that every editor shows the lines.
  sed 's/\r*$/\r/' res/windows/README.txt >"$folder/README.txt"
  cp build/sdl2-mingw/prefix/share/licenses/SDL2.txt "$folder/licences/SDL2.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$folder/licences/mingw-w64-runtime.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licences/gcc-runtime.txt"
  cp /usr/share/doc/libmysofa1/copyright "$folder/licences/hrtf-data-libmysofa.txt"
  cp LICENSE "$folder/licences/Chimebox.txt"
  cp /usr/share/doc/festvox-us-slt-hts/copyright "$folder/licences/speech-voice-festvox-us-slt-hts.txt"
  for f in "$folder"/licences/*.txt; do sed -i 's/\r*$/\r/' "$f"; done

  mkdir -p dist
  zip="dist/chimebox-$version-windows-x64.zip"
  rm -f "$zip"
  (cd "$stage" && zip -q -r -X "$ROOT/$zip" Chimebox)
  echo "$zip: $(stat -c %s "$zip") bytes, $(unzip -Z1 "$zip" | grep -vc '/$') files"

  step "The installer"
  local installer program list setup
  installer=build/windows/installer
  program=$installer/Chimebox
  rm -rf "$installer"
  mkdir -p "$installer"
  cp -r "$folder" "$program"
  sed 's/\r*$/\r/' res/windows/installed >"$program/installed"
  sed 's/\r*$/\r/' LICENSE >"$installer/LICENSE.txt"
  # The uninstaller removes exactly what was installed: each file, then each folder,
  # the deepest first.
  list=$installer/uninstall-list.nsh
  (cd "$program" &&
    find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|' &&
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') >"$list"
  setup="dist/chimebox-$version-windows-x64-setup.exe"
  rm -f "$setup"
  makensis -V2 -DVERSION="$version" -DSOURCE="$ROOT/$program" -DICON="$ROOT/build/release/windows/chimebox.ico" \
    -DLICENSE="$ROOT/$installer/LICENSE.txt" -DFILE_LIST="$ROOT/$list" -DOUTFILE="$ROOT/$setup" \
    res/windows/chimebox.nsi
  echo "$setup: $(stat -c %s "$setup") bytes"
}

web() {
  bash scripts/deps.sh
  bash scripts/web-deps.sh
  native_data

  # Debian's emscripten with Debian's python, whatever else comes first on the PATH.
  export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
  step "SDL2 for the browser"
  bash scripts/web-libs.sh build/sdl2-web

  step "The browser build: chimebox.js, chimebox.wasm"
  cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-web.cmake" \
    -DCHIMEBOX_WEB_LIBS="$ROOT/build/sdl2-web/prefix" >/dev/null
  cmake --build build/web -j "$JOBS" --target chimebox

  step "The folder and its zip"
  local version game name stage folder data zip
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/web/CMakeCache.txt)
  game=build/release/game
  name="chimebox-$version-web"
  stage=build/web/package
  folder=$stage/$name
  data=$folder/data
  rm -rf "$stage"
  mkdir -p "$data" "$folder/licences"
  cp res/web/index.html res/web/chimebox-page.js build/web/game/chimebox.js \
    build/web/game/chimebox.wasm "$folder/"
  # Every recording, in its folder.
  (cd "$game" && find . -mindepth 2 -name '*.vgz' -printf '%P\0') | (cd "$game" && xargs -0 cp --parents -t "$ROOT/$data")
  # The data folder of an installed game, as the game finds it (the marker says so): the
  # player's best.dat is copied from the empty one into the browser's storage.
  cp "$game"/*.bmp "$game/hrtf.dat" "$data/"
  : >"$data/best.dat"
  : >"$data/installed"
  (cd "$data" && find . -type f ! -name files.txt -printf '%s %P\n' | LC_ALL=C sort -k2 >files.txt)
  cp build/sdl2-web/prefix/share/licenses/SDL2.txt "$folder/licences/SDL2.txt"
  cp /usr/share/doc/libmysofa1/copyright "$folder/licences/hrtf-data-libmysofa.txt"
  # Precompressed for the server: what gzip makes smaller (the recordings are compressed
  # already).
  find "$folder" -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.txt' \
    -o -name '*.bmp' -o -name '*.dat' \) -size +1k -exec gzip -9 -n -k {} +

  mkdir -p dist
  rm -rf "dist/$name"
  cp -r "$folder" "dist/$name"
  zip="dist/$name.zip"
  rm -f "$zip"
  (cd "$stage" && zip -q -r -X "$ROOT/$zip" "$name")
  echo "dist/$name: $(find "dist/$name" -type f | wc -l) files; $zip: $(stat -c %s "$zip") bytes"
  local f
  for f in chimebox.wasm chimebox.js; do
    echo "  $f: $(stat -c %s "$folder/$f") bytes, gzipped $(stat -c %s "$folder/$f.gz")"
  done
}

case "${1:-deb}" in
  windows) windows ;;
  web) web ;;
  deb) bash scripts/package-deb.sh ;;
  server) bash scripts/package-server-deb.sh ;;
  *) echo "usage: package.sh [deb|windows|web|server]" >&2; exit 2 ;;
esac

# Build for the browser with Debian's emscripten: its own toolchain file, and the SDL2 built
# for the browser from Debian's source package (scripts/web-libs.sh) found as a target's.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Before emscripten's own sysroot, whose SDL2 is the port that would be downloaded.
set(CHIMEBOX_WEB_LIBS "" CACHE PATH "Prefix of SDL2 built for the browser")
list(PREPEND CMAKE_FIND_ROOT_PATH ${CHIMEBOX_WEB_LIBS})

# Emscripten's JavaScript optimiser needs Debian's node modules (acorn), which a node that
# is not Debian's own does not look for.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# Cross-build for 64-bit Windows with Debian's mingw-w64, posix thread variant
# (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CHIMEBOX_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CHIMEBOX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHIMEBOX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CHIMEBOX_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only: mingw-w64's own and the cross-built SDL2 and
# GoogleTest (scripts/windows-libs.sh); programs from the build machine.
set(CHIMEBOX_WINDOWS_LIBS "" CACHE PATH "Prefix of the cross-built SDL2 and GoogleTest")
set(CMAKE_FIND_ROOT_PATH /usr/${CHIMEBOX_MINGW_TRIPLE} ${CHIMEBOX_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in: the program needs system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

# The Windows build's own tests, included from tests/CMakeLists.txt in a cross build. Every
# test program runs under Wine (CMAKE_CROSSCOMPILING_EMULATOR); the score server and the
# data come from the native build (CHIMEBOX_NATIVE_BUILD).
#
# Left out here, with the reason:
#   replay_test                   drives the replay tool through a POSIX shell (popen, $?)
#   settings_test                 takes write permission away with chmod, asks geteuid (the
#                                 Windows settings file layer is tested in win32_files_test)
#   linux_player_folders_test     the XDG folders (the Windows ones: win32_files_test)
#   sdl_audio_output_test,
#   play_and_wait_lost_test       choose SDL's disk driver with setenv and write to /dev/full
#   tests/net: http_client_test   the libcurl client (the WinINet one has its own tests below)
#   tests/net: score_server_test,
#              send_score_test    run the reference server in-process: Debian has cpp-httplib
#                                 and SQLite for Linux only (the WinINet tests below reach the
#                                 native server instead)
#   tests/e2e, best_dat_kept      the Linux binary under X (window probe, xdotool), the native
#                                 install; the Windows program has its own smoke test
#                                 (tests/windows/wine_smoke_test.sh, run on the zip)

# The data tests read the native build's game folder through the Windows file layer.
add_library(chimebox_loudness STATIC ${CMAKE_SOURCE_DIR}/tools/databuild/loudness.cpp)
target_include_directories(chimebox_loudness PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(chimebox_tests PRIVATE CHIMEBOX_GAME_DIR="${CHIMEBOX_NATIVE_GAME_DIR}")
target_link_libraries(chimebox_tests PRIVATE chimebox_loudness)

# Files and the executable's path through the wide-character calls.
add_executable(win32_files_tests ${CMAKE_CURRENT_LIST_DIR}/win32_files_test.cpp)
target_link_libraries(win32_files_tests PRIVATE chimebox_platform_api GTest::gtest_main)
gtest_discover_tests(win32_files_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# The WinINet client against loopback servers: scripted ones inside the test, and the
# native reference score server, which the driver script starts and checks afterwards.
add_executable(wininet_client_tests ${CMAKE_CURRENT_LIST_DIR}/wininet_client_test.cpp)
target_link_libraries(wininet_client_tests PRIVATE chimebox_platform_api ws2_32 GTest::gtest_main)
gtest_discover_tests(wininet_client_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-WinInetWithScoreServer.*"
                     PROPERTIES LABELS unit)
add_test(NAME wininet_score_server
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wininet_score_server.sh
          ${CHIMEBOX_NATIVE_BUILD}/tools/chimebox-score-server ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:wininet_client_tests>)
set_tests_properties(wininet_score_server PROPERTIES LABELS unit TIMEOUT 120)


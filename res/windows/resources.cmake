# chimebox.exe's resources, compiled by windres: the icon the native build drew, the
# version information from the project's version, and the application manifest. Included
# by the top level, where the program's target is.
set(CHIMEBOX_WINDOWS_ICON ${CHIMEBOX_NATIVE_BUILD}/windows/chimebox.ico)
if(NOT EXISTS "${CHIMEBOX_WINDOWS_ICON}")
  message(FATAL_ERROR "CHIMEBOX_NATIVE_BUILD: no Windows icon in '${CHIMEBOX_NATIVE_BUILD}/windows' (its target chimebox_icons draws it)")
endif()
set(CHIMEBOX_WINDOWS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/chimebox.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/chimebox.rc.in ${CMAKE_BINARY_DIR}/res/windows/chimebox.rc @ONLY)
target_sources(chimebox PRIVATE ${CMAKE_BINARY_DIR}/res/windows/chimebox.rc)
# windres reads them through the .rc, which CMake does not scan.
set_property(SOURCE ${CMAKE_BINARY_DIR}/res/windows/chimebox.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CHIMEBOX_WINDOWS_ICON} ${CHIMEBOX_WINDOWS_MANIFEST})

# Release zips: `cmake --build --preset win64 --target package` (or win32) makes
# Pelmora-<version>-win64.zip (or -win32.zip) in the build folder, with one top folder
# that holds pelmora.exe, the Japanese manual and the licence. Both texts go in with
# Windows line ends, so that Notepad on every Windows the builds start on shows them.
set(pelmora_package_texts "${CMAKE_BINARY_DIR}/package-texts")

# The licence with Windows line ends, under a name that Windows opens in Notepad.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" pelmora_license)
string(REPLACE "\r\n" "\n" pelmora_license "${pelmora_license}")
file(CONFIGURE OUTPUT "${pelmora_package_texts}/LICENSE.txt" CONTENT "${pelmora_license}" @ONLY
     NEWLINE_STYLE WIN32)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

install(TARGETS pelmora RUNTIME DESTINATION . COMPONENT program)
# The manual is kept in the repository as it ships: UTF-8 with a byte-order mark, CR LF.
install(FILES "${PROJECT_SOURCE_DIR}/docs/manual-ja.txt" "${pelmora_package_texts}/LICENSE.txt"
        DESTINATION . COMPONENT program)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Pelmora)
set(CPACK_PACKAGE_VENDOR "The Pelmora developers")
set(CPACK_PACKAGE_VERSION "${PELMORA_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Pelmora-${PELMORA_VERSION}-${PELMORA_WINDOWS_ARCH}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Only the program's own files: nothing that the test libraries might install.
set(CPACK_COMPONENTS_ALL program)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
include(CPack)

# Release zips: `cmake --build --preset win64 --target package` (or win32) makes
# Pelmora-<version>-win64.zip (or -win32.zip) in the build folder, with pelmora.exe, the
# Japanese readme and the licence at its root. No folder of the version: a new version
# unpacked over an old one replaces the program and leaves the Data folder beside it alone,
# and a package manager that records each item at the zip's root never records Data. Both
# texts go in with Windows line ends, so that Notepad on every Windows the builds start on
# shows them. scripts/release.sh packs the same files into reproducible zips.
set(pelmora_package_texts "${CMAKE_BINARY_DIR}/package-texts")

# The licence with Windows line ends, under a name that Windows opens in Notepad.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" pelmora_license)
string(REPLACE "\r\n" "\n" pelmora_license "${pelmora_license}")
file(CONFIGURE OUTPUT "${pelmora_package_texts}/LICENSE.txt" CONTENT "${pelmora_license}" @ONLY
     NEWLINE_STYLE WIN32)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

install(TARGETS pelmora RUNTIME DESTINATION . COMPONENT program)
# The readme is kept in the repository as it ships: UTF-8 with a byte-order mark, CR LF.
install(FILES "${PROJECT_SOURCE_DIR}/docs/readme.txt" "${pelmora_package_texts}/LICENSE.txt"
        DESTINATION . COMPONENT program)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Pelmora)
set(CPACK_PACKAGE_VENDOR "The Pelmora developers")
set(CPACK_PACKAGE_VERSION "${PELMORA_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Pelmora-${PELMORA_VERSION}-${PELMORA_WINDOWS_ARCH}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Only the program's own files: nothing that the test libraries might install.
set(CPACK_COMPONENTS_ALL program)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# One zip of one component: the build folder's install of the program's files alone (the
# check's zip names its own component instead).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Pelmora;program;/")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
include(CPack)

# The check for testers, apart from the users' zips: Pelmora-<version>-check-win64.zip (or
# -check-win32.zip) holds pelmora-check.exe, its short readme in Japanese and English and
# the licence, at its root as well. `cmake --build --preset win64 --target check-package`;
# the same CPack settings, with the check's component and name in place of the program's.
install(TARGETS pelmora-check RUNTIME DESTINATION . COMPONENT check)
install(FILES "${PROJECT_SOURCE_DIR}/docs/check-readme.txt" "${pelmora_package_texts}/LICENSE.txt"
        DESTINATION . COMPONENT check)
# The check's settings: CPack's own for the program, read first, then the check's
# component and name over them.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/CPackCheckConfig.cmake" CONTENT [=[
include("@CMAKE_BINARY_DIR@/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;Pelmora;check;/")
set(CPACK_COMPONENTS_ALL check)
set(CPACK_PACKAGE_FILE_NAME "Pelmora-@PELMORA_VERSION@-check-@PELMORA_WINDOWS_ARCH@")
]=] @ONLY)
add_custom_target(check-package
  COMMAND "${CMAKE_CPACK_COMMAND}" -G ZIP --config "${CMAKE_BINARY_DIR}/CPackCheckConfig.cmake"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  DEPENDS pelmora-check
  VERBATIM)

# Release zips: `cmake --build --preset win64 --target package` (or win32) makes
# Pelmora-<version>-win64.zip (or -win32.zip) in the build folder, with pelmora.exe, the
# Japanese readme and the licence at its root. No folder of the version: a new version
# unpacked over an old one replaces the program and leaves the Data folder beside it alone,
# and a package manager that records each item at the zip's root never records Data. Both
# texts go in with Windows line ends, so that Notepad on every Windows the builds start on
# shows them.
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

# Both zips come from the release's own packer (scripts/lib/pack.sh): the build folder's
# zips are the release's, the programs finished alike, the entries in the same order and
# with the commit's time.
set(pelmora_packer "${PROJECT_SOURCE_DIR}/scripts/lib/pack.sh")
# A build folder configured when CPack made the zips keeps CPack's settings, and CMake
# then keeps the name "package" for CPack's target.
file(REMOVE "${CMAKE_BINARY_DIR}/CPackConfig.cmake" "${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake"
     "${CMAKE_BINARY_DIR}/CPackCheckConfig.cmake")
add_custom_target(package
  COMMAND bash "${pelmora_packer}" "${CMAKE_BINARY_DIR}" program
          "${CMAKE_BINARY_DIR}/Pelmora-${PELMORA_VERSION}-${PELMORA_WINDOWS_ARCH}.zip"
  DEPENDS pelmora
  VERBATIM)

# The check for testers, apart from the users' zips: Pelmora-<version>-check-win64.zip (or
# -check-win32.zip) holds pelmora-check.exe, its short readme in Japanese and English and
# the licence, at its root as well. `cmake --build --preset win64 --target check-package`.
install(TARGETS pelmora-check RUNTIME DESTINATION . COMPONENT check)
install(FILES "${PROJECT_SOURCE_DIR}/docs/check-readme.txt" "${pelmora_package_texts}/LICENSE.txt"
        DESTINATION . COMPONENT check)
add_custom_target(check-package
  COMMAND bash "${pelmora_packer}" "${CMAKE_BINARY_DIR}" check
          "${CMAKE_BINARY_DIR}/Pelmora-${PELMORA_VERSION}-check-${PELMORA_WINDOWS_ARCH}.zip"
  DEPENDS pelmora-check
  VERBATIM)

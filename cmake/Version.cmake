# The program's version is written once, in src/platform/Version.h, which the resource
# script and the code read as well; the project, the packages' names and the release
# script take it from there. Sets PELMORA_VERSION ("1.0.2") and PELMORA_FILE_VERSION
# ("1.0.2.0").
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../src/platform/Version.h" pelmora_version_lines
     REGEX "^#define PELMORA_VERSION_(MAJOR|MINOR|PATCH|BUILD) +[0-9]+$")
foreach(part MAJOR MINOR PATCH BUILD)
  set(pelmora_version_${part} "")
  foreach(line IN LISTS pelmora_version_lines)
    if(line MATCHES "^#define PELMORA_VERSION_${part} +([0-9]+)$")
      set(pelmora_version_${part} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(pelmora_version_${part} STREQUAL "")
    message(FATAL_ERROR "src/platform/Version.h does not define PELMORA_VERSION_${part}")
  endif()
endforeach()
set(PELMORA_VERSION "${pelmora_version_MAJOR}.${pelmora_version_MINOR}.${pelmora_version_PATCH}")
set(PELMORA_FILE_VERSION "${PELMORA_VERSION}.${pelmora_version_BUILD}")

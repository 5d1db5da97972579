# Prints the program's version ("1.0.2") as cmake/Version.cmake reads it from
# src/platform/Version.h: cmake -P scripts/lib/version.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Version.cmake")
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${PELMORA_VERSION}")

# The 64-bit Windows build compiled by clang, the newest compiler Debian offers here
# (scripts/lib/deps.sh installs it), against MinGW-w64's headers, libraries and C++
# run-time: a newer compiler's warnings show here before a newer GCC meets the sources
# elsewhere. scripts/test.sh builds it with -Werror; nothing from it ships or runs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(pelmora_mingw_triplet x86_64-w64-mingw32)
set(PELMORA_NEWEST_CLANG 22 CACHE STRING "The version of clang that compiles this build")

set(CMAKE_C_COMPILER clang-${PELMORA_NEWEST_CLANG})
set(CMAKE_CXX_COMPILER clang++-${PELMORA_NEWEST_CLANG})
set(CMAKE_C_COMPILER_TARGET ${pelmora_mingw_triplet})
set(CMAKE_CXX_COMPILER_TARGET ${pelmora_mingw_triplet})
set(CMAKE_RC_COMPILER ${pelmora_mingw_triplet}-windres)
# MinGW's GCC of the posix thread model links its thread library by itself; clang is told.
set(CMAKE_EXE_LINKER_FLAGS_INIT -pthread)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -pthread)
# The IDL compiler that would sit beside MinGW's GCC.
find_program(PELMORA_WIDL ${pelmora_mingw_triplet}-widl)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-find-root.cmake)

# Cross build for Windows with MinGW-w64, posix thread model, for the processor that the
# including toolchain file names in CMAKE_SYSTEM_PROCESSOR (i686 or x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(pelmora_mingw_triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${pelmora_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pelmora_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${pelmora_mingw_triplet}-windres)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-find-root.cmake)

# Cross build for 32-bit Windows (i686); it builds, but its programs cannot run here.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

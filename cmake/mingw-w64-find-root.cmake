# Libraries, headers and packages from MinGW-w64's tree for pelmora_mingw_triplet; programs
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${pelmora_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

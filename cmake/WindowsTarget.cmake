# What the Windows builds aim at, and how they are made the same on every build.
#
# Oldest Windows: the 32-bit build starts on Windows XP (NT 5.1), the 64-bit one on
# Windows XP x64 Edition and Server 2003 SP1 (NT 5.2). The headers are held to those
# versions, so that a newer function cannot slip in unnoticed; what the program uses
# from newer systems it looks up at run time (src/platform/SystemFunctionsWin32.h).
# scripts/check-imports.sh checks the finished executables against these claims.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PELMORA_WINDOWS_ARCH win64)
  set(PELMORA_OLDEST_WINNT 0x0502)
else()
  set(PELMORA_WINDOWS_ARCH win32)
  set(PELMORA_OLDEST_WINNT 0x0501)
endif()
add_compile_definitions(WINVER=${PELMORA_OLDEST_WINNT} _WIN32_WINNT=${PELMORA_OLDEST_WINNT})

# Reproducible executables: two builds of the same sources, in any two folders, give the
# same bytes. No time stamp in the PE header, and no build folder in the code (file
# names reach it through assertions and debug information).
add_link_options(LINKER:--no-insert-timestamp)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")

# Where the C++ run-time's thread library imports GetTickCount64 (Windows Vista), the
# program gives it a run-time lookup instead; see the file for how.
function(pelmora_use_tick_count_lookup target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/TickCount64ImportWin32.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()

# The tests and the tools, which never ship, may use what newer Windows versions offer:
# called after the program's own folders are added, it gives the folders added later
# the headers of Windows 7 instead.
function(pelmora_newer_windows_for_tests_and_tools)
  get_directory_property(definitions COMPILE_DEFINITIONS)
  list(FILTER definitions EXCLUDE REGEX "^(WINVER|_WIN32_WINNT)=")
  list(APPEND definitions WINVER=0x0601 _WIN32_WINNT=0x0601)
  set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${definitions}")
endfunction()

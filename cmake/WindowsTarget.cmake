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

# The shipped programs' dependent-load flags: the DLLs that the system resolves while it
# loads a program, before its first line, come from the system folder only. The program
# links the load configuration that holds them (src/platform/LoadConfigurationWin32.cpp);
# the GNU linker leaves the image's directory for it empty, so right after the link the
# build points that directory at it (cmake/load-configuration.py), before any test runs
# the program and before the release finishes or signs it.
find_program(PELMORA_PYTHON NAMES python3 python DOC "Python 3, which finishes the programs' load configuration")
function(pelmora_dependent_loads_from_system_folder target)
  if(NOT PELMORA_PYTHON)
    message(FATAL_ERROR "Python 3 not found: the build writes the programs' load configuration directory with it "
                        "(Debian: python3; MSYS2: \$MINGW_PACKAGE_PREFIX-python)")
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/LoadConfigurationWin32.cpp)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${PELMORA_PYTHON}" "${PROJECT_SOURCE_DIR}/cmake/load-configuration.py" "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()

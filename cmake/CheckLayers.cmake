# Refuses an include that crosses the layers of src/: each folder may include its own
# headers and those of the folders below it, never those above or beside it.
#   platform   the seam to the system: files, the message box, the screen, the code page
#   slots      the slot files, over the platform
#   desktop    the shell's icons, over the platform; it knows no slot file
#   commands   save and load: slots and desktop together, and what the user is told
#   app        the window, over everything
#   check      the testers' check, over the commands beside the window; it knows no window
# Every include counts, in any file under src/: "…" and <…> alike, and a name is followed
# through its ".." segments, from the including file's folder and from src/ itself.
# Script mode: cmake -DROOT=<a src folder> -P CheckLayers.cmake; it fails, naming every
# crossing include, when there is one.

cmake_minimum_required(VERSION 3.25)

set(pelmora_layer_platform platform)
set(pelmora_layer_slots platform slots)
set(pelmora_layer_desktop platform desktop)
set(pelmora_layer_commands platform slots desktop commands)
set(pelmora_layer_app platform slots desktop commands app)
set(pelmora_layer_check platform slots desktop commands check)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT names the src folder to check")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Where an included name may lead inside src/: beside the including file, or from src/
# itself (the one include folder of the layers), whatever its brackets and its ".."
# segments. Sets out_var to the layer that the name lands in, empty for none (outside
# src/, or no folder of it).
function(pelmora_layer_reached out_var including named)
  set(reached "")
  get_filename_component(folder "${including}" DIRECTORY)
  foreach(candidate IN ITEMS "${folder}/${named}" "${named}")
    cmake_path(SET candidate NORMALIZE "${candidate}")
    if(candidate MATCHES "^\\.\\./" OR candidate STREQUAL ".." OR IS_ABSOLUTE "${candidate}")
      continue()
    endif()
    if(candidate MATCHES "^([^/]+)/")
      set(target "${CMAKE_MATCH_1}")
      if(DEFINED pelmora_layer_${target})
        list(APPEND reached "${target}")
      endif()
    endif()
  endforeach()
  set(${out_var} "${reached}" PARENT_SCOPE)
endfunction()

# Every file under src/, whatever its extension: an include in any of them counts.
file(GLOB_RECURSE pelmora_layer_files RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT pelmora_layer_files)
set(pelmora_crossings "")
foreach(file IN LISTS pelmora_layer_files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED pelmora_layer_${layer})
    string(APPEND pelmora_crossings "\n  ${file}: the folder ${layer} is no layer of src/")
    continue()
  endif()
  # Quoted and bracketed names alike.
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" named "${line}")
    string(REPLACE "\\" "/" path "${named}")
    pelmora_layer_reached(targets "${file}" "${path}")
    # The system's and the tools' headers are no layer's; a name that leads into a layer
    # above or beside this one, by any road, crosses.
    foreach(target IN LISTS targets)
      if(NOT target IN_LIST pelmora_layer_${layer})
        string(APPEND pelmora_crossings "\n  ${file}: the ${layer} layer must not include \"${named}\"")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(pelmora_crossings)
  message(FATAL_ERROR "Includes that cross the layers:${pelmora_crossings}")
endif()

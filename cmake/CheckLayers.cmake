# Refuses an include that crosses the layers of src/: each folder may include its own
# headers and those of the folders below it, never those above or beside it.
#   platform   the seam to the system: files, the message box, the screen, the code page
#   slots      the slot files, over the platform
#   desktop    the shell's icons, over the platform; it knows no slot file
#   commands   save and load: slots and desktop together, and what the user is told
#   app        the window, over everything
# Script mode: cmake -DROOT=<a src folder> -P CheckLayers.cmake; it fails, naming every
# crossing include, when there is one.

cmake_minimum_required(VERSION 3.25)

set(pelmora_layer_platform platform)
set(pelmora_layer_slots platform slots)
set(pelmora_layer_desktop platform desktop)
set(pelmora_layer_commands platform slots desktop commands)
set(pelmora_layer_app platform slots desktop commands app)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT names the src folder to check")
endif()

file(GLOB_RECURSE pelmora_layer_files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
list(SORT pelmora_layer_files)
set(pelmora_crossings "")
foreach(file IN LISTS pelmora_layer_files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED pelmora_layer_${layer})
    string(APPEND pelmora_crossings "\n  ${file}: the folder ${layer} is no layer of src/")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/([^\"]*)\".*$" "\\1/\\2" included "${line}")
    string(REGEX MATCH "^[^/]+" target "${included}")
    # Only the layers of src/ are judged; the system's and the tools' headers are not theirs.
    if(DEFINED pelmora_layer_${target} AND NOT target IN_LIST pelmora_layer_${layer})
      string(APPEND pelmora_crossings "\n  ${file}: the ${layer} layer must not include \"${included}\"")
    endif()
  endforeach()
endforeach()

if(pelmora_crossings)
  message(FATAL_ERROR "Includes that cross the layers:${pelmora_crossings}")
endif()

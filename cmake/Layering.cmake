# Reads layering.txt (beside the top CMakeLists.txt): for each folder, the folders it may use.
# qor_library and the wx libraries check their links against it, so that a link across the
# layers fails at configure time; the Layering tests check the #include lines.
file(STRINGS ${PROJECT_SOURCE_DIR}/layering.txt qor_layering_lines)
foreach(line IN LISTS qor_layering_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^[ \t]*([a-z_]+)[ \t]*\\|([^|]*)\\|")
    set(folder ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" uses)
    separate_arguments(uses UNIX_COMMAND "${uses}")
    set_property(GLOBAL PROPERTY QOR_LAYER_${folder} "${uses}")
    set_property(GLOBAL APPEND PROPERTY QOR_LAYER_FOLDERS ${folder})
  endif()
endforeach()

# qor_check_layer(<folder> <lib>...): fails when one of our libraries (qor_<name> or
# qor_<name>_wx) is not one the folder's row allows.
function(qor_check_layer folder)
  get_property(known GLOBAL PROPERTY QOR_LAYER_FOLDERS)
  if(NOT folder IN_LIST known)
    message(FATAL_ERROR "${folder}/ has no row in layering.txt")
  endif()
  get_property(uses GLOBAL PROPERTY QOR_LAYER_${folder})
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^qor_([a-z]+)(_wx)?$")
      set(used ${CMAKE_MATCH_1})
      if(NOT used STREQUAL folder AND NOT used IN_LIST uses)
        message(FATAL_ERROR "${folder}/ may not use ${lib}: layering.txt does not allow ${used}/ in ${folder}/")
      endif()
    endif()
  endforeach()
endfunction()

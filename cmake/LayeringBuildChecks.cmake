# The layering of layering.txt checked by the build itself, so that a breach fails `ninja`, not
# only a later test run:
# - every compile of a target of a row runs through cmake/CompileInLayer.py, which judges the
#   files the compiler read (its dependency file) against the row of the sources it compiled;
# - after the libraries are built, cmake/CheckLibrarySymbols.py refuses a symbol that a part of a
#   library uses and only a row it may not use defines (a call declared by hand).
# Called at the end of the top CMakeLists.txt, once every target is defined and its batches are
# grouped by row (qor_check_all_links).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QOR_NM_PROGRAM nm REQUIRED)
# The interpreter itself, not a version manager's shim in front of it: the launcher starts once
# per compile. Without the site packages it starts in a third of the time; it needs none.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE qor_python OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT qor_python)
  set(qor_python ${Python3_EXECUTABLE})
endif()

# qor_check_layering_while_building(): the compile launcher of every target of a row, and the
# symbol check over every production library.
function(qor_check_layering_while_building)
  set(checks ${PROJECT_SOURCE_DIR}/cmake)
  set(judge ${qor_python} -S ${checks}/CompileInLayer.py ${QOR_LAYERING_TABLE} ${PROJECT_SOURCE_DIR} --)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/layering)
  set(symbol_files)
  set(libraries)
  qor_all_targets(targets)
  foreach(target IN LISTS targets)
    qor_target_layer(${target} folder wx)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
    # Tests and benchmarks are in no row; the test support of a folder compiles tests/ files.
    if(NOT folder OR folder STREQUAL "*" OR relative MATCHES "^tests(/|$)")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    foreach(lang C CXX)
      get_target_property(launcher ${target} ${lang}_COMPILER_LAUNCHER)
      if(NOT launcher)
        set(launcher)
      endif()
      set_target_properties(${target} PROPERTIES ${lang}_COMPILER_LAUNCHER "${judge};${launcher}")
    endforeach()
    if(type STREQUAL "STATIC_LIBRARY")
      set(symbols ${CMAKE_BINARY_DIR}/layering/${target}.symbols)
      add_custom_command(OUTPUT ${symbols}
        COMMAND ${Python3_EXECUTABLE} ${checks}/CheckLibrarySymbols.py symbols ${QOR_NM_PROGRAM}
                $<TARGET_FILE:${target}> ${symbols}
        DEPENDS ${target} ${checks}/CheckLibrarySymbols.py
        COMMENT "Listing the symbols of ${target}" VERBATIM)
      list(APPEND symbol_files ${symbols})
      if(wx)
        set(wx 1)
      else()
        set(wx 0)
      endif()
      list(APPEND libraries "${target}|${folder}|${wx}|${symbols}")
    endif()
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/layering/symbols.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${checks}/CheckLibrarySymbols.py check ${QOR_LAYERING_TABLE} ${PROJECT_SOURCE_DIR}
            ${CMAKE_BINARY_DIR} ${stamp} ${libraries}
    DEPENDS ${symbol_files} ${QOR_LAYERING_TABLE} ${checks}/CheckLibrarySymbols.py
            ${checks}/CompileCommands.py ${checks}/IncludedReads.py ${checks}/LayeringTable.py
    COMMENT "Checking the calls between the libraries against layering.txt" VERBATIM)
  add_custom_target(layering_symbols ALL DEPENDS ${stamp})
endfunction()

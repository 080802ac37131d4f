# cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<root> -P CheckFormat.cmake
# Runs clang-format --dry-run -Werror over the C++ files of the folders listed in
# formatted-folders.txt; fails on the first folder with a file that is not formatted.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/formatted-folders.txt lines)
set(checked 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" folder)
  if(folder STREQUAL "" OR folder MATCHES "^#")
    continue()
  endif()
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    message(FATAL_ERROR "formatted-folders.txt names ${folder}, which does not exist")
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  # Planted trees of the layering tests are inputs, not our code.
  list(FILTER files EXCLUDE REGEX "/fixtures/")
  if(NOT files)
    continue()
  endif()
  list(LENGTH files count)
  math(EXPR checked "${checked} + ${count}")
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${files}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${folder}: files not formatted as .clang-format says (clang-format -i fixes them)")
  endif()
endforeach()
message(STATUS "${checked} file(s) formatted")

# qor_library(<folder> [SUBDIRS dir...] [DEPS lib...] [LIBS system-lib...])
# Builds every .cpp directly in <folder> (and in the named subfolders) into the static library
# qor_<folder>; DEPS must be libraries of folders that the folder's row in layering.txt allows
# (checked with every other target's links by qor_check_all_links).
# GUI sources live in <folder>/wx/ and are built separately, so that the engines
# link and test without a display.
function(qor_library folder)
  cmake_parse_arguments(QL "" "" "SUBDIRS;DEPS;LIBS" ${ARGN})
  get_property(known GLOBAL PROPERTY QOR_LAYER_FOLDERS)
  if(NOT folder IN_LIST known)
    message(FATAL_ERROR "${folder}/ has no row in layering.txt")
  endif()
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(subdir IN LISTS QL_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(target qor_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} ${scope} ${QL_DEPS} ${QL_LIBS})
endfunction()

# qor_simulated_target_headers(<variable>)
# The test headers that bring in the simulated target: those of tests/support/kyvsim/ and every
# test header that includes one of them, however indirectly (the rigs of tests/<folder>/support/).
function(qor_simulated_target_headers variable)
  get_property(known GLOBAL PROPERTY QOR_SIMULATED_TARGET_HEADERS SET)
  if(NOT known)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/*.h)
    set(simulated)
    set(others)
    foreach(header IN LISTS headers)
      if(header MATCHES "^tests/support/kyvsim/")
        list(APPEND simulated ${header})
      else()
        list(APPEND others ${header})
        file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes_${header} REGEX "^#include \"tests/")
        list(TRANSFORM includes_${header} REPLACE "^#include \"([^\"]+)\".*" "\\1")
      endif()
    endforeach()
    set(growing TRUE)
    while(growing)
      set(growing FALSE)
      foreach(header IN LISTS others)
        foreach(included IN LISTS includes_${header})
          if(included IN_LIST simulated)
            list(APPEND simulated ${header})
            list(REMOVE_ITEM others ${header})
            set(growing TRUE)
            break()
          endif()
        endforeach()
      endforeach()
    endwhile()
    set_property(GLOBAL PROPERTY QOR_SIMULATED_TARGET_HEADERS "${simulated}")
  endif()
  get_property(simulated GLOBAL PROPERTY QOR_SIMULATED_TARGET_HEADERS)
  set(${variable} "${simulated}" PARENT_SCOPE)
endfunction()

# A tree's first CTest run knows no times of an earlier one and starts the tests in the order they
# were added, except those with a COST, which start first. Every test labelled "slow" carries this
# cost, so that the long ones do not wait for the end of the run, where one job would run them
# while the others have nothing left to do.
set(QOR_SLOW_TEST_COST 100)

# qor_test_suite(<folder> [GUI] [SLOW regex] DEPS lib...)
# One GoogleTest program per tests/<folder> (its .cpp files, those of subfolders too), linked with
# the headless test support (tests/support/: scratch folders, fixture paths, program runs). CTest
# runs it once per GoogleTest suite (cmake/GTestSuites.cmake), as the test <folder>.<suite>: under
# the sanitizers the start of a process costs more than most tests. Every test carries the folder
# as a label. The label "slow", which `scripts/test.sh --fast` leaves out, goes to the fuzz-style
# tests (a suite named ...Fuzz..., a test named Mutated...), to the suites of files that include
# the simulated target (tests/support/kyvsim/, the rigs that start it) and to the "Suite.Test"
# names SLOW matches (the stress tests); a slow test of an otherwise quick suite runs on its own.
# GUI suites run once per TEST (<folder>.<suite>.<test>), each test with a toolkit of its own: their
# cost is the windows, not the process. Their tests show windows and press keys: where xvfb-run is
# installed each test starts on an X display of its own, so they run beside each other and beside
# the rest; without it they share the display of the session, hold the "display" lock and run one
# at a time instead of taking the focus from each other.
function(qor_test_suite folder)
  cmake_parse_arguments(QT "GUI" "SLOW" "DEPS" ${ARGN})
  # The test files sit in subfolders that mirror the folder's sources (tests/debug/link/ holds the
  # tests of debug/link/). support/ is a library of its own or named by the folder's list;
  # fixtures/, corpus/ and outputs/ hold data, whose .cpp files are inputs, not tests.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(^|/)(support|fixtures|corpus|outputs)/")
  # In the order of their file names, wherever they sit: the batches of a unity build, in which
  # the file-local names of neighbours meet, stay as they are when a file moves to a subfolder.
  list(TRANSFORM sources REPLACE "^(.*/)?([^/]+)$" "\\2|/\\0")
  list(SORT sources)
  list(TRANSFORM sources REPLACE "^[^|]*\\|/" "${CMAKE_CURRENT_SOURCE_DIR}/")
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  # A test in a subfolder includes the helpers of its folder ("support/X.h", "test_x.h") as the
  # files at the top do.
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${QT_DEPS} qor_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QOR_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  # One precompiled header for all programs compiled with the same flags, built by the support
  # library they all link (tests/support/CMakeLists.txt); a program with wx in its DEPS has the
  # toolkit's flags, and takes the one with the wx headers. A header per program cost a 100-300 MB
  # file and its compile each.
  set(pch_owner qor_test_support)
  foreach(dep IN LISTS QT_DEPS)
    if(dep MATCHES "_wx$")
      set(pch_owner qor_test_support_wx)
    endif()
  endforeach()
  target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  set(slow "Fuzz[^.]*\\.|\\.Mutated")
  if(QT_SLOW)
    string(APPEND slow "|${QT_SLOW}")
  endif()
  qor_simulated_target_headers(simulated_headers)
  set(simulated_suites)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"tests/")
    list(TRANSFORM includes REPLACE "^#include \"([^\"]+)\".*" "\\1")
    set(simulated FALSE)
    foreach(header IN LISTS includes)
      if(header IN_LIST simulated_headers)
        set(simulated TRUE)
      endif()
    endforeach()
    if(simulated)
      file(STRINGS ${source} suite_lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      foreach(line IN LISTS suite_lines)
        if(line MATCHES "^[A-Z_]+\\(([A-Za-z0-9_]+)")
          list(APPEND simulated_suites ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
  endforeach()
  if(simulated_suites)
    list(REMOVE_DUPLICATES simulated_suites)
    string(JOIN "|" simulated_text ${simulated_suites})
    string(APPEND slow "|(^|/)(${simulated_text})\\.")
  endif()
  set(labels ${folder})
  set(lock)
  set(xvfb_run)
  if(QT_GUI)
    list(APPEND labels gui)
    find_program(QOR_XVFB_RUN xvfb-run)
    if(QOR_XVFB_RUN)
      set(xvfb_run ${QOR_XVFB_RUN})
    else()
      set(lock display)
    endif()
  endif()
  set(environment "QOR_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
  # Listed when CTest starts, after the build, as gtest_discover_tests does in PRE_TEST mode: again
  # whenever the program or this script is newer than the list.
  set(script ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${list_file}]==]
     OR NOT [==[${list_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==]
     OR NOT [==[${list_file}]==] IS_NEWER_THAN [==[${script}]==]
     OR NOT [==[${list_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE})
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
      [==[-DPROGRAM=$<TARGET_FILE:${target}>]==] [==[-DFOLDER=${folder}]==] [==[-DEACH=${QT_GUI}]==]
      [==[-DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}]==] [==[-DENVIRONMENT=${environment}]==]
      [==[-DCTEST_FILE=${list_file}]==] -DTIMEOUT=120 [==[-DLABELS=${labels}]==]
      [==[-DSLOW=${slow}]==] -DSLOW_COST=${QOR_SLOW_TEST_COST} [==[-DLOCK=${lock}]==] [==[-DXVFB_RUN=${xvfb_run}]==]
      -P [==[${script}]==]
      RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
      file(REMOVE [==[${list_file}]==])
    endif()
  endif()
  if(EXISTS [==[${list_file}]==])
    include([==[${list_file}]==])
  else()
    add_test(${target}_NOT_LISTED ${target}_NOT_LISTED)
  endif()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

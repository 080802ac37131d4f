# Run by CTest before the tests (see qor_test_suite): lists the GoogleTest program's tests and
# writes CTEST_FILE with one CTest test per GoogleTest suite, named <folder>.<suite>. Each test
# starts the program once for its whole suite instead of once per TEST, since under the
# sanitizers the start of a process costs more than most tests; the suite's output still names
# each TEST that failed ("[  FAILED  ] Suite.Test").
#
# With EACH set, every TEST is a CTest test of its own, <folder>.<suite>.<test>.
#
# Variables: PROGRAM, FOLDER, EACH, WORKING_DIRECTORY, ENVIRONMENT, CTEST_FILE, TIMEOUT (listing),
# LABELS (of every test), SLOW (a regular expression over "Suite.Test" names: the tests it
# matches get the label "slow" and the COST SLOW_COST), LOCK (a resource lock or empty),
# XVFB_RUN (empty, or xvfb-run, with which each test starts on an X display of its own).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Cannot list the tests of ${PROGRAM} (${result}):\n${listing}\n${errors}")
endif()

# Suite lines start in the first column and end with '.', perhaps followed by "  # TypeParam = ...";
# their tests follow, indented, perhaps followed by "  # GetParam() = ...".
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_${suite})
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

# A suite whose every test skipped (no display, a missing outside tool) is reported as skipped;
# one with a failure after skips must not be, hence the anchored summary.
set(all_skipped
  "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*(\n  YOU HAVE [0-9]+ DISABLED TESTS?\n\n)?$")

set(script "")
# add_suite_test(<name> <filter> <slow>)
macro(add_suite_test name filter slow)
  set(labels ${LABELS})
  set(cost "")
  if(${slow})
    list(APPEND labels slow)
    set(cost " COST ${SLOW_COST}")
  endif()
  # A display of its own: xvfb-run -a takes the first free display from the number given, and
  # tests started at the same moment would race for the same one, so each starts its search
  # somewhere else.
  set(display_run "")
  if(NOT "${XVFB_RUN}" STREQUAL "")
    string(SHA1 digest "${name}")
    string(SUBSTRING "${digest}" 0 4 digest)
    math(EXPR display "(0x${digest} % 4000) + 1000")
    set(display_run "[==[${XVFB_RUN}]==] -a -n ${display} ")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] ${display_run}[==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[${labels}]==]"
    " SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==]${cost}")
  if(NOT "${LOCK}" STREQUAL "")
    string(APPEND script " RESOURCE_LOCK [==[${LOCK}]==]")
  endif()
  string(APPEND script ")\n")
endmacro()

# A suite runs as one test; its tests that SLOW names (when not all of them) run as tests of their
# own, labelled "slow", so that the quick rest of the suite stays in the quick selection.
foreach(suite IN LISTS suites)
  if(EACH)
    foreach(test IN LISTS tests_${suite})
      set(slow FALSE)
      if(NOT "${SLOW}" STREQUAL "" AND "${suite}.${test}" MATCHES "${SLOW}")
        set(slow TRUE)
      endif()
      add_suite_test("${FOLDER}.${suite}.${test}" "${suite}.${test}" ${slow})
    endforeach()
    continue()
  endif()
  set(slow_tests)
  set(quick_count 0)
  foreach(test IN LISTS tests_${suite})
    if(NOT "${SLOW}" STREQUAL "" AND "${suite}.${test}" MATCHES "${SLOW}")
      list(APPEND slow_tests "${test}")
    else()
      math(EXPR quick_count "${quick_count} + 1")
    endif()
  endforeach()
  if(quick_count EQUAL 0)
    add_suite_test("${FOLDER}.${suite}" "${suite}.*" TRUE)
    continue()
  endif()
  set(filter "${suite}.*")
  if(slow_tests)
    list(TRANSFORM slow_tests PREPEND "${suite}." OUTPUT_VARIABLE excluded)
    string(JOIN ":" excluded_text ${excluded})
    string(APPEND filter "-${excluded_text}")
  endif()
  add_suite_test("${FOLDER}.${suite}" "${filter}" FALSE)
  foreach(test IN LISTS slow_tests)
    add_suite_test("${FOLDER}.${suite}.${test}" "${suite}.${test}" TRUE)
  endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")

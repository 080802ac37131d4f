# qor_library(<folder> [SUBDIRS dir...] [DEPS lib...] [LIBS system-lib...])
# Builds every .cpp directly in <folder> (and in the named subfolders) into the static library
# qor_<folder>; DEPS must be libraries of folders that the folder's row in layering.txt allows.
# GUI sources live in <folder>/wx/ and are built separately, so that the engines
# link and test without a display.
function(qor_library folder)
  cmake_parse_arguments(QL "" "" "SUBDIRS;DEPS;LIBS" ${ARGN})
  qor_check_layer(${folder} ${QL_DEPS})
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

# qor_test_suite(<folder> [GUI] DEPS lib...)
# One GoogleTest program per tests/<folder>, each TEST registered with CTest, linked with the
# headless test support (tests/support/: scratch folders, fixture paths, program runs). GUI suites share
# the one X display of the run (xvfb-run -a); their tests show windows and press keys, so they
# hold the "display" lock and run one at a time instead of taking the focus from each other.
function(qor_test_suite folder)
  cmake_parse_arguments(QT "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${QT_DEPS} qor_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QOR_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestPch.h)
  set(lock)
  if(QT_GUI)
    set(lock RESOURCE_LOCK display)
  endif()
  # A loaded machine can take more than the default 5 s to list the tests of a sanitised binary.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QOR_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp" ${lock})
endfunction()

# cmake -DNM=<program> -DGREP=<program> -P CheckNoTestDoubles.cmake LIBRARY...
# Fails when a production library defines a test double (a Fake... or Scripted... class):
# those live in the test-support libraries only.
set(LIBRARIES)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(found_script)
    list(APPEND LIBRARIES "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} MATCHES "CheckNoTestDoubles\\.cmake$")
    set(found_script TRUE)
  endif()
endforeach()
# grep reads the symbol list as nm writes it: a CMake regular expression over the whole text of a
# sanitized library (hundreds of megabytes in all) took minutes.
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -C --defined-only ${library}
                  COMMAND ${GREP} -m 1 -E "(^|[^A-Za-z0-9_])(Fake|Scripted)[A-Z]"
                  OUTPUT_VARIABLE double RESULTS_VARIABLE results)
  list(GET results 0 nm_result)
  list(GET results 1 grep_result)
  # On a find grep stops at once, and nm may end by the broken pipe: the find comes first.
  if(grep_result EQUAL 0)
    string(STRIP "${double}" double)
    message(FATAL_ERROR "${library} holds a test double: ${double}")
  endif()
  if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}")
  endif()
  if(NOT grep_result EQUAL 1)
    message(FATAL_ERROR "${GREP} failed on the symbols of ${library}")
  endif()
endforeach()
list(LENGTH LIBRARIES count)
message(STATUS "${count} production librar(ies) without test doubles")

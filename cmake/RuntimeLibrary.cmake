# cmake -DQORBUILD=PROGRAM -DPROJECT=FOLDER -DWORK=FOLDER -DLIBRARY=lib<name>.a -P RuntimeLibrary.cmake
# Builds one run-time library of the installation from its library project (FOLDER/<name>.dcp,
# resources/runtime/<name>/) with qorbuild, as the IDE's library build would: a copy of the
# project is built in WORK, so the source tree is left alone, and the library it writes replaces
# LIBRARY. An error, a warning or a question of the build fails the step and leaves LIBRARY as it
# was.
foreach(variable QORBUILD PROJECT WORK LIBRARY)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RuntimeLibrary.cmake: ${variable} is not set")
  endif()
endforeach()

get_filename_component(name ${PROJECT} NAME)
file(REMOVE_RECURSE ${WORK})
file(COPY ${PROJECT}/ DESTINATION ${WORK})
file(MAKE_DIRECTORY ${WORK}/build)
execute_process(COMMAND ${QORBUILD} --rebuild ${WORK}/${name}.dcp
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
# A library build has no image, so qorbuild ends with 1 ("not up to date") when it succeeded.
if(NOT (status EQUAL 0 OR status EQUAL 1) OR NOT output MATCHES "\nBuild completed 0 Error\\(s\\) 0 Warning\\(s\\)"
   OR errors MATCHES "\\[box\\]" OR NOT EXISTS ${WORK}/build/lib${name}.a)
  message(FATAL_ERROR "The run-time library lib${name}.a was not built (exit status ${status}):\n${output}\n${errors}")
endif()

# Copied beside the library and renamed over it, so that a failed copy never leaves half a
# library where the build looks for one.
file(COPY_FILE ${WORK}/build/lib${name}.a ${LIBRARY}.tmp)
file(RENAME ${LIBRARY}.tmp ${LIBRARY})

# cmake -DKYVASM=PROGRAM -DKYVBIND=PROGRAM -DSOURCE=FILE.s -DCHIP=MODEL -DWORK=FOLDER -DIMAGE=FILE.bin
#       [-DCODE=HEXADDRESS] -P AssembleTargetProgram.cmake
# Builds one target program of resources/target/ as the chip runs it: our kyvasm assembles the
# source for the chip model, our kyvbind links it alone (no start-up code, no libraries) to its
# place in code memory (the default code address, or CODE for a program the host loads from
# another word, such as a flash driver whose header is word 0) and writes the flat binary from
# word 0, which IMAGE receives. A diagnostic
# of either tool fails the step and leaves IMAGE as it was, so no image built from a faulty source
# is ever carried.
foreach(variable KYVASM KYVBIND SOURCE CHIP WORK IMAGE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "AssembleTargetProgram.cmake: ${variable} is not set")
  endif()
endforeach()

get_filename_component(name ${SOURCE} NAME_WE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Level 2: the header words a program carries in its code (the layout the host patches) are data
# in code on purpose, which level 3 would remark on.
execute_process(COMMAND ${KYVASM} -t ${CHIP} -W 2 -o ${WORK} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output MATCHES "\n0 error\\(s\\) 0 warning\\(s\\)" OR NOT EXISTS ${WORK}/${name}.o)
  message(FATAL_ERROR "${SOURCE} did not assemble (exit status ${status}):\n${output}\n${errors}")
endif()

# The program is its own start object; kyvbind's log goes to ${name}.link beside it and only
# errors reach standard output.
set(placement)
if(DEFINED CODE AND NOT CODE STREQUAL "")
  set(placement -b text:${CODE})
endif()
execute_process(COMMAND ${KYVBIND} -u ${WORK}/${name}.o -o ${WORK}/${name} -f bin ${placement} -m${WORK}/${name}.mp
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output STREQUAL "" OR NOT EXISTS ${WORK}/${name}.bin)
  message(FATAL_ERROR "${SOURCE} did not link (exit status ${status}):\n${output}\n${errors}")
endif()

file(COPY_FILE ${WORK}/${name}.bin ${IMAGE}.tmp)
file(RENAME ${IMAGE}.tmp ${IMAGE})

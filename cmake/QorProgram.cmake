# Every program of the build goes to one folder, ${QOR_BIN_DIR} (<build tree>/bin), so that the
# build tree is laid out as an installation: the IDE run from there finds kyvbind, the C tools
# and the include and library folders beside it, as an installed IDE does.
set(QOR_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

# qor_program(<target> [FIXTURE] [HEADLESS])
# Puts the program into ${QOR_BIN_DIR}. A program is installed into <prefix>/bin (as the install
# component of its own name) and belongs to the `programs` target (what scripts/run.sh builds);
# a FIXTURE (kyvsim, the stand-in C tools) is built for the tests and for developers only and is
# never installed. A HEADLESS program (one that loads no C++ shared library such as wx) carries
# its own copy of the C++ runtime: the dynamic loader then resolves a few dozen symbols at start
# instead of thousands, which is a fifth of a no-op qorbuild run. Sanitized trees keep the shared
# runtime, whose allocator the sanitizer replaces.
function(qor_program target)
  cmake_parse_arguments(QP "FIXTURE;HEADLESS" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QOR_BIN_DIR})
  # A shared library the program never calls is not loaded at each start (libcurl and what it
  # needs, for the programs that make no transfer).
  target_link_options(${target} PRIVATE LINKER:--as-needed)
  if(QP_HEADLESS AND NOT QORLAN_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(NOT QP_FIXTURE)
    install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${target})
    set_property(GLOBAL APPEND PROPERTY QOR_PROGRAMS ${target})
  endif()
endfunction()

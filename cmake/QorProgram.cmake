# Every program of the build goes to one folder, ${QOR_BIN_DIR} (<build tree>/bin), so that the
# build tree is laid out as an installation: the IDE run from there finds kyvbind, the C tools
# and the include and library folders beside it, as an installed IDE does.
set(QOR_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

# Every function and datum of the build lies in a section of its own, so that the link of a
# headless program (below) can leave out those it never refers to: a unity batch or a library's
# object file otherwise comes whole, and with it code that every start maps (a quarter of
# kyvasm's text was code it never calls). Sanitized trees keep their objects as they were.
if(NOT QORLAN_SANITIZE)
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

# qor_headless_link(<target>)
# Links a program that loads no C++ shared library (such as wx) as the headless programs are
# linked: a shared library it never calls is not loaded at each start, and it carries its own
# copy of the C++ runtime, so that the dynamic loader resolves a few dozen symbols at start
# instead of thousands (a fifth of a no-op qorbuild run) and maps none of the shared runtime's
# pages; the code and data it never
# refers to are left out. Sanitized trees keep the shared runtime, whose allocator the sanitizer
# replaces, and the whole objects. The benchmarks whose measured child is their own program link
# so too: the child then costs what the headless program costs.
function(qor_headless_link target)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
  if(NOT QORLAN_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
  endif()
endfunction()

# qor_program(<target> [FIXTURE] [HEADLESS])
# Puts the program into ${QOR_BIN_DIR}. A program is installed into <prefix>/bin (as the install
# component of its own name) and belongs to the `programs` target (what scripts/run.sh builds);
# a FIXTURE (kyvsim, the stand-in C tools) is built for the tests and for developers only and is
# never installed. A HEADLESS program is linked by qor_headless_link.
function(qor_program target)
  cmake_parse_arguments(QP "FIXTURE;HEADLESS" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QOR_BIN_DIR})
  if(QP_HEADLESS)
    qor_headless_link(${target})
  else()
    # Only the shared libraries the program calls are loaded at its start.
    target_link_options(${target} PRIVATE LINKER:--as-needed)
  endif()
  if(NOT QP_FIXTURE)
    install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${target})
    set_property(GLOBAL APPEND PROPERTY QOR_PROGRAMS ${target})
  endif()
endfunction()

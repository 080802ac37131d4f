# The build tree as an installation, and the installation itself: the programs in bin/ (placed
# there by qor_program), beside them
#   lib/      the start-up library the link of every program begins with and the C run-time
#             library the build reads, built from resources/runtime/ by our own qorbuild;
#   include/  the installation's include folder (empty: nothing of ours is included by default);
#   drivers/  flash-device descriptions (*.TDF): those of resources/drivers/ and the user's;
#   doc/      this README and the format descriptions of docs/;
#   tools/    links to Portscribe and Glyphkiln, which the IDE's Tools menu lists;
#   config/   board definitions and editor style configurations the user adds.
# `cmake --install` writes the same layout under the prefix.

set(qor_layout_folders lib include drivers doc tools config)
foreach(folder IN LISTS qor_layout_folders)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
endforeach()

# The run-time libraries: each resources/runtime/<name>/ is the library project of lib<name>.a,
# built with qorbuild (the start-up module in its variants per chip family; the C run-time
# library holds no routines: those of compiled C code are the C compiler's, see README.md).
file(GLOB qor_runtime_projects CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/resources/runtime/*)
set(qor_runtime_libraries)
foreach(project IN LISTS qor_runtime_projects)
  if(NOT IS_DIRECTORY ${project})
    continue()
  endif()
  get_filename_component(name ${project} NAME)
  file(GLOB project_files CONFIGURE_DEPENDS ${project}/*)
  set(library ${CMAKE_BINARY_DIR}/lib/lib${name}.a)
  add_custom_command(OUTPUT ${library}
    COMMAND ${CMAKE_COMMAND} -DQORBUILD=$<TARGET_FILE:qorbuild> -DPROJECT=${project}
            -DWORK=${CMAKE_BINARY_DIR}/generated/runtime/${name} -DLIBRARY=${library}
            -P ${PROJECT_SOURCE_DIR}/cmake/RuntimeLibrary.cmake
    DEPENDS qorbuild ${project_files} ${PROJECT_SOURCE_DIR}/cmake/RuntimeLibrary.cmake
    COMMENT "Building the run-time library lib${name}.a"
    VERBATIM)
  list(APPEND qor_runtime_libraries ${library})
endforeach()

# The documentation pages.
set(qor_doc_pages)
foreach(page ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/formats/*.md)
  file(GLOB pages CONFIGURE_DEPENDS ${page})
  foreach(path IN LISTS pages)
    get_filename_component(name ${path} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${path} ${CMAKE_BINARY_DIR}/doc/${name}
      DEPENDS ${path}
      VERBATIM)
    list(APPEND qor_doc_pages ${CMAKE_BINARY_DIR}/doc/${name})
  endforeach()
endforeach()

# The flash-device descriptions shipped for widely used parts.
set(qor_driver_files)
file(GLOB qor_shipped_drivers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/drivers/*.TDF)
foreach(path IN LISTS qor_shipped_drivers)
  get_filename_component(name ${path} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/drivers/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${path} ${CMAKE_BINARY_DIR}/drivers/${name}
    DEPENDS ${path}
    VERBATIM)
  list(APPEND qor_driver_files ${CMAKE_BINARY_DIR}/drivers/${name})
endforeach()

add_custom_target(qor_install_folders ALL DEPENDS ${qor_runtime_libraries} ${qor_doc_pages} ${qor_driver_files})

# The Tools menu starts the two other window programs through links beside the IDE's own folders;
# relative links, so that an installation may move.
foreach(program portscribe glyphkiln)
  if(TARGET ${program})
    file(CREATE_LINK ../bin/${program} ${CMAKE_BINARY_DIR}/tools/${program} SYMBOLIC)
  endif()
endforeach()

# What scripts/run.sh builds: every program that is installed and the folders beside them.
get_property(qor_programs GLOBAL PROPERTY QOR_PROGRAMS)
add_custom_target(programs DEPENDS ${qor_programs} qor_install_folders)

# Only what the build put there is installed (install component "folders"): a developer's files in
# the build tree's folders stay out of an installation.
install(FILES ${qor_runtime_libraries} DESTINATION lib COMPONENT folders)
install(FILES ${qor_doc_pages} DESTINATION doc COMPONENT folders)
install(FILES ${qor_driver_files} DESTINATION drivers COMPONENT folders)
foreach(folder include drivers config tools)
  install(DIRECTORY DESTINATION ${folder} COMPONENT folders)
endforeach()
foreach(program portscribe glyphkiln)
  if(TARGET ${program})
    install(CODE "file(CREATE_LINK ../bin/${program} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/tools/${program}\" SYMBOLIC)"
            COMPONENT folders)
  endif()
endforeach()

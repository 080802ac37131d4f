# The leak checker's list of the toolkit's own allocations is a definition of platform/wx carried
# by each GUI program: it compiles alone, so that no batch puts it together with the files of the
# program or test support that carries it.
if(QORLAN_UNITY)
  foreach(target qorlan glyphkiln portscribe qor_test_support_wx test_shell_frame_wx)
    if(TARGET ${target})
      set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/wx/sanitizer/ToolkitLeakSuppressions.cpp
                                  TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endif()

# Targets compiled file by file although QORLAN_UNITY is on: their files still define the same
# file-local names (helpers, constants, test tables), which would meet in one batch. A target
# leaves this list once a whole-target batch of its files compiles, that is once those names say
# what they do or have become one shared copy.
set(qor_file_by_file_targets
  test_asm
)
if(QORLAN_UNITY)
  foreach(target IN LISTS qor_file_by_file_targets)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endif()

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

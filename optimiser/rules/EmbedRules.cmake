# Compiles the peephole rule tables (the data files rules/T*.rules) into the optimiser: each
# file's text becomes a string of the generated header optimiser/PeepholeRuleTexts.h. The files
# are read when CMake configures, and a change to one configures again.
file(GLOB qor_rule_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/T*.rules)
list(SORT qor_rule_files)
set(qor_rule_header "// Generated from optimiser/rules/*.rules; edit those files instead.\n#pragma once\n#include <string_view>\n\nnamespace qor {\n\nstruct EmbeddedRuleFile {\n    std::string_view name;\n    std::string_view text;\n};\n\ninline constexpr EmbeddedRuleFile EmbeddedRuleFiles[] = {\n")
foreach(qor_rule_file IN LISTS qor_rule_files)
  get_filename_component(qor_rule_name ${qor_rule_file} NAME_WE)
  file(READ ${qor_rule_file} qor_rule_text)
  string(APPEND qor_rule_header "    {\"${qor_rule_name}\", R\"QORRULES(${qor_rule_text})QORRULES\"},\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qor_rule_file})
endforeach()
string(APPEND qor_rule_header "};\n\n} // namespace qor\n")
file(WRITE ${CMAKE_BINARY_DIR}/generated/optimiser/PeepholeRuleTexts.h.new "${qor_rule_header}")
configure_file(${CMAKE_BINARY_DIR}/generated/optimiser/PeepholeRuleTexts.h.new
               ${CMAKE_BINARY_DIR}/generated/optimiser/PeepholeRuleTexts.h COPYONLY)

// The IDE's answers to the assembler.
#include "shell/ShellBuildEnvironment.h"

namespace qor {

void ShellBuildEnvironment::ShowMessage(const std::string& text) {
    prompt_.MessageBox(text, "Qorlan", PromptButtons::Ok, PromptIcon::None);
}

} // namespace qor

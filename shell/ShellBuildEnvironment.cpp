// The IDE's answers to the assembler.
#include "shell/ShellBuildEnvironment.h"

#include "common/BuildVersion.h"

namespace qor {

void ShellBuildEnvironment::ShowMessage(const std::string& text) {
    prompt_.MessageBox(text, "Qorlan", PromptButtons::Ok, PromptIcon::None);
}

uint8_t ShellBuildEnvironment::AppVersionByte(int i) const {
    switch (i) {
    case 0:
        return QORLAN_VERSION_MAJOR;
    case 1:
        return QORLAN_VERSION_MINOR;
    case 2:
        return QORLAN_VERSION_PATCH;
    default:
        return 0;
    }
}

} // namespace qor

// The IDE's answers to the assembler.
#include "shell/frame/ShellBuildEnvironment.h"

#include "debug/trace/TraceDriver.h"

namespace qor {

void ShellBuildEnvironment::ShowMessage(const std::string& text) {
    prompt_.MessageBox(text, "Qorlan", PromptButtons::Ok, PromptIcon::None);
}

// A configuration without a chip answers false before TraceDriverSizes is called, so the null
// pointer is not dereferenced and both sizes keep the caller's values.
bool ShellBuildEnvironment::SelectedTraceDriver(int& driverSize, int& fifoSize) const {
    const CpuClass* cpu = project_.Configuration().Profile.cpu;
    return cpu && TraceDriverSizes(*cpu, driverSize, fifoSize);
}

} // namespace qor

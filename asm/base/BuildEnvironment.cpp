// The parts of the build environment that do not depend on the window around it.
#include "asm/base/BuildEnvironment.h"

#include "common/BuildVersion.h"
#include "common/Paths.h"

namespace qor {

// Our programs all carry the version the build sets.
uint8_t BuildEnvironment::AppVersionByte(int i) const {
    // Indexes 0 to 2 select major, minor and patch; the others read as 0.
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

bool BuildEnvironment::GetTraceFifo(int& driverSize, int& fifoSize) {
    // The driver query fills locals, so the caller's variables change only on success; a refused
    // FIFO size leaves them as they were. A size equal to MaxTraceFifoWords is still accepted.
    int driver = 0;
    int fifo = 0;
    if (!SelectedTraceDriver(driver, fifo))
        return false;
    if (fifo > MaxTraceFifoWords) {
        ShowMessage("TRACE: Invalid fifo size, internal Qorlan error!!!");
        return false;
    }
    driverSize = driver;
    fifoSize = fifo;
    return true;
}

std::string BuildEnvironment::OutputPathFor(std::string_view path) const {
    // The qualifier is needed: without it the name would find this member, which hides the free
    // function.
    return qor::OutputPathFor(outputFolder, path);
}

bool BuildEnvironment::ResolveIncludeName(std::string& name, std::string_view currentFolder, FileStatus* status) const {
    return qor::ResolveIncludeName(name, currentFolder, MakeIncludeSearch(), status);
}

IncludeSearch BuildEnvironment::MakeIncludeSearch() const {
    IncludeSearch search;
    search.context.projectFolder = projectFolder;
    // The callback holds this and expands with the environment as it is when called, so the search
    // must not outlive the environment.
    search.context.expand = [this](const std::string& text) { return ExpandUserVariables(text); };
    search.includePaths = includePaths;
    return search;
}

} // namespace qor

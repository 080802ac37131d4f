/*
 * Loads the store once, at construction, and lets Save write only if that load succeeded.
 */
#include "platform/ProgramSettingsFile.h"

#include <vector>

namespace qor {

ProgramSettingsFile::ProgramSettingsFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        problem_ = "no folder for the settings file (neither XDG_CONFIG_HOME nor HOME is set)";
        return;
    }
    std::vector<std::string> problems;
    usable_ = store_.Load(path_, problems);
    // Complaints about single lines leave the file usable and are not kept.
    if (!usable_ && !problems.empty())
        problem_ = problems.front();
}

bool ProgramSettingsFile::Save() {
    if (!usable_)
        return false;
    return store_.Save(path_, problem_);
}

} // namespace qor

// A program's per-user settings file and the store read from it. A file that could not be read
// is never written, so settings the program failed to read are not replaced by its defaults.
#pragma once
#include "platform/SettingsStore.h"

#include <string>

namespace qor {

class ProgramSettingsFile {
public:
    // The file at `path`; unusable when the path is empty (no settings folder was found).
    explicit ProgramSettingsFile(std::string path);

    SettingsStore& Store() { return store_; }
    const SettingsStore& Store() const { return store_; }
    bool Usable() const { return usable_; }
    // Why the file is unusable or the last save failed.
    const std::string& Problem() const { return problem_; }
    bool Save();

private:
    std::string path_;
    SettingsStore store_;
    bool usable_ = false;
    std::string problem_;
};

} // namespace qor

// Whole-file helpers for qortool's commands, over the common line-file module.
#include "Commands.h"
#include "common/SequentialFiles.h"

#include <cstdio>

namespace qor::tool {

// The caller's string is assigned only once the file is open, so a failed open prints its message,
// returns false and leaves data as it was.
bool ReadWholeFile(const std::string& path, std::string& data) {
    SequentialReadFile file;
    if (!file.Open(path)) {
        std::fprintf(stderr, "qortool: cannot read %s\n", path.c_str());
        return false;
    }
    data = file.TakeBuffer();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
    if (!ReplaceFileContents(path, data)) {
        std::fprintf(stderr, "qortool: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace qor::tool

// The rows of "Select Use Context": one per use of a source file that names the file referring
// to it, with that file's path taken from the project folder. The debugger asks which module's
// use of a source file assembled into several modules it shall follow.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qor {

struct SourceUse {
    std::string module;
    std::optional<std::string> referringFile; // none: the use is not offered
};

struct SelectUseRow {
    std::string module;
    std::string referredFrom;
    size_t use = 0; // position in the caller's list
};

std::vector<SelectUseRow> SelectUseRows(const std::vector<SourceUse>& uses, const std::string& projectFolder);

} // namespace qor

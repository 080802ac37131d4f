// File names as the linker's command line gives them (either separator, names written for a
// case-insensitive file system) and the input files behind them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::kyvbind {

// The name with every '\' turned into '/', for the file system.
std::string NativePath(std::string_view name);

// The file part of a name: after its last '/' or '\'.
std::string_view FileNamePart(std::string_view name);

// The name with the extension of its file part replaced, or ".<extension>" appended when the
// file part has none.
std::string ReplaceExtension(std::string_view name, std::string_view extension);

struct InputFile {
    std::string path;          // the path that was opened
    std::string identity;      // the resolved path: equal for the same file
    std::string bytes;
    int64_t writeTime = 0;     // seconds since the epoch
    uint64_t size = 0;
};

// Reads a whole file: the exact name first, then a name in the same folder that differs only
// in case. None when neither exists or it cannot be read.
std::optional<InputFile> ReadInputFile(std::string_view name);

} // namespace qor::kyvbind

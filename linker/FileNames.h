// The input files of a link: objects, libraries and response files, read whole.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::kyvbind {

struct InputFile {
    std::string path;     // the path that was opened
    std::string identity; // equal for the same file however it is named
    std::string bytes;
    int64_t writeTime = 0; // seconds since the epoch
    uint64_t size = 0;
};

// What tells one file from every other however it is named (device and inode); none when no
// file is there.
std::optional<std::string> FileIdentity(const std::string& fileSystemPath);

// Reads a whole file named by a stored path (either separator; a name that differs only in
// case is found when the exact one is missing). None when there is no such file or it cannot
// be read.
std::optional<InputFile> ReadInputFile(std::string_view name);

} // namespace qor::kyvbind

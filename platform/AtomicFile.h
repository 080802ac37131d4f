// Replacing a file so that a failure at any point leaves the old file intact: the new contents
// go to a temporary file in the same folder, are flushed to disk and then renamed over the old
// name in one step.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// Writes `contents` to `path` through a temporary file and a rename. The temporary file is
// created readable and writable by the user only. On failure returns false with a message
// naming the path, and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& error);

// Reads a whole file of at most `maxBytes` bytes. False with a message when the file cannot be
// read or is larger.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error);

} // namespace qor

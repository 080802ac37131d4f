// Reading a whole small file (settings, a build tree's cache) with an upper bound on its size,
// so that a wrong path to a huge file or a device gives an error instead of exhausting memory.
#pragma once
#include <string>

namespace qor {

// False with a message naming the path when the file cannot be read or is larger than
// `maxBytes`.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error);

} // namespace qor

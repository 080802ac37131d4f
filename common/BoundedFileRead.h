// The one whole-file reader: settings, caches, sources, link inputs and editor documents all come
// in through it. Every read has an upper bound on its size, so that a wrong path to a huge file
// or a device gives an error instead of exhausting memory. Only regular files are read, and the
// open does not block, so a pipe at the path cannot hang it. The file is read to its end rather
// than to the size it reports: files under /sys report a page and hold less, and a file that
// grows or shrinks meanwhile is read as it ends.
#pragma once
#include <cstddef>
#include <string>

namespace qor {

enum class WholeFileRead {
    Complete,
    Partial,   // a read error: the contents hold what was read before it
    NotOpened, // missing, unreadable, no regular file or larger than the bound: no contents
};

// Reads the file at the file-system path (no case-insensitive look-up) into contents; the error
// names the path when the result is not Complete.
WholeFileRead ReadFileUpTo(const std::string& path, size_t maxBytes, std::string& contents, std::string& error);

// ReadFileUpTo for callers that take a file whole or not at all: false unless it is Complete.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error);

} // namespace qor

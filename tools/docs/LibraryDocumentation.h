// The documentation files of a built library: the Doxygen main page and the C header in
// "<output folder>/CommentDoc/" when the collector has a document title, and the library index
// beside the library in every case. The library build and `qordoc --lib` both write them here.
#pragma once
#include <string>
#include <vector>

namespace qor {

class CommentDocIf;

// Appends one warning line to `messages` for every folder or file that could not be written;
// false when there was one. An unwritable file never stops the others.
bool WriteLibraryDocumentation(CommentDocIf& doc, const std::string& outputFolder, const std::string& libraryPath,
                               std::vector<std::string>& messages);

} // namespace qor

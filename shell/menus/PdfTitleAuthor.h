// The title and author of a PDF file, read the cheap way the Help menu needs them: the first
// dictionary (outer or nested) whose text holds both a "/Author" and a "/Title" value, as a plain
// "(...)" string or a "<FEFF...>" UTF-16 hexadecimal string of printable ASCII. A compressed or
// encrypted information dictionary is not read; the caller then lists the file by its name.
//
// Every scan is bounded by the file's bytes: a truncated or damaged file gives false, never a
// read behind its end.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// Over the file's bytes; false when no dictionary carries both values.
bool ReadPdfTitleAuthor(std::string_view bytes, std::string& title, std::string& author);

// Over the file at path, mapped read-only; false also when it cannot be opened or mapped.
bool ReadPdfTitleAuthorFile(const std::string& path, std::string& title, std::string& author);

} // namespace qor

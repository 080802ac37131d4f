// Reading and writing the files an editor shows. The editor holds LF only: a CR LF pair becomes
// LF on reading, and writing puts back the line ends the file had, so that one edited line never
// shows as a whole-file change: a file with LF ends only is written with LF, every other file
// (and a new one) with CR LF. Every other character, a lone CR included, passes unchanged, and
// the file keeps its encoding (EditorFileEncoding.h), so a file is written back byte for byte as
// it was read.
#pragma once
#include "common/BoundedFileRead.h"
#include "common/TextHelpers.h" // CrLfToLf, LfToCrLf
#include "shell/editor/EditorFileEncoding.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// The largest file the editor control can hold.
inline constexpr std::size_t EditorFileMaxBytes = 0x7FFFFFFE;

// Complete; Partial on a read error (`text` holds what was read before it); NotOpened when the
// file is missing, unreadable, no regular file or too large (`text` is unchanged).
using EditorFileRead = WholeFileRead;

enum class EditorLineEnds { CrLf, Lf };

// How a file holds its text; a new file gets CR LF and UTF-8.
struct EditorFileFormat {
    EditorLineEnds ends = EditorLineEnds::CrLf;
    EditorEncoding encoding = EditorEncoding::Utf8;
};

// Lf when the bytes hold a line feed and no CR LF pair; CrLf otherwise.
EditorLineEnds DetectLineEnds(std::string_view bytes);
// The editor's text as the file holds it.
std::string EditorTextToFile(std::string_view text, EditorLineEnds ends);

// The file's text as the control holds it (UTF-8, LF line ends); `format` (when given) receives
// how the file holds it.
EditorFileRead ReadEditorFile(const std::string& path, std::string& utf8, EditorFileFormat* format = nullptr);

// Writes through a temporary file in the same folder and a rename, so a failed write leaves
// the old file as it was. A symbolic link is followed and its target replaced; an existing
// file keeps its permission bits. False on any failure.
bool WriteEditorFile(const std::string& path, std::string_view text, EditorLineEnds ends = EditorLineEnds::CrLf);

} // namespace qor

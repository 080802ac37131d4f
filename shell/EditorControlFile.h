// Reading and writing the files an editor shows. Sources on disk have CR LF line ends and the
// editor holds LF only: a CR LF pair becomes LF on reading and every LF becomes CR LF on
// writing. Every other byte, a lone CR included, passes unchanged, so a file with CR LF ends
// is written back byte for byte as it was read.
#pragma once
#include "common/BoundedFileRead.h"
#include "common/TextHelpers.h" // CrLfToLf, LfToCrLf

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// The largest file the editor control can hold.
inline constexpr std::size_t EditorFileMaxBytes = 0x7FFFFFFE;

// Complete; Partial on a read error (`text` holds what was read before it); NotOpened when the
// file is missing, unreadable, no regular file or too large (`text` is unchanged).
using EditorFileRead = WholeFileRead;

EditorFileRead ReadEditorFile(const std::string& path, std::string& text);

// Writes through a temporary file in the same folder and a rename, so a failed write leaves
// the old file as it was. A symbolic link is followed and its target replaced; an existing
// file keeps its permission bits. False on any failure.
bool WriteEditorFile(const std::string& path, std::string_view text);

} // namespace qor

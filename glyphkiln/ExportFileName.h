// The file name the export's save dialog proposes for a font: the face with the characters a
// file name cannot hold (and blanks) made underscores, the point size, and "b" for bold, as
// "Times_New_Roman12b".
#pragma once
#include "glyphkiln/FontDescription.h"

#include <string>

namespace qor::glyphkiln {

std::string ProposedExportName(const FontDescription& description);

} // namespace qor::glyphkiln

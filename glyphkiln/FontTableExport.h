// The font table: every selected character of a font measured, cropped to its ink rows and
// written as assembler source (".s", CR LF lines) that the firmware's text routines and the
// image importer's font re-import read.
#pragma once
#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/FontDescription.h"
#include "glyphkiln/RasterFont.h"

#include <string>

namespace qor::glyphkiln {

enum class ExportFontResult {
    Written = 0,
    // The font failed to measure or draw a character, or nothing was selected.
    FontFailed = 1,
    // A glyph wider or a cell taller than the table's byte fields can hold, or glyph data that
    // starts beyond the reach of the index's word offsets.
    NoDrawingSurface = 2,
    FileNotWritten = 3,
};

struct ExportFontOutcome {
    ExportFontResult result = ExportFontResult::Written;
    // Why the table was not written; empty when it was.
    std::string reason;
};

// The identifier a table written to path is named by (SymbolFromFileName).
std::string FontSymbolName(const std::string& path);

// The table's whole text; fails as ExportFont does, without touching a file.
ExportFontOutcome FormatFontTable(const RasterFont& font, const std::string& path, const FontDescription& description,
                                  const CharacterSelection& selection, std::string& text);

// Writes the table to path through a temporary file, so that a failure leaves no table and
// any old file as it was.
ExportFontOutcome ExportFont(const RasterFont& font, const std::string& path, const FontDescription& description,
                             const CharacterSelection& selection);

} // namespace qor::glyphkiln

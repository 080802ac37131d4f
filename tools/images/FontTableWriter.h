// The font that "Embed Sourcecode" writes back in place of a re-imported one: the glyph index
// (four characters a line, width word and data offset each) and the glyph data (each label once,
// its first ink row and ink row count, then byte rows for glyphs up to 8 pixels wide and 16-pixel
// word strips for wider ones), always in assembler syntax. The font header stays in the source.
#pragma once
#include <string>

namespace qor::tools {

class ImporterState;

// Measures every glyph's ink rows into the state (a pixel of value 0 is ink), marks the labels
// it writes as emitted, and gives the text.
std::string WriteFontTable(ImporterState& state);

// A character as the comments show it: itself between apostrophes from 32 to 126, else 0xNN.
std::string GlyphCharText(int code);

} // namespace qor::tools

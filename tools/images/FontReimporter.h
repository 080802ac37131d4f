// Brings a font table that stands in the source back into the image importer: Glyphkiln's
// tables (numeric data offsets) and the importer's own font output (label offsets). The header
// gives height, ascent, character range and leadings; the glyph index gives each character's
// width word and data; the data lines are laid out in a byte buffer as the assembler lays them
// out, and each glyph's rows become a picture. The selection is narrowed to the index and the
// data, which a later "Embed Sourcecode" replaces.
#pragma once

namespace qor {
class PromptIf;
}

namespace qor::tools {

class EditorLines;
class ImporterState;

class FontReimporter {
public:
    FontReimporter(ImporterState& state, EditorLines& lines, PromptIf& prompt)
        : state_(state), lines_(lines), prompt_(prompt) {}

    // True when the selection was taken as a font (the dialog then opens, in mode 1 after a
    // shown error), false when it is no font.
    bool Run();

private:
    ImporterState& state_;
    EditorLines& lines_;
    PromptIf& prompt_;
};

} // namespace qor::tools

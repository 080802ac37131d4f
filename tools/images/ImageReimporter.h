// Brings one bitmap table that stands in the source (as "Embed Sourcecode" writes it, in
// assembler or C syntax) back into the image importer as a picture, and narrows the selection to
// the table's lines so that embedding the edited picture replaces them. In C syntax the selection
// takes the table's closing "};" line too, as the written table brings its own.
#pragma once

namespace qor {
class PromptIf;
}

namespace qor::tools {

class EditorLines;
class ImporterState;

class ImageReimporter {
public:
    // inverted: the profile's "Inverted" value; the words are then complemented.
    ImageReimporter(ImporterState& state, EditorLines& lines, PromptIf& prompt, bool inverted)
        : state_(state), lines_(lines), prompt_(prompt), inverted_(inverted) {}

    // True when one picture was read; false after every shown error.
    bool Run();

private:
    ImporterState& state_;
    EditorLines& lines_;
    PromptIf& prompt_;
    bool inverted_;
};

} // namespace qor::tools

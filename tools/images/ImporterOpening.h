// What the Image Importer command does before its dialog opens: with a selection of at least 10
// characters it tries the selection as a font, then as a bitmap table, and the dialog opens only
// when one of them took it; without a selection (or with a shorter one) the dialog opens empty.
#pragma once

namespace qor {
class PromptIf;
}

namespace qor::tools {

class EditorLines;
class ImporterState;

// False when the dialog must not open. `lines` is null without an active view.
bool PrepareImporter(ImporterState& state, EditorLines* lines, PromptIf& prompt, bool inverted);

} // namespace qor::tools

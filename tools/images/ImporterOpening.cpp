/*
 * Chains the two re-importers over one selection: the bitmap table reader runs only after the font
 * reader has returned false, and its answer is then the result.
 */
#include "tools/images/ImporterOpening.h"

#include "tools/images/EditorLines.h"
#include "tools/images/FontReimporter.h"
#include "tools/images/ImageReimporter.h"

namespace qor::tools {

bool PrepareImporter(ImporterState& state, EditorLines* lines, PromptIf& prompt, bool inverted) {
    // The null test must come first, as the length is read through the pointer.
    if (!lines || lines->SelectionLength() < 10)
        return true;
    if (FontReimporter(state, *lines, prompt).Run())
        return true;
    return ImageReimporter(state, *lines, prompt, inverted).Run();
}

} // namespace qor::tools

// The program's documentation and tools service; see WxDocumentationTools.h.
#include "shell/wx/doctools/WxDocumentationTools.h"

#include "platform/Prompt.h"
#include "shell/editor/EditorSelectionLines.h"
#include "shell/wx/doctools/FloatHelperDialog.h"
#include "shell/wx/doctools/ImageImporterDialog.h"
#include "shell/wx/doctools/TableHelperDialog.h"
#include "tools/images/ImporterOpening.h"

#include <optional>

namespace qor {

// ShowModal's result is ignored here and in the other two methods; the dialog's own flag says
// whether text awaits insertion.
bool WxDocumentationTools::RunFloatHelper() {
    FloatHelper dialog(owner_);
    dialog.ShowModal();
    return dialog.InsertFlag();
}

bool WxDocumentationTools::RunTableHelper(const std::string& projectFolder, TableHelperType type) {
    // The enumerator's number is used as the index into the table formats, so TableHelperType must
    // keep the order of that list.
    TableHelper dialog(owner_, projectFolder, static_cast<int>(type), profile_, prompt_);
    dialog.ShowModal();
    return dialog.InsertFlag();
}

bool WxDocumentationTools::RunImageImporter(bool cSource, IEditorControl* editor) {
    tools::ImporterState state;
    state.cSyntax = cSource;
    std::optional<EditorSelectionLines> lines;
    // The object lives in this function, so the pointer passed to PrepareImporter below stays
    // valid; without an editor that pointer is null.
    if (editor)
        lines.emplace(*editor);
    const bool inverted = tools::ImporterSettings::Read(profile_).inverted;
    // A false result ends the command before any window opens.
    if (!tools::PrepareImporter(state, lines ? &*lines : nullptr, prompt_, inverted))
        return false;
    ImageImporter dialog(owner_, state, profile_, prompt_);
    dialog.ShowModal();
    return dialog.InsertFlag();
}

} // namespace qor

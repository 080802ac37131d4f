// The program's documentation and tools service; see WxDocumentationTools.h.
#include "shell/wx/WxDocumentationTools.h"

#include "platform/Prompt.h"
#include "shell/wx/FloatHelperDialog.h"
#include "shell/wx/TableHelperDialog.h"

namespace qor {

bool WxDocumentationTools::RunFloatHelper() {
    // The result of ShowModal is not used; the answer is the dialog's own flag, read while the
    // dialog still exists.
    FloatHelper dialog(owner_);
    dialog.ShowModal();
    return dialog.InsertFlag();
}

bool WxDocumentationTools::RunTableHelper(const std::string& projectFolder, TableHelperType type) {
    // The type crosses as a plain number, so the values of TableHelperType must stay in step with
    // those TableHelper expects.
    TableHelper dialog(owner_, projectFolder, static_cast<int>(type), profile_, prompt_);
    dialog.ShowModal();
    return dialog.InsertFlag();
}

bool WxDocumentationTools::RunImageImporter(bool) {
    // The argument has no effect: the user gets this message and the caller false in either case.
    prompt_.MessageBox("The Image Importer is not available in this version of Qorlan.", "Image Importer",
                       PromptButtons::Ok, PromptIcon::Information);
    return false;
}

} // namespace qor

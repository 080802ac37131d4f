// The documentation and tools service of the program: the Float Helper and Table Helper windows
// run modally over the main window and report whether they left text to insert. The Image
// Importer first tries a selection of the active view as a font, then as a bitmap table.
#pragma once
#include "shell/services/DocumentationToolsServiceIf.h"

class wxWindow;

namespace qor {

class PromptIf;
class SettingsStore;

class WxDocumentationTools : public DocumentationToolsServiceIf {
public:
    WxDocumentationTools(wxWindow* owner, SettingsStore& profile, PromptIf& prompt)
        : owner_(owner), profile_(profile), prompt_(prompt) {}

    bool RunFloatHelper() override;
    bool RunTableHelper(const std::string& projectFolder, TableHelperType type) override;
    bool RunImageImporter(bool cSource, IEditorControl* editor) override;

private:
    wxWindow* owner_;
    SettingsStore& profile_;
    PromptIf& prompt_;
};

} // namespace qor

// What the shell asks of the documentation and tools subsystem: the float helper, the table
// helper and the image importer, each a modal dialog that may leave a result on the clipboard
// to be inserted into the source (the result true). Implemented by a shell adapter over the
// tools' own API; tests use FakeDocumentationToolsService.
#pragma once
#include <string>

namespace qor {

class IEditorControl;

// The table helper's table type, from the active document.
enum class TableHelperType { CSource = 2, Other = 6, WyxSource = 8 };

class DocumentationToolsServiceIf {
public:
    virtual ~DocumentationToolsServiceIf() = default;
    virtual bool RunFloatHelper() = 0;
    virtual bool RunTableHelper(const std::string& projectFolder, TableHelperType type) = 0;
    // editor: the active view's editor (null without one), whose selection may be a table to
    // bring back; the dialog does not open when such a selection is neither font nor picture.
    virtual bool RunImageImporter(bool cSource, IEditorControl* editor) = 0;
};

} // namespace qor

// The load-and-parse paths shared by the frame, the style dialog and the tests.
#include "shell/editor/StyleLoad.h"

#include "common/Paths.h"
#include "shell/styles/BuiltinStyles.h"
#include "shell/styles/SciProp.h"

namespace qor {

// Both loaders below end here, after their text has been read. The set is emptied before parsing,
// so a false result does not bring the former contents back. Parse reports success as zero.
bool ParseStyleSource(StylePropertySet& set, SciConfigSource& source, IEditorControl* editor) {
    set.Clear();
    if (editor)
        source.SaveToEditor(*editor);
    SciPropLexer lexer(set);
    SciProp parser;
    return parser.Parse(lexer, source, set) == 0;
}

bool LoadStyleFile(StylePropertySet& set, const std::string& name, const std::string& folder, IEditorControl* editor,
                   const StyleTraceSink& trace) {
    SciConfigSource source(editor, trace);
    // Loading comes before ParseStyleSource because that call empties the set; returning here
    // keeps the caller's configuration. The name comes without its extension: "dark" reads
    // dark.sec.
    if (!source.LoadFromFile(PathJoin(folder, name + ".sec")))
        return false;
    return ParseStyleSource(set, source, editor);
}

bool LoadStyleResource(StylePropertySet& set, int resourceId, IEditorControl* editor, const StyleTraceSink& trace) {
    SciConfigSource source(editor, trace);
    if (!source.LoadFromResource(BuiltinStyleText(resourceId)))
        return false;
    return ParseStyleSource(set, source, editor);
}

} // namespace qor

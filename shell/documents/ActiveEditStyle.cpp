// Choosing and applying the current editor style configuration.
#include "shell/documents/ActiveEditStyle.h"

#include "shell/documents/ScintillaView.h"
#include "shell/editor/StyleApplier.h"
#include "shell/editor/StyleLoad.h"
#include "shell/styles/BuiltinStyles.h"

namespace qor {

ActiveEditStyle::ActiveEditStyle() = default;
ActiveEditStyle::~ActiveEditStyle() = default;

bool ActiveEditStyle::Select(const std::string& name, const std::string& configFolder, const StyleTraceSink& trace) {
    // A separate set, so a failed load or parse leaves the current one whole.
    auto loaded = std::make_unique<StylePropertySet>();
    bool ok = false;
    if (!name.empty() && name[0] == '*') {
        const BuiltinStyle* builtin = FindBuiltinStyle(name);
        ok = builtin && LoadStyleResource(*loaded, builtin->resource, nullptr, trace);
    } else {
        ok = LoadStyleFile(*loaded, name, configFolder, nullptr, trace);
    }
    if (!ok)
        return false;
    set_ = std::move(loaded);
    name_ = name;
    return true;
}

void ActiveEditStyle::ApplyTo(IEditorControl& editor) {
    if (!set_)
        return;
    const std::string_view language = editor.GetLanguageName();
    ApplyEditorProperties(*set_, editor, language.empty() ? "cpp" : language);
}

void ActiveEditStyle::ApplyToViews(CQorMultiDocTemplate& documents) {
    ApplyEditStyleEnum visitor(*this);
    ForEachQorDoc(documents, visitor);
}

bool ApplyEditStyleEnum::VisitView(CScintillamfcView& view) {
    style_.ApplyTo(view.Editor());
    return false;
}

} // namespace qor

#include "shell/documents/DocumentTag.h"

#include "shell/documents/QorDoc.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/QorView.h"

namespace qor {

// The marker leaves the tag's document (whichever view shows it) before the tag forgets it.
void DocumentTag::RemoveMarker() {
    if (line_ >= 0) {
        line_ = -1;
        UpdateDocumentTagEnum update(*this);
        ForEachQorDoc(documents_, update);
    }
    path_.clear();
}

bool DocumentTag::Toggle(CQorView& view) {
    IEditorControl& editor = view.Editor();
    const int line = editor.GetCurrentLine();
    if (line < 0)
        return false;
    const std::string& path = view.Document().Path();
    if (line == line_ && path == path_) {
        Clear();
        return false;
    }
    RemoveMarker();
    line_ = line;
    path_ = path;
    editor.SetSingleMarker(marker_, line);
    return true;
}

void DocumentTag::Set(const std::string& path, int line) {
    RemoveMarker();
    line_ = line;
    path_ = path;
}

void DocumentTag::Clear() {
    RemoveMarker();
}

void ProjectDocumentTags::ClearTags() {
    for (DocumentTag* tag : tags_)
        tag->Clear();
}

void ProjectDocumentTags::SetTag(int tag, const std::string& path, int32_t line) {
    if (tag == 0 || tag == 1)
        tags_[size_t(tag)]->Set(path, line);
}

std::optional<TagPosition> ProjectDocumentTags::Tag(int tag) const {
    if ((tag != 0 && tag != 1) || !tags_[size_t(tag)]->IsSet())
        return std::nullopt;
    const DocumentTag& t = *tags_[size_t(tag)];
    return TagPosition{t.Path(), t.Line()};
}

bool DocumentTag::Goto() {
    if (!IsSet())
        return false;
    // Copies: opening the document shows it, which places this tag's marker again.
    const std::string path = path_;
    const int line = line_;
    CQorDoc* document = documents_.OpenDocumentFile(path);
    if (!document)
        return false;
    document->MakeMostRecent(documents_.Recent());
    CQorView* view = AsQorView(document->GetFirstView());
    if (!view)
        return false;
    view->Editor().SetFocus();
    view->ShowLocatedLine(line);
    return true;
}

bool DocumentTag::UpdateInDocument(CQorDoc& document) {
    if (document.Path() != path_)
        return false;
    if (CScintillamfcView* view = document.GetFirstView())
        view->Editor().SetSingleMarker(marker_, line_);
    return true;
}

void AddTagCommands(CommandTable& table, DocumentTag& tagA, DocumentTag& tagB, std::function<CQorView*()> activeView) {
    for (auto [toggle, go, tag] :
         {std::tuple{cmd::ToggleTagA, cmd::GotoTagA, &tagA}, std::tuple{cmd::ToggleTagB, cmd::GotoTagB, &tagB}}) {
        table.On(toggle, [tag, activeView](CommandId) {
            if (CQorView* view = activeView())
                tag->Toggle(*view);
        });
        table.Update(toggle, [tag](CommandUi& ui) { ui.SetCheck(tag->IsSet()); });
        table.On(go, [tag](CommandId) { tag->Goto(); });
        table.Update(go, [tag](CommandUi& ui) { ui.Enable(tag->IsSet()); });
    }
}

} // namespace qor

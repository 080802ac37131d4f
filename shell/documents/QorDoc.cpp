/*
 * Ties the text in an editor to a file on disk by way of the document's first view, which does the
 * writing. Opening resolves the path, classifies the file and keeps its time without reading the
 * text. Saving settles the encoding, writes, keeps the new file time and then clears the modified
 * flag, which rebuilds the title. Closing first asks about unsaved changes and about a loaded
 * assembler program, then hands the document to its owner. Path and modified flag change through
 * their setters, so that the title follows them.
 */
#include "shell/documents/QorDoc.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "shell/documents/DocumentVisitors.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/ScintillaView.h"

#include <algorithm>

namespace qor {

const char* const SaveAsFilter = "C Sourcefile (*.c)|*.c|C Headerfile (*.h)|*.h|Assembler Sourcefile (*.s)|*.s|"
                                 "Assembler Includefile (*.inc)|*.inc|All Files (*.*)|*.*||";

namespace {

constexpr const char* ModifiedMark = " *";
constexpr const char* UntitledTitle = "Untitled";

} // namespace

CQorDoc::CQorDoc(CQorMultiDocTemplate& owner) : owner_(owner), title_(UntitledTitle) {}

CQorDoc::~CQorDoc() {
    // Leaves the recently-used ring, so that no neighbour keeps a pointer to a destroyed document.
    UnlinkRecent();
}

bool CQorDoc::OnOpenDocument(const std::string& path) {
    if (path.empty()) {
        SetPath(path);
        return true;
    }
    const std::string file = ResolveExistingPath(path);
    FileStatus status;
    // Only a regular file is accepted. The test comes before SetPath, so a refused file leaves
    // path, title and kind as they were.
    if (file.empty() || !GetFileStatus(PathToFileSystem(file), status) || status.kind != FileStatus::Kind::File)
        return false;
    SetPath(file);
    DocumentFrameIf& frame = owner_.Frame();
    kind_ = ClassifyDocument(file, frame.OutputImageBaseName(), frame.AssemblerProjectName());
    int64_t time = 0;
    if (owner_.Files().ModifiedTime(file, time))
        fileTime_ = time;
    return true;
}

void CQorDoc::SetPath(const std::string& path) {
    path_ = path;
    UpdateTitle();
}

std::string CQorDoc::PlainTitle() const {
    return path_.empty() ? std::string(UntitledTitle) : PathFileName(path_);
}

void CQorDoc::UpdateTitle() {
    std::string title = PlainTitle();
    if (modified_)
        title += ModifiedMark;
    // An unchanged title sends no notice to the windows, and a closed document sends none at all.
    if (title == title_)
        return;
    title_ = std::move(title);
    if (!closed_)
        owner_.Windows().TitleChanged(*this);
}

void CQorDoc::SetModifiedFlag(bool modified) {
    if (modified == modified_)
        return;
    modified_ = modified;
    UpdateTitle();
}

bool CQorDoc::SaveWithRetry() {
    PromptIf& prompt = owner_.Prompt();
    SourceFilesIf& files = owner_.Files();
    // The encoding is settled once, before the loop, so Retry repeats only the write. A refusal
    // ends the save with the modified flag still set.
    if (CScintillamfcView* view = GetFirstView(); view && !view->ConfirmFileEncoding(path_))
        return false;
    for (;;) {
        CScintillamfcView* view = GetFirstView();
        // A document without a view counts as a failed write, since there is no editor text to
        // take.
        if (view && view->SaveFile(path_))
            break;
        const std::string text = files.IsWriteProtected(path_)
                                     ? "Save File failed:\n" + PlainTitle() + " is write protected!"
                                     : "Unable to write File:\n" + path_;
        // A box closed without a choice counts as Cancel, so the loop ends with the user.
        if (prompt.MessageBox(text, "Qorlan", PromptButtons::RetryCancel, PromptIcon::Warning) != PromptRetry)
            return false;
    }
    int64_t time = 0;
    if (files.ModifiedTime(path_, time))
        fileTime_ = time;
    // Reached only after a successful write, so a cancelled save leaves the document marked as
    // modified.
    SetModifiedFlag(false);
    if (StrEqualNoCase(PathExtension(path_), "bdl"))
        owner_.Frame().BoardDefinitionSaved(path_);
    return true;
}

bool CQorDoc::OnSave() {
    if (path_.empty()) {
        OnSaveAs();
        // OnSaveAs returns nothing, so its success is read from the state: a cancelled dialog or a
        // failed write leaves the path empty.
        return !path_.empty() && !modified_;
    }
    return SaveWithRetry();
}

bool CQorDoc::AutoSave() {
    if (!modified_ || !owner_.Frame().AutoSaveOn())
        return true;
    owner_.Prompt().SetStatusText("Auto-saving source file...");
    return OnSave();
}

void CQorDoc::OnSaveAs() {
    DocumentFrameIf& frame = owner_.Frame();
    const std::string chosen = frame.ChooseSaveAsPath(path_, frame.ProjectFolder(), SaveAsFilter, "c");
    if (chosen.empty())
        return;
    CScintillamfcView* view = GetFirstView();
    if (view && !view->ConfirmFileEncoding(chosen))
        return;
    // The write goes to the chosen path while path_ still names the old file. On failure the
    // document keeps its old path, file time and modified flag.
    if (!view || !view->SaveFile(chosen)) {
        owner_.Prompt().MessageBox("Unable to write File:\n" + chosen, "Qorlan", PromptButtons::Ok,
                                   PromptIcon::Warning);
        return;
    }
    SetPath(chosen);
    frame.OfferRecentFile(chosen);
    int64_t time = 0;
    if (owner_.Files().ModifiedTime(chosen, time))
        fileTime_ = time;
    SetModifiedFlag(false);
    UpdateViewsPath(chosen);
}

bool CQorDoc::SaveModified() {
    if (!modified_)
        return true;
    const std::string name = path_.empty() ? PlainTitle() : path_;
    const int answer = owner_.Prompt().MessageBox("Save changes to " + name + "?", "Qorlan", PromptButtons::YesNoCancel,
                                                  PromptIcon::Warning);
    // Cancel, or a box closed without a choice, gives false. Yes on an untitled document leads to
    // Save As, and cancelling that dialog also keeps the document open.
    return answer == PromptNo || (answer == PromptYes && OnSave());
}

bool CQorDoc::CanCloseFrame() {
    PromptIf& prompt = owner_.Prompt();
    if (!SaveModified())
        return false;
    DocumentFrameIf& frame = owner_.Frame();
    const std::string program = frame.AssemblerProjectName();
    // Asks only when no project is open and this is the loaded program's listing under the
    // program's own name. A file ending in "lis" closes without the question.
    if (!frame.ProjectOpen() && !program.empty() && kind_.assemblerProjectListing &&
        !StrEqualNoCase(PathExtension(path_), "lis") && PathBaseName(path_) == program) {
        const int answer = prompt.MessageBox("No debug possible if this file is closed\nClose anyway?", "Qorlan",
                                             PromptButtons::YesNo, PromptIcon::Question);
        if (answer != PromptYes)
            return false;
        // The session is stopped only after Yes, so No leaves both document and debugging
        // untouched.
        if (frame.DebugSessionRunning())
            frame.StopDebugSession();
    }
    return true;
}

bool CQorDoc::Close() {
    if (closed_ || !CanCloseFrame())
        return false;
    // After the answer No the flag is still set. Clearing it before the owner closes the document
    // makes a later SaveModified return true at once.
    SetModifiedFlag(false);
    owner_.CloseDocument(*this);
    return true;
}

void CQorDoc::OnCloseDocument() {
    owner_.Frame().SourceClosing(path_);
    // The owner must not go on pointing to a listing that is about to go.
    if (StrEqualNoCase(PathExtension(path_), "lst"))
        owner_.SetAssemblerListing(nullptr);
}

void CQorDoc::AddView(CScintillamfcView& view) {
    views_.push_back(&view);
}

void CQorDoc::RemoveView(CScintillamfcView& view) {
    // Only the pointer is taken out; the view itself is not destroyed here. Removing the front
    // view makes the next one the first view, which saving and undo then use.
    std::erase(views_, &view);
}

void CQorDoc::SetReadOnly(bool on) {
    // Acts on the first view's editor only, and does nothing without a view.
    if (CScintillamfcView* view = GetFirstView())
        view->Editor().SetReadOnly(on);
}

bool CQorDoc::CanUndo() const {
    CScintillamfcView* view = GetFirstView();
    // Without a view there is nothing to undo, so the answer is false.
    return view && view->Editor().CanUndo();
}

bool CQorDoc::CanRedo() const {
    CScintillamfcView* view = GetFirstView();
    return view && view->Editor().CanRedo();
}

void CQorDoc::Undo() {
    if (CScintillamfcView* view = GetFirstView())
        view->Editor().Undo();
}

void CQorDoc::Redo() {
    if (CScintillamfcView* view = GetFirstView())
        view->Editor().Redo();
}

} // namespace qor

// The source view's own commands (memory views, Esc, the include file) and its context menu. What
// the frame knows (project, session, watch lists, include folders) comes through the views'
// shared context; without it the commands are left unhandled.
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorView.h"
#include "shell/documents/SourceViewCommandsIf.h"

#include "common/Paths.h"

namespace qor {

namespace {

std::string WithoutOuterBlanks(const std::string& text) {
    // Text of blanks alone gives an empty string. For "  foo\r\n" the first kept index is 2 and
    // the last 4, so 4 - 2 + 1 = 3 characters remain.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// The constructor calls this once. The handlers keep the frame pointer read here, so it must stay
// valid as long as they can run, and a pointer set in the context later adds no commands to this
// view.
void CQorView::AddSourceCommands() {
    CommandTable& t = Commands();
    // One Esc closes one thing: an open completion list first, and a call tip only when no list is
    // open.
    t.On(SourceViewCommand::Escape, [this](CommandId) {
        if (Editor().AutoCActive())
            Editor().AutoCCancel();
        else if (Editor().CallTipActive())
            Editor().CallTipCancel();
    });
    for (CommandId id : {SourceViewCommand::Nothing, SourceViewCommand::Nothing768})
        t.On(id, [](CommandId) {});
    SourceViewCommandsIf* frame = context_.commands;
    if (!frame)
        return;
    // From the menu the selection is the expression; an empty one leaves the view's default.
    auto fromSelection = [this, frame](bool newWindow) {
        std::optional<std::string> expression;
        // The selection is also kept as the watch expression, so the context menu's memory and
        // watch commands use it until it is replaced.
        if (std::string selected = Editor().GetSelectedText(); !selected.empty()) {
            watchExpression_ = selected;
            expression = selected;
        }
        frame->OpenMemoryView(newWindow, expression);
    };
    // The lambda is captured by copy because the local one is gone when the command runs.
    t.On(SourceViewCommand::MemoryView, [fromSelection](CommandId) { fromSelection(false); });
    t.On(SourceViewCommand::AdditionalMemoryView, [fromSelection](CommandId) { fromSelection(true); });
    for (CommandId id : {SourceViewCommand::MemoryView, SourceViewCommand::AdditionalMemoryView})
        t.Update(id, [frame](CommandUi& ui) { ui.Enable(frame->SessionRunning()); });
    // The context menu's commands read the stored expression or word when they run, not when they
    // are registered, so they act on what the last ContextMenuAt left.
    t.On(SourceMenuId::MemoryView, [this, frame](CommandId) { frame->OpenMemoryView(false, watchExpression_); });
    t.On(SourceViewCommand::NewMemoryView, [this, frame](CommandId) { frame->OpenMemoryView(true, watchExpression_); });
    t.On(SourceMenuId::AddToWatch, [this, frame](CommandId) { frame->AddToWatch(watchExpression_); });
    t.On(SourceMenuId::OpenIncludeFile, [this](CommandId) { OpenIncludeFile(); });
    t.On(SourceMenuId::OpenInfo, [this, frame](CommandId) { frame->ShowDocumentation(contextWord_); });
    t.On(SourceMenuId::LocateInHeader, [this, frame](CommandId) { frame->LocateInHeader(contextWord_); });
    t.On(SourceMenuId::GoToDefinition, [this, frame](CommandId) { frame->GoToDefinition(contextWord_); });
    // Match case and whole word always; the files differ.
    struct FindEntry {
        int id;
        bool projectFiles, includeFolders, skipIgnored;
    };
    for (FindEntry entry : {FindEntry{SourceMenuId::FindInAllProjectFiles, true, false, false},
                            FindEntry{SourceMenuId::FindInActiveProjectFiles, true, false, true},
                            FindEntry{SourceMenuId::FindInSystemIncludes, false, true, true}})
        t.On(CommandId(entry.id), [this, frame, entry](CommandId) {
            // The first two flags are the fixed ones, the rest come from the entry: the system
            // include search passes true, true, false, true, true.
            frame->FindInFiles(contextWord_, {true, true, entry.projectFiles, entry.includeFolders, entry.skipIgnored});
        });
}

// Works out what was clicked and stores it in the view, because the menu's commands run later and
// get no position. A point outside the text returns before any of these fields change.
std::vector<PopupItem> CQorView::ContextMenuAt(int x, int y) {
    IEditorControl& e = Editor();
    const int position = e.PositionFromPointClose(x, y);
    if (position < 0)
        return {};
    SourceMenuState state;
    const int selectionStart = e.GetSelectionStart(), selectionEnd = e.GetSelectionEnd();
    state.hasSelection = selectionStart != selectionEnd;
    int wordStart = position, wordEnd = position;
    if (state.hasSelection) {
        // A selection wins over the word under the mouse, wherever in the text the click was.
        wordStart = std::min(selectionStart, selectionEnd);
        wordEnd = std::max(selectionStart, selectionEnd);
    } else {
        wordStart = e.WordStartPosition(position, false);
        wordEnd = e.WordEndPosition(position, false);
    }
    std::string word;
    e.GetTextRange(word, wordStart, wordEnd);
    contextWord_ = WithoutOuterBlanks(word);
    contextLine_ = e.LineFromPosition(position);
    const int lineStart = e.PositionFromLine(contextLine_);
    // Positions become columns of the clicked line: with the line starting at 100, a word from 109
    // to 116 gives 9 and 16. A selection that starts on an earlier line would give a negative
    // column, which as size_t would be huge, so it is raised to 0.
    includeName_ = IncludeNameAround(e.GetLine(contextLine_), size_t(std::max(wordStart - lineStart, 0)),
                                     size_t(std::max(wordEnd - lineStart, 0)), contextWord_);
    watchExpression_ = NextWatchExpression(watchExpression_, contextWord_);

    state.listing = IsListing();
    state.word = contextWord_;
    state.includeName = includeName_;
    state.watchExpression = watchExpression_;
    if (SourceViewCommandsIf* frame = context_.commands) {
        frame->CompleteSourceMenu(state, Document().Path(), contextLine_);
        // The frame may change the expression while completing the state; taking it back keeps the
        // commands acting on the one the menu was built with.
        watchExpression_ = state.watchExpression;
    }
    return SourceContextMenu(state);
}

void CQorView::OpenIncludeFile() {
    SourceViewCommandsIf* frame = context_.commands;
    if (!frame)
        return;
    const std::string path = FindIncludeFile(PathDirectory(Document().Path()), includeName_, frame->IncludeFolders());
    // An include file that was not found and one that would not open end in the same message; an
    // empty path never reaches OpenFile.
    if (path.empty() || !frame->OpenFile(path))
        Prompt().MessageBox("Cannot open file " + includeName_, "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
}

} // namespace qor

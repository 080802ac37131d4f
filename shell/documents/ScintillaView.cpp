/*
 * Connects one editor control to its document. The constructor registers the view with both and
 * fills the command table, whose handlers act directly on the control. Notifications come back
 * through OnEditorNotification, which does the common work itself and hands the rest to virtual
 * handlers. The modified flag follows the control's save point, so loading and saving never set it
 * here directly. The margin flags mirror what the control was last told, because the menu checks
 * read the flags and not the control.
 */
#include "shell/documents/ScintillaView.h"

#include "shell/documents/ActiveEditStyle.h"
#include "shell/documents/QorDoc.h"

#include <charconv>

namespace qor {

const char* const WordListDefaultWords =
    "and and_eq asm auto bitand bitor bool break case catch char class compl const const_cast continue default "
    "delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline int "
    "longmutable namespace new not not_eq operator or or_eq private protected public register reinterpret_cast "
    "return short signed sizeof static static_cast struct switch template this throw true try typedef typeid "
    "typename union unsigned using virtual void volatile wchar_t while xor xor_eq";

namespace {

// The keyword set number typed into dialog 110: its leading digits, 0 when there are none.
int KeywordSetNumber(const std::string& text) {
    // std::from_chars does not skip white space, so blanks and tabs are passed over first. " 3abc"
    // gives 3; "abc", or a number too large for int, leaves the 0.
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    int number = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), number);
    return number;
}

} // namespace

// The view keeps references to everything passed in, so all of it must outlive the view.
CScintillamfcView::CScintillamfcView(CQorDoc& document, IEditorControl& editor, SourceFilesIf& files, PromptIf& prompt,
                                     ViewDialogsIf& dialogs)
    : document_(document), editor_(editor), files_(files), prompt_(prompt), dialogs_(dialogs) {
    editor_.SetListener(this);
    document_.AddView(*this);
    AddEditCommands();
    AddViewCommands();
}

CScintillamfcView::~CScintillamfcView() {
    // The listener goes first, so the control cannot call into a view that is being destroyed.
    editor_.SetListener(nullptr);
    document_.RemoveView(*this);
}

// The style is applied after the file is loaded, and only if one was set. A failed load still
// leaves the margin and style set up; the result merely reports it.
bool CScintillamfcView::OnInitialUpdate() {
    editor_.Init();
    const bool loaded = editor_.LoadFile(document_.Path());
    editor_.SetFoldMarginWidth(true);
    foldMarginShown_ = true;
    if (editStyle_)
        editStyle_->ApplyTo(editor_);
    return loaded;
}

bool CScintillamfcView::OnUpdate() {
    const bool readOnly = editor_.GetReadOnly();
    // A read-only control refuses changes to its text, so the state is lifted for the reload. It
    // is put back even when loading fails, in which case the old text is already gone.
    editor_.SetReadOnly(false);
    editor_.Init();
    editor_.SetText("");
    const bool loaded = editor_.LoadFile(document_.Path());
    editor_.SetFoldMarginWidth(true);
    foldMarginShown_ = true;
    editor_.SetReadOnly(readOnly);
    return loaded;
}

bool CScintillamfcView::SaveFile(const std::string& path) {
    std::string bytes;
    // Any failure returns before the save point is set, so the document still counts as modified.
    if (path.empty() || !editor_.GetFileBytes(bytes) || !files_.Write(path, bytes))
        return false;
    // The control answers with SavePointReached, which clears the document's modified flag.
    editor_.SetSavePoint();
    return true;
}

// Asks only when characters would be lost. OK switches the encoding but writes nothing, so the
// caller still has to save.
bool CScintillamfcView::ConfirmFileEncoding(const std::string& name) {
    if (editor_.FileEncodingHoldsText())
        return true;
    const int answer =
        prompt_.MessageBox(name + "\nis an 8-bit file, which cannot hold some of the characters typed into it.\n"
                                  "Save it as UTF-8?\n(Cancel returns to the document without saving.)",
                           "Qorlan", PromptButtons::OkCancel, PromptIcon::Warning);
    if (answer != PromptOk)
        return false;
    editor_.SaveAsUtf8();
    return true;
}

void CScintillamfcView::SetLineAnnotation(int line, char kind, const std::string& text) {
    const int style = kind == 'E'   ? EditorStyle::AnnotationError
                      : kind == 'W' ? EditorStyle::AnnotationWarning
                                    : EditorStyle::AnnotationOther;
    editor_.AnnotationSetText(line - 1, text, style);
}

void CScintillamfcView::ClearAnnotations() {
    editor_.AnnotationClearAll();
}

// The text is coloured again even when no lexer was found, so no colours of the old language
// linger.
void CScintillamfcView::UpdateLexerForPath(const std::string& path) {
    if (editor_.SetLexerForFile(path) && editStyle_)
        editStyle_->ApplyTo(editor_);
    editor_.Colourise();
}

std::string CScintillamfcView::OvertypeText() {
    return editor_.GetOvertype() ? OvertypeIndicatorText : "";
}

void CScintillamfcView::OnEditorNotification(const EditorNotification& n) {
    switch (n.code) {
    case EditorNotify::CharAdded:
        OnCharAdded(n.character);
        break;
    case EditorNotify::SavePointReached:
        document_.SetModifiedFlag(false);
        break;
    case EditorNotify::SavePointLeft:
        document_.SetModifiedFlag(true);
        break;
    case EditorNotify::Key:
        OnKey(n);
        break;
    case EditorNotify::DoubleClick: {
        // The double click has already selected the word, so the selection is what gets marked.
        // The marks last until the next Modified notification.
        const std::string word = editor_.GetSelectedText();
        if (!word.empty())
            editor_.HighlightWord(word);
        break;
    }
    case EditorNotify::UpdateUI:
        editor_.MatchBraces();
        OnUpdateUI(n);
        break;
    case EditorNotify::Modified:
        // Cleared before the handler runs, since the marks belong to the text as it was before the
        // change.
        editor_.ClearWordHighlight();
        OnModified(n);
        break;
    case EditorNotify::MarginClick:
        // Margin 2 holds the fold marks and is dealt with here; OnMarginClick never sees it. For
        // the other margins the handler's result is not used.
        if (n.margin == 2)
            editor_.ToggleFoldAt(2, n.position);
        else
            OnMarginClick(n.margin, n.modifiers, n.position);
        break;
    case EditorNotify::HotspotClick:
        OnHotspotClick(n);
        break;
    case EditorNotify::HotspotDoubleClick:
        OnHotspotDoubleClick(n);
        break;
    case EditorNotify::CallTipClick:
        OnCallTipClick(n);
        break;
    case EditorNotify::AutoCSelection:
        OnAutoCSelection(n);
        break;
    case EditorNotify::AutoCCancelled:
        OnAutoCCancelled(n);
        break;
    case EditorNotify::AutoCCharDeleted:
        OnAutoCCharDeleted(n);
        break;
    case EditorNotify::AutoCCompleted:
        OnAutoCCompleted(n);
        break;
    case EditorNotify::MarginRightClick:
        OnMarginRightClick(n.margin, n.modifiers, n.position);
        break;
    case EditorNotify::MouseMoved:
        OnMouseMove(n.x, n.y);
        break;
    default:
        break;
    }
}

// The handlers for undo and redo test again what the update rules test, so a command that arrives
// without a fresh update does nothing when there is nothing to undo or redo. Find and Replace go
// through the view, so that a derived class can override them.
void CScintillamfcView::AddEditCommands() {
    CommandTable& t = Commands();
    IEditorControl& e = editor_;
    t.On(cmd::EditUndo, [&e](CommandId) {
        if (e.CanUndo())
            e.Undo();
    });
    t.Update(cmd::EditUndo, [&e](CommandUi& ui) { ui.Enable(e.CanUndo()); });
    t.On(cmd::EditRedo, [&e](CommandId) {
        if (e.CanRedo())
            e.Redo();
    });
    t.Update(cmd::EditRedo, [&e](CommandUi& ui) { ui.Enable(e.CanRedo()); });
    t.On(cmd::EditCut, [&e](CommandId) { e.Cut(); });
    t.On(cmd::EditCopy, [&e](CommandId) { e.Copy(); });
    t.On(cmd::EditPaste, [&e](CommandId) { e.Paste(); });
    t.Update(cmd::EditPaste, [&e](CommandUi& ui) { ui.Enable(e.CanPaste()); });
    t.On(cmd::EditClear, [&e](CommandId) { e.Clear(); });
    t.On(cmd::EditSelectAll, [&e](CommandId) { e.SelectAll(); });
    t.On(cmd::EditFind, [this](CommandId) { OnFind(); });
    t.On(cmd::EditReplace, [this](CommandId) { OnReplace(); });
}

int CScintillamfcView::BookmarkLine() {
    return editor_.GetCurrentLine();
}

void CScintillamfcView::AddViewCommands() {
    CommandTable& t = Commands();
    IEditorControl& e = editor_;
    t.On(cmd::ViewLineNumbers, [this](CommandId) {
        // The flag and the margin have to change together, or the menu check would show the wrong
        // state.
        lineNumbersShown_ = !lineNumbersShown_;
        editor_.SetLineNumberMarginWidth(lineNumbersShown_);
    });
    t.Update(cmd::ViewLineNumbers, [this](CommandUi& ui) { ui.SetCheck(lineNumbersShown_); });
    t.On(cmd::ViewFont, [this](CommandId) {
        std::optional<ViewFontChoice> font = dialogs_.ChooseFont();
        if (!font)
            return;
        // Read once and used for every property, so the whole choice lands on one style. All text
        // in that style changes, not just the selection.
        const int style = editor_.GetCurrentStyle();
        editor_.SetFontName(style, font->face);
        // The dialog gives tenths of a point and the control takes points: 120 becomes 12.
        editor_.SetFontSize(style, font->tenthsOfPoints / 10);
        editor_.SetBold(style, font->bold);
        editor_.SetItalic(style, font->italic);
        editor_.SetUnderline(style, font->underline);
    });
    t.On(cmd::ViewForeground, [this](CommandId) {
        if (std::optional<uint32_t> colour = dialogs_.ChooseColour())
            editor_.SetForeground(editor_.GetCurrentStyle(), *colour);
    });
    t.On(cmd::ViewBackground, [this](CommandId) {
        if (std::optional<uint32_t> colour = dialogs_.ChooseColour())
            editor_.SetBackground(editor_.GetCurrentStyle(), *colour);
    });
    t.On(cmd::ViewWordList, [this](CommandId) {
        std::string keywordSet;
        // The dialog starts from the default words each time, not from the list in use. Cancelling
        // leaves the control's keywords alone.
        std::string words = WordListDefaultWords;
        if (!dialogs_.EditWordList(keywordSet, words))
            return;
        editor_.SetKeywords(KeywordSetNumber(keywordSet), words);
        // Text already coloured does not pick up the new words until it is styled again.
        editor_.Colourise();
    });
    t.On(cmd::ViewFoldMargin, [this](CommandId) {
        foldMarginShown_ = true;
        editor_.SetFoldMarginWidth(true);
    });
    t.Update(cmd::ViewFoldMargin, [this](CommandUi& ui) { ui.SetCheck(foldMarginShown_); });
    t.On(cmd::ViewMarkerMargin, [this](CommandId) {
        markerMarginShown_ = !markerMarginShown_;
        editor_.SetMarkerMarginWidth(markerMarginShown_);
    });
    t.Update(cmd::ViewMarkerMargin, [this](CommandUi& ui) { ui.SetCheck(markerMarginShown_); });
    t.On(cmd::ViewToggleBookmark, [this, &e](CommandId) {
        const int line = BookmarkLine();
        if (e.MarkerGet(line))
            e.MarkerDelete(line);
        else
            e.MarkerAdd(line);
    });
    t.On(cmd::ViewDeleteBookmark, [this, &e](CommandId) { e.MarkerDelete(BookmarkLine()); });
    t.Update(cmd::ViewDeleteBookmark, [this, &e](CommandUi& ui) { ui.Enable(e.MarkerGet(BookmarkLine())); });
    t.On(cmd::ViewNextBookmark, [&e](CommandId) {
        if (!e.GotoNextMarker(-1))
            e.GotoNextMarker(0);
    });
    t.On(cmd::ViewPreviousBookmark, [&e](CommandId) {
        // Wraps the other way: the second search starts at the last line, whose 0-based number is
        // the total less one.
        if (!e.GotoPreviousMarker(-1))
            e.GotoPreviousMarker(e.GetLineTotal() - 1);
    });
    t.On(cmd::ViewCommand7112, [this](CommandId) { OnCommand7112(); });
    t.On(cmd::ViewCommand7113, [this](CommandId) { OnCommand7113(); });
}

} // namespace qor

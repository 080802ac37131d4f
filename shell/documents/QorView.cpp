/*
 * Keeps a source view's markers, its breakpoints and the frame's displays in step with the text
 * and the focus. A first show loads the text, places the marks and only then turns on the insert
 * check; inInitialUpdate_ is held during each load so that OnModified does not take loaded lines
 * for edits. Markers are placed under the debugger's breakpoint keys, and SyncBreakpoints uses
 * those keys to report moved or deleted lines back. The views share one context, whose last view
 * and order hold decide what a focus change refreshes and whether it reorders the recent ring.
 */
#include "shell/documents/QorView.h"

#include "common/Paths.h"
#include "shell/documents/DocumentTag.h"
#include "shell/documents/DocumentVisitors.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorDocTemplate.h"

#include <algorithm>

namespace qor {

CQorView* AsQorView(CScintillamfcView* view) {
    return dynamic_cast<CQorView*>(view);
}

CQorView::CQorView(CQorDoc& document, IEditorControl& editor, SourceFilesIf& files, PromptIf& prompt,
                   ViewDialogsIf& dialogs, SourceViewContext& context)
    : CScintillamfcView(document, editor, files, prompt, dialogs), context_(context) {
    // A new view counts as the last one at once, so its first focus skips the debugger refresh in
    // OnFocusGained unless another view came between.
    context_.lastSourceView = this;
    // The view's own context menu replaces the control's.
    editor.UsePopup(false);
    AddSourceCommands();
}

CQorView::~CQorView() {
    StopCompletionTimer();
    context_.Forget(*this);
}

bool CQorView::IsListing() const {
    return Document().IsAssemblerProjectListing() || Document().IsApplicationListing();
}

bool CQorView::SessionRunning() const {
    return context_.documents.Frame().DebugSessionRunning();
}

bool CQorView::OnInitialUpdate() {
    if (inInitialUpdate_)
        return true;
    inInitialUpdate_ = true;
    const bool loaded = CScintillamfcView::OnInitialUpdate();
    inInitialUpdate_ = false;
    if (!loaded)
        return false;
    context_.frame.SetupSourceView(Document());
    if (IsListing())
        PlaceListingBreakpoints();
    else
        PlaceSourceMarks();
    // Cleared after the load and the marks, so that opening a document does not leave it flagged
    // as changed.
    Document().SetModifiedFlag(false);
    PlaceTags();
    UpdateApiKeywords();
    // From here on the control asks before each insertion; AutoIndent and the swap of a chosen
    // completion depend on it.
    Editor().SetModEventMask(QorViewModEventMask);
    return true;
}

// The reload empties the editor, which leaves every marker piled on the first line: the Kyv
// breakpoints are marked again where the debugger has them, so that the next edit does not move
// them all to that line.
bool CQorView::OnUpdate() {
    if (inInitialUpdate_)
        return true;
    inInitialUpdate_ = true;
    const bool loaded = CScintillamfcView::OnUpdate();
    // Done whether or not the load succeeded, and still under the flag.
    PlaceKyvBreakpointMarkers();
    inInitialUpdate_ = false;
    // The set-up before the load reports insertions and deletions only; without the insert
    // check automatic indentation would stop after a reload.
    Editor().SetModEventMask(QorViewModEventMask);
    return loaded;
}

void CQorView::PlaceKyvBreakpointMarkers() {
    Editor().DeleteMarker(-1, EditorMarker::KyvBreakpoint);
    kyvBreakpointKeys_.clear();
    DebuggerServiceIf* debugger = context_.debugger;
    if (!debugger)
        return;
    const bool listing = IsListing();
    for (const KyvBreakpointMark& b : debugger->KyvBreakpoints()) {
        // A listing shows the breakpoints of all files at their listing lines; a source shows only
        // those of its own file, at their source lines.
        if (listing)
            AddKyvBreakpointMarker(b.listingLine, b.key);
        else if (IsSameFile(b.file, Document().Path()))
            AddKyvBreakpointMarker(b.sourceLine, b.key);
    }
}

void CQorView::AddKyvBreakpointMarker(int line, int key) {
    // A breakpoint without a line here must get no key either: SyncBreakpoints would find no
    // marker for the key and remove the breakpoint from the debugger.
    if (line < 0)
        return;
    Editor().AddMarker(line, key, EditorMarker::KyvBreakpoint);
    kyvBreakpointKeys_.insert(key);
}

void CQorView::PlaceListingBreakpoints() {
    DebuggerServiceIf* debugger = context_.debugger;
    if (!debugger)
        return;
    for (const KyvBreakpointMark& b : debugger->KyvBreakpoints())
        AddKyvBreakpointMarker(b.listingLine, b.key);
    if (!SessionRunning())
        return;
    const int line = debugger->KyvExecution().listingLine;
    if (line >= 0)
        ShowListingExecutionLine(line);
    RefreshDebugMarkers();
}

void CQorView::PlaceSourceMarks() {
    const std::string& path = Document().Path();
    // A message without a line goes on the first line.
    for (const BuildMessageMark& m : context_.frame.BuildMessagesFor(path))
        SetLineAnnotation(std::max(m.line - 1, 0) + 1, m.kind, m.text);
    DebuggerServiceIf* debugger = context_.debugger;
    if (!debugger)
        return;
    // For a file the debug information knows, the two refresh methods do the marking and the Kyv
    // loop below is skipped.
    if (debugger->DebugInfoKnowsFile(path)) {
        RefreshWyxBreakpointMarkers();
        RefreshDebugMarkers();
        return;
    }
    for (const KyvBreakpointMark& b : debugger->KyvBreakpoints())
        if (b.file == path)
            AddKyvBreakpointMarker(b.sourceLine, b.key);
}

void CQorView::PlaceTags() {
    for (DocumentTag* tag : {context_.tagA, context_.tagB})
        if (tag)
            tag->UpdateInDocument(Document());
}

void CQorView::OnModified(const EditorNotification& n) {
    const int type = n.modificationType;
    // Only a change in the number of lines can carry a breakpoint to another line, so edits within
    // a line skip the debugger.
    if ((type & (EditorModification::InsertText | EditorModification::DeleteText)) && n.linesAdded != 0 &&
        !inInitialUpdate_)
        SyncBreakpoints();
    if ((type & EditorModification::InsertCheck) && (n.text == "\r" || n.text == "\n"))
        AutoIndent(n);
    // Reset after the swap, so the same text inserted later is left as it is.
    if ((type & EditorModification::InsertCheck) && chosenCompletion_ && n.text == chosenCompletion_->item) {
        Editor().ChangeInsertion(chosenCompletion_->name);
        chosenCompletion_.reset();
    }
}

// Runs before the line end goes in, so the caret's line is still the one being left and its
// indentation can be added to the pending text. After "    x = 1;" the inserted "\n" becomes "\n"
// and four blanks.
void CQorView::AutoIndent(const EditorNotification& n) {
    IEditorControl& e = Editor();
    const int line = e.GetCurrentLine();
    if (e.LineLength(line) >= AutoIndentLineLimit)
        return;
    const std::string text = e.GetLine(line);
    // With nothing but blanks the search gives npos; the minimum caps it at the length, and the
    // whole line is the indentation.
    const size_t indent = std::min(text.find_first_not_of(" \t"), text.size());
    e.ChangeInsertion(n.text + text.substr(0, indent));
}

void CQorView::SyncBreakpoints() {
    DebuggerServiceIf* debugger = context_.debugger;
    if (!debugger || kyvBreakpointKeys_.empty())
        return;
    const bool listing = IsListing();
    for (const KyvBreakpointMark& b : debugger->KyvBreakpoints()) {
        // A breakpoint this view has no marker for must be passed over, or its missing marker
        // would look like a deleted line.
        if (!kyvBreakpointKeys_.count(b.key))
            continue;
        const int line = Editor().FindMarkerLine(b.key, EditorMarker::KyvBreakpoint);
        if (line < 0) {
            kyvBreakpointKeys_.erase(b.key);
            debugger->RemoveKyvBreakpoint(b.key);
        } else if (line != (listing ? b.listingLine : b.sourceLine)) {
            debugger->MoveKyvBreakpoint(b.key, line, listing);
        }
    }
}

void CQorView::PasteAndSyncBreakpoints() {
    Editor().Paste();
    SyncBreakpoints();
}

void CQorView::OnUpdateUI(const EditorNotification& /*notification*/) {
    context_.frame.ShowLineInStatusBar(Editor().GetCurrentLine());
}

bool CQorView::OnMarginClick(int margin, int modifiers, int position) {
    if (margin != 0 && margin != 1)
        return false;
    IEditorControl& e = Editor();
    const int line = position < 0 ? e.GetCurrentLine() : e.LineFromPosition(position);
    e.GotoLine(line + 1);
    if ((modifiers & EditorModifier::MarginDoubleClick) && context_.debugger)
        context_.debugger->ToggleBreakpointAt(Document().Path(), line, IsListing());
    return true;
}

// With Ctrl down the user is stepping through the documents, so neither the editor focus nor the
// ring changes yet. From the order A, B, C, passing B and stopping at C gives C, A, B once
// OnCtrlReleased runs; moving each visited document would change the order being stepped through.
void CQorView::OnFocusGained(bool ctrlDown) {
    if (!ctrlDown)
        Editor().SetFocus();
    context_.frame.OnViewFocus(Document().IsAssemblerProjectListing());
    if (context_.lastSourceView != this) {
        if (SessionRunning() && context_.documents.Frame().ProjectOpen())
            context_.frame.RefreshDebugViews();
        context_.lastSourceView = this;
        context_.frame.ShowLineInStatusBar(Editor().GetCurrentLine());
        RefreshWyxBreakpointMarkers();
        RefreshDebugMarkers();
    }
    if (!context_.documentOrderHold && !ctrlDown)
        Document().MakeMostRecent(context_.documents.Recent());
}

void CQorView::OnCtrlDown() {
    context_.documentOrderHold = true;
}

void CQorView::OnCtrlReleased() {
    Document().MakeMostRecent(context_.documents.Recent());
    Editor().SetFocus();
    context_.documentOrderHold = false;
}

bool CQorView::AcceptsLeftButton(int x) const {
    // The edge itself belongs to the margins: x = 28 is dropped, 29 accepted.
    return !(x <= MarginsRightEdge && Document().IsAssemblerProjectListing() && SessionRunning());
}

void CQorView::OnLeftButtonDown() {
    context_.frame.ShowLineInStatusBar(Editor().GetCurrentLine());
}

void CQorView::ShowExecutionLine(int line, int marker) {
    IEditorControl& e = Editor();
    e.SetFocus();
    e.MarkerDeleteAll(EditorMarker::ExecutionLine);
    e.MarkerDeleteAll(EditorMarker::DebugPosition);
    // A negative line only clears the two markers, leaving no execution line in this view.
    if (line >= 0)
        e.SetSingleMarker(marker, line);
    context_.frame.ShowLineInStatusBar(line);
}

void CQorView::ShowListingExecutionLine(int line) {
    IEditorControl& e = Editor();
    e.SetFocus();
    e.SetSingleMarker(EditorMarker::ListingExecutionLine, line);
    context_.frame.ShowLineInStatusBar(line);
}

void CQorView::ShowLocated(int line, int marker) {
    ClearAllViewMarkerEnum clear(marker);
    // The walk includes this view's document, so it must come before the new marker is set.
    ForEachQorDoc(context_.documents, clear);
    IEditorControl& e = Editor();
    e.SetFocus();
    e.SetSingleMarker(marker, line);
    context_.frame.ShowLineInStatusBar(line);
}

void CQorView::ShowLocatedLine(int line) {
    ShowLocated(line, EditorMarker::LocatedLine);
}

} // namespace qor

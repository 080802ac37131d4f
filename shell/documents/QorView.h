// The view of every source, header and listing document: its set-up when the document is shown
// (read-only hook, breakpoint and debugger markers, build messages, tags), automatic
// indentation, breakpoints kept on their lines while lines come and go, the margin clicks, the
// focus and Ctrl handling of the recently-used order, and the debugger's state as markers.
//
// The window side passes on what the editor control does not report itself: focus, the Ctrl
// key and left clicks (which it drops when AcceptsLeftButton says so).
#pragma once
#include "shell/documents/ScintillaView.h"
#include "shell/documents/SourceViewContext.h"
#include "shell/editor/CallTipText.h"
#include "shell/menus/PopupMenuModel.h"
#include "tools/docs/LibraryIndex.h"

#include <optional>
#include <set>

namespace qor {

// The mask that makes the control report the insert check as well as insertions and deletions.
inline constexpr int QorViewModEventMask =
    EditorModification::InsertText | EditorModification::DeleteText | EditorModification::InsertCheck;
// Lines this long (line end included) get no automatic indentation.
inline constexpr int AutoIndentLineLimit = 999;
// Clicks up to this x are the margins'.
inline constexpr int MarginsRightEdge = 28;
// The view's timer that opens the completion list once typing pauses.
inline constexpr uint32_t CompletionTimerId = 123;
inline constexpr uint32_t CompletionDelayMs = 1500;

class CQorView : public CScintillamfcView {
public:
    CQorView(CQorDoc& document, IEditorControl& editor, SourceFilesIf& files, PromptIf& prompt, ViewDialogsIf& dialogs,
             SourceViewContext& context);
    ~CQorView() override;

    // Shows the document: the generic set-up and the file, then the markers, messages and tags.
    bool OnInitialUpdate() override;
    // The file was changed outside: it is loaded again. Markers, messages and tags stay as they
    // are; breakpoints do not follow the lines the reload replaces.
    bool OnUpdate() override;

    bool IsListing() const;
    SourceViewContext& Context() const { return context_; }

    void ShowExecutionLine(int line, int marker);
    void ShowListingExecutionLine(int line);
    // Marks the line as the one located (16) in this view alone.
    void ShowLocatedLine(int line);
    void RefreshDebugMarkers();
    void RefreshWyxBreakpointMarkers();
    // The Kyv breakpoint markers again where the debugger has its breakpoints, each keyed so that
    // it follows its line through edits.
    void PlaceKyvBreakpointMarkers();
    // Paste, and the breakpoints follow the lines it added.
    void PasteAndSyncBreakpoints();

    // Window events.
    void OnFocusGained(bool ctrlDown);
    void OnCtrlDown();
    void OnCtrlReleased();
    // False when a left click (button down or up) at x is to be dropped: the margins of the
    // stand-alone program's listing while a debug session runs.
    bool AcceptsLeftButton(int x) const;
    // After a left button down that was passed on.
    void OnLeftButtonDown();
    // The context menu of a right click at the window point (the word under it or the
    // selection); empty outside the text. Its commands go to the command routing.
    std::vector<PopupItem> ContextMenuAt(int x, int y);
    // The expression the memory view and watch entries act on.
    const std::string& WatchExpression() const { return watchExpression_; }

    // Completion lists and call tips (QorViewCompletion.cpp), in C and assembler sources.
    // The word before the caret (two or more identifier characters, not digits only) opens the
    // list; false when there is no such word.
    bool StartCompletion();
    // The library functions holding the prefix; false (and no list) when there is none.
    bool ShowCompletionList(const std::string& prefix);
    // The tip of the function whose argument list the caret is in.
    void ShowCallTip();
    // The tip of the call-tip word, shown at `position` (none: the last anchor) less the word.
    void ShowCallTipFor(int position, bool exactOnly);
    void HighlightCallTipArgument();
    // A C source marks the library names as hot spots (keyword list 6, style 28) while
    // "Highlight API" is on; other documents are left alone.
    void UpdateApiKeywords();
    // What the last tip links to, in link order ("@name" a documentation page).
    const std::vector<std::string>& CallTipLinks() const { return callTipLinks_; }
    int CallTipNesting() const { return callTipNesting_; }

    // The hover tip (QorViewHover.cpp): the value of the word or selection under the mouse while
    // the Kyv core is halted. Hiding it also forgets the word, so the next move reads again.
    void HideHoverTip();

protected:
    void OnModified(const EditorNotification& notification) override;
    void OnUpdateUI(const EditorNotification& notification) override;
    bool OnMarginClick(int margin, int modifiers, int position) override;
    void OnCharAdded(int character) override;
    void OnHotspotClick(const EditorNotification& notification) override;
    void OnAutoCSelection(const EditorNotification& notification) override;
    void OnAutoCCompleted(const EditorNotification& notification) override;
    void OnAutoCCancelled(const EditorNotification& notification) override;
    void OnAutoCCharDeleted(const EditorNotification& notification) override;
    void OnCallTipClick(const EditorNotification& notification) override;
    void OnMouseMove(int x, int y) override;

private:
    // C or assembler source; none for other documents.
    std::optional<TipSourceKind> TipSource() const;
    bool Switch(int32_t ProfileSettings::*setting) const;
    void StopCompletionTimer();
    bool SessionRunning() const;
    void PlaceListingBreakpoints();
    void PlaceSourceMarks();
    void PlaceTags();
    void AutoIndent(const EditorNotification& notification);
    void SyncBreakpoints();
    void ShowLocated(int line, int marker);
    void AddKyvBreakpointMarker(int line, int key);
    void AddSourceCommands();
    void OpenIncludeFile();
    void MarkWyxCores(const WyxCoreSlots& cores, int selected, bool listing, const std::vector<std::string>& programs);

    SourceViewContext& context_;
    bool inInitialUpdate_ = false;
    // Keys of the Kyv breakpoints this view put markers for: only those follow its lines.
    std::set<int> kyvBreakpointKeys_;
    // What the last context menu was opened on.
    std::string contextWord_;
    int contextLine_ = -1;
    std::string includeName_;
    std::string watchExpression_;
    // The call tip shown last: its links, the word and where the word starts (column) and ends
    // (the anchor, a position), the text, and how deep the caret is in nested parentheses.
    std::vector<std::string> callTipLinks_;
    std::string callTipWord_;
    int callTipAnchor_ = 0;
    int callTipWordStart_ = 0;
    int callTipNesting_ = 0;
    std::string callTipText_;
    // The area of the text whose value the tip shows (or failed to show): moving within it
    // evaluates nothing again. `left` -1: no area.
    struct HoverRect {
        int left = -1, top = 0, right = 0, bottom = 0;
        bool operator==(const HoverRect&) const = default;
    };
    HoverRect hoverRect_;
    bool hoverTipShown_ = false;
    // The completion list shown last; only compared, never followed (the index may have been
    // reloaded since).
    LibraryMatchList lastCompletion_;
    // An item of an assembler list chosen and about to go in: it shows the register arguments,
    // but only the name belongs in the source.
    struct ChosenCompletion {
        std::string item;
        std::string name;
    };
    std::optional<ChosenCompletion> chosenCompletion_;
};

// The view of a document when it is a source view.
CQorView* AsQorView(CScintillamfcView* view);

} // namespace qor

// What every source view shares with the main frame: the open documents, the frame's hooks
// that a view calls (read-only set-up, build messages, the status-bar line, focus), the debugger
// whose state the views mark (none while the frame has no debugger), the two tags, and the
// frame's records about the views: the last source view, the hold on the document order while
// Ctrl is down, and the listing line last located. (The line a build message or find result was
// last shown on is the build pane's record.)
#pragma once
#include "shell/services/DebuggerServiceIf.h"

#include <string>
#include <vector>

namespace qor {

class CQorDoc;
class CQorMultiDocTemplate;
class CQorView;
class DocumentTag;
class HoverEvaluatorIf;
class LibraryIndex;
class SourceViewCommandsIf;
class TimerHostIf;
struct ProfileSettings;

// A build message recorded for a file; `line` is 1-based, 0 for a message without a line.
struct BuildMessageMark {
    int line = 0;
    char kind = 'E'; // 'E' error, 'W' warning, anything else other
    std::string text;
};

class SourceViewFrameIf {
public:
    virtual ~SourceViewFrameIf() = default;
    // Listings are read-only, and so are the project's files while a debug session runs.
    virtual void SetupSourceView(CQorDoc& document) = 0;
    // The messages of the last build for the file (made absolute against the project folder).
    virtual std::vector<BuildMessageMark> BuildMessagesFor(const std::string& path) = 0;
    // "  line: " and the 1-based line in the status bar; `line` is 0-based.
    virtual void ShowLineInStatusBar(int line) = 0;
    // A view gained the focus.
    virtual void OnViewFocus(bool assemblerProjectListing) = 0;
    // The call stack and the watch values, when another view takes over during a session.
    virtual void RefreshDebugViews() = 0;
};

// A view and one of its lines; no view when nothing is recorded.
struct LocatedLine {
    CQorView* view = nullptr;
    int line = -1;
};

struct SourceViewContext {
    SourceViewContext(CQorMultiDocTemplate& documents, SourceViewFrameIf& frame, DebuggerServiceIf* debugger = nullptr,
                      DocumentTag* tagA = nullptr, DocumentTag* tagB = nullptr)
        : documents(documents), frame(frame), debugger(debugger), tagA(tagA), tagB(tagB) {}

    CQorMultiDocTemplate& documents;
    SourceViewFrameIf& frame;
    DebuggerServiceIf* debugger;
    DocumentTag* tagA;
    DocumentTag* tagB;
    // The frame's side of the views' commands and context menu; null leaves them unhandled.
    SourceViewCommandsIf* commands = nullptr;
    // The library names behind completion lists, call tips and the highlighted names, the
    // switches "autocomplete", "autocalltip" and "apihighlight", and the timer of the delayed
    // completion list; without them the views offer none of these.
    const LibraryIndex* libraryIndex = nullptr;
    const ProfileSettings* settings = nullptr;
    TimerHostIf* timers = nullptr;
    // What the hover tip evaluates with; without it no tip shows.
    HoverEvaluatorIf* hoverEvaluator = nullptr;

    CQorView* lastSourceView = nullptr;
    // Set while Ctrl is down in a view: switching documents then does not reorder them.
    bool documentOrderHold = false;
    // The listing line last located from a build message's line.
    LocatedLine locatedListing;

    // A view goes: no record keeps it.
    void Forget(const CQorView& view) {
        if (lastSourceView == &view)
            lastSourceView = nullptr;
        if (locatedListing.view == &view)
            locatedListing = {};
    }
};

} // namespace qor

// What the build pane's debugger commands ask of the editor: the active source view (its
// document, whether that is a listing, the caret line), opening a file the way the application
// does, and moving that view to a line. The shell implements it over its views; tests record the
// calls.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

struct ActiveSourceView {
    std::string path;
    bool listing = false; // the project application's listing or any other listing
    int32_t caretLine = 0;
};

class SourceViewIf {
public:
    virtual ~SourceViewIf() = default;
    // False when no source view is active.
    virtual bool GetActiveSourceView(ActiveSourceView& view) const = 0;
    // Opens the file as the application's File Open does, or activates its document; the
    // document's first view becomes the active view. False when no document could be opened.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // The active view marks and centres the line and keeps it as the located position.
    virtual void ShowLocatedLine(int32_t line) = 0;
    // The active view selects the line from its start to two characters before the start of the
    // next line.
    virtual void SelectLine(int32_t line) = 0;
    // The active view puts its instruction-pointer and breakpoint markers right again.
    virtual void RefreshDebugMarkers() = 0;
    virtual void ShowLineCentered(int32_t line) = 0;
    virtual void FocusActiveView() = 0;
};

} // namespace qor

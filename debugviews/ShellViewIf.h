// An editor view of the shell as the debugger views use it: which document it shows, where its
// caret stands, and the execution marker they put into it.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

class ShellViewIf {
public:
    virtual ~ShellViewIf() = default;

    virtual std::string DocumentPath() const = 0;
    // The view shows a listing (the application's or the stand-alone program's) rather than a source.
    virtual bool IsListing() const = 0;
    // The zero-based line of the caret.
    virtual int32_t CaretLine() const = 0;
    // Focuses the editor, takes the execution markers off the view, puts `marker` on the line,
    // centres it and shows the line number in the status bar; line -1 only takes the markers off.
    virtual void ShowExecutionLine(int32_t line, int marker) = 0;
};

} // namespace qor

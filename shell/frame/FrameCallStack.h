// The Call Stack tab of the build pane without its window: the rows of the halted core's stack,
// a click on a row (the debugger switches to that frame: its BP and IP go to the core, its
// source line is shown with the selected-frame marker and its function in the function selector;
// row 0 puts the top frame back under the instruction-pointer marker) and "Save stack to
// file..." as an HTML page. The frames themselves are the debug session's call stack.
#pragma once
#include "buildsys/CallStackFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class FileChooserIf;
class FrameDebugSession;
class IShell;
class PromptIf;

struct FrameCallStackParts {
    FrameCallStackParts(FrameDebugSession& session, IShell& shell, PromptIf& prompt)
        : session(session), shell(shell), prompt(prompt) {}

    FrameDebugSession& session;
    IShell& shell;
    PromptIf& prompt;
    // Opens a source file as the active view; false when it cannot be opened.
    std::function<bool(const std::string& path)> openDocument;
    // The build pane's function selector shows the function.
    std::function<void(const std::string& name)> selectFunction;
    // The watch lists evaluate again (in the context of the frame now in BP and IP).
    std::function<void()> refreshWatches;
};

class FrameCallStack {
public:
    explicit FrameCallStack(FrameCallStackParts parts) : parts_(std::move(parts)) {}

    // The Call Stack tab was chosen: the halted core's stack is unwound again (left as it is
    // while another frame than the top one is selected).
    void Unwind();
    // The rows as the list shows them; none without a session. The function selector follows
    // the position the list stands for (the selected frame's, else the top frame's).
    std::vector<CallStackRow> FillList();
    // A click on a row; false (nothing changes) when the row cannot be chosen: a frame without
    // a source line, a core that is not halted, no session.
    bool SelectRow(size_t row);
    // "Save stack to file...": the rows as an HTML page titled with the project's name, the
    // save dialog starting in the project folder; false when cancelled or not written.
    bool SaveStack(FileChooserIf& chooser, const std::string& projectName);

private:
    // The top frame's position: where the execution marker stands.
    void RememberTopPosition();
    std::string CurrentFunction() const;
    void ShowLine(const std::string& file, int32_t zeroBasedLine, int marker);

    FrameCallStackParts parts_;
};

} // namespace qor

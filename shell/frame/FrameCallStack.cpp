// The Call Stack tab's rows and frame choice; see FrameCallStack.h.
#include "shell/frame/FrameCallStack.h"

#include "common/Paths.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/CDumpStack.h"
#include "debugviews/IShell.h"
#include "debugviews/ShellViewIf.h"
#include "shell/editor/EditorControl.h"
#include "shell/frame/FrameDebugSession.h"

namespace qor {

namespace {

// Turns the session's call stack into list rows and moves the debugger's view between frames.
// FillList and SelectRow both end by passing CurrentFunction's name to the function selector.
// SelectRow first records the top position, then lets the model switch frames, and then shows the
// line and refreshes the watches. The selection kept in the session's model is the shared state
// that decides whether the top frame or a chosen one counts as current.
bool Named(const CallStackFrame& frame) {
    return frame.kind == CallFrameKind::IramNamed || frame.kind == CallFrameKind::XdataNamed;
}

} // namespace

void FrameCallStack::Unwind() {
    parts_.session.RebuildCallStack();
}

std::vector<CallStackRow> FrameCallStack::FillList() {
    if (!parts_.session.Active())
        return {};
    std::vector<CallStackRow> rows = parts_.session.CallStack().Rows(parts_.shell.Folders().projectFolder);
    const std::string function = CurrentFunction();
    if (!function.empty() && parts_.selectFunction)
        parts_.selectFunction(function);
    return rows;
}

// Writes the top position into the selection's current entry. The run control's line is zero-based
// and the stored one is one-based, so 41 is kept as 42; with no source or a negative line it
// becomes -1.
void FrameCallStack::RememberTopPosition() {
    CallStackModel& model = parts_.session.CallStack();
    const KyvSourceRunControl* source = parts_.session.SourceRun();
    CallStackPosition& top = model.Selection().current;
    top.file = source ? source->CurrentFile() : std::string();
    top.line = source && source->CurrentLine() >= 0 ? source->CurrentLine() + 1 : -1;
    const CallStackFrameList& frames = model.Frames();
    top.function = !frames.empty() && Named(frames.front()) ? frames.front().function : std::string();
}

std::string FrameCallStack::CurrentFunction() const {
    CallStackModel& model = parts_.session.CallStack();
    if (model.Selection().FrameSelected())
        return model.Selection().current.function;
    const CallStackFrameList& frames = model.Frames();
    return !frames.empty() && Named(frames.front()) ? frames.front().function : std::string();
}

bool FrameCallStack::SelectRow(size_t row) {
    FrameDebugSession& session = parts_.session;
    TargetAccess* target = session.Access();
    const KyvSourceRunControl* source = session.SourceRun();
    if (!target || !source || target->RunState() < ITargetAccess::RunStateHalted)
        return false;
    CallStackModel& model = session.CallStack();
    if (row >= model.Frames().size())
        return false;
    // Must come before the model's SelectRow, while current still stands for the top frame. With
    // another frame selected, current holds that frame's position, so it is not overwritten here.
    if (row != 0 && !model.Selection().FrameSelected())
        RememberTopPosition();
    if (!model.SelectRow(row, *target))
        return false;
    // Only one position is shown: the core's BP and IP are those of the chosen frame now.
    parts_.shell.ClearIpMarkers();
    // Row 0 takes its zero-based line straight from the run control. Other rows use the stored
    // one-based line, so 42 is shown as 41, and their file is resolved against the project folder.
    if (row == 0) {
        ShowLine(source->CurrentFile(), source->CurrentLine(), EditorMarker::ExecutionLine);
    } else {
        const CallStackPosition& at = model.Selection().current;
        ShowLine(PathMakeAbsolute(parts_.shell.Folders().projectFolder, at.file), at.line - 1,
                 EditorMarker::DebugPosition);
    }
    const std::string function = CurrentFunction();
    if (!function.empty() && parts_.selectFunction)
        parts_.selectFunction(function);
    if (parts_.refreshWatches)
        parts_.refreshWatches();
    return true;
}

// Gives up quietly on an empty file, a negative line or a failed open. The document is opened
// first because the marker goes to whichever view is active afterwards.
void FrameCallStack::ShowLine(const std::string& file, int32_t zeroBasedLine, int marker) {
    if (file.empty() || zeroBasedLine < 0 || !parts_.openDocument || !parts_.openDocument(file))
        return;
    if (ShellViewIf* view = parts_.shell.ActiveView())
        view->ShowExecutionLine(zeroBasedLine, marker);
}

bool FrameCallStack::SaveStack(FileChooserIf& chooser, const std::string& projectName) {
    const std::string folder = parts_.shell.Folders().projectFolder;
    ListRows rows;
    // Asks the model for rows instead of calling FillList, which would also move the function
    // selector. Without a session the list passed on is empty.
    if (parts_.session.Active()) {
        for (const CallStackRow& row : parts_.session.CallStack().Rows(folder))
            rows.push_back({row.stack, row.address, row.module, row.function});
    }
    return CDumpStack().SaveAsHtml(chooser, parts_.prompt, folder, projectName, rows);
}

} // namespace qor

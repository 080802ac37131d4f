// The call stack as the build pane keeps it between halts: the frames of the last unwinding,
// the frame the user selected (whose BP and IP the core holds until the top frame is put back)
// and the stack checks' warning state. Run control puts the top frame back before every run,
// step and reset and at the session's end, so the core never continues at a selected frame.
#pragma once
#include "buildsys/CallStack.h"

#include <string>
#include <vector>

namespace qor {

class ITargetAccess;
class MapFileReader;
class ProgramImage;

class CallStackModel {
public:
    // Unwinds the halted core's stack again; false (the list unchanged) while the core is not
    // halted or a frame other than the top one is selected.
    bool Rebuild(ITargetAccess& target, CallStackSymbolsIf& symbols, const MapFileReader& map,
                 const ProgramImage& program, const CallStackSetup& setup);
    void Clear() { frames_.clear(); }

    const CallStackFrameList& Frames() const { return frames_; }
    std::vector<CallStackRow> Rows(const std::string& projectFolder) const {
        return CallStackRows(frames_, projectFolder);
    }

    CallStackSelection& Selection() { return selection_; }
    // A click on a row; false when the row cannot be selected.
    bool SelectRow(size_t row, ITargetAccess& target);
    // Before the core runs, steps or is reset, and at the session's end.
    bool RestoreTopFrame(ITargetAccess& target);

    // After each halt: the warnings to show.
    std::vector<std::string> CheckStacks(ITargetAccess& target, const StackGuards& guards);

private:
    CallStackFrameList frames_;
    CallStackSelection selection_;
    StackChecks checks_;
};

} // namespace qor

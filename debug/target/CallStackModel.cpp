/*
 * Holds the frames between halts and hands the work to the unwinder, the selection and the stack
 * checks, each reaching the core through an adapter made for that one call. Once another frame is
 * selected, RestoreTopFrame has to come before the next Rebuild.
 */
#include "debug/target/CallStackModel.h"

#include "debug/target/CallStackSources.h"
#include "debug/target/ITargetAccess.h"

namespace qor {

bool CallStackModel::Rebuild(ITargetAccess& target, CallStackSymbolsIf& symbols, const MapFileReader& map,
                             const ProgramImage& program, const CallStackSetup& setup) {
    // With another frame selected the core holds that frame's BP and IP, so unwinding would start
    // there and lose the frames above it.
    if (target.RunState() < ITargetAccess::RunStateHalted || selection_.FrameSelected())
        return false;
    TargetCallStackAccess access(target);
    frames_ = CallStackUnwinder(access, symbols, map, program, setup).Unwind();
    return true;
}

bool CallStackModel::SelectRow(size_t row, ITargetAccess& target) {
    TargetCallStackAccess access(target);
    return selection_.Select(row, frames_, access);
}

bool CallStackModel::RestoreTopFrame(ITargetAccess& target) {
    TargetCallStackAccess access(target);
    return selection_.RestoreTopFrame(access);
}

std::vector<std::string> CallStackModel::CheckStacks(ITargetAccess& target, const StackGuards& guards) {
    TargetCallStackAccess access(target);
    return checks_.AfterHalt(access, guards);
}

} // namespace qor

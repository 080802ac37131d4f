// The trace-statement commands; see TraceStatementCommands.h.
#include "shell/frame/TraceStatementCommands.h"

#include "shell/buildpane/TraceFilterMenu.h"
#include "shell/services/DebuggerServiceIf.h"

namespace qor {

namespace {

// Each command block is half open: the id RangeSize above its base is already outside, so blocks
// set RangeSize apart cannot claim the same id.
bool InRange(CommandId id, int base) {
    return id >= CommandId(base) && id < CommandId(base) + CommandId(TraceMenuId::RangeSize);
}

// Statement i and the statements after it while they share its group.
void SetRunOfGroup(DebuggerServiceIf& debugger, int first, bool enabled) {
    const int count = debugger.TraceStatementCount();
    // With groups 1, 1, 2, 1 and first 0, entries 0 and 1 are switched and the loop stops at entry
    // 2; entry 3 keeps its state although its group matches. Entries before `first` are not
    // touched either, and `first` must already be a valid index.
    const int group = debugger.TraceStatementGroup(first);
    for (int i = first; i < count && debugger.TraceStatementGroup(i) == group; ++i)
        debugger.SetTraceStatementEnabled(i, enabled);
}

} // namespace

bool IsTraceStatementCommand(CommandId id) {
    for (int base : {TraceMenuId::Statement, TraceMenuId::OnlyStatement, TraceMenuId::GroupAll, TraceMenuId::GroupNone,
                     TraceMenuId::OnlyGroup})
        if (InRange(id, base))
            return true;
    return id == CommandId(TraceMenuId::DisableAll) || id == CommandId(TraceMenuId::EnableAll);
}

void RunTraceStatementCommand(DebuggerServiceIf& debugger, CommandId id, bool ctrlHeld) {
    const int count = debugger.TraceStatementCount();
    // These two ids carry no statement index, so they are handled before the index is worked out.
    if (id == CommandId(TraceMenuId::DisableAll) || id == CommandId(TraceMenuId::EnableAll)) {
        for (int i = 0; i < count; ++i)
            debugger.SetTraceStatementEnabled(i, id == CommandId(TraceMenuId::EnableAll));
        return;
    }
    // Zero stands for "in no block" and is tested below before the index is used.
    int base = 0;
    for (int candidate : {TraceMenuId::Statement, TraceMenuId::OnlyStatement, TraceMenuId::GroupAll,
                          TraceMenuId::GroupNone, TraceMenuId::OnlyGroup})
        if (InRange(id, candidate))
            base = candidate;
    // The id Statement + 3 gives index 3. A block can reach past the table, hence the check
    // against the count.
    const int index = static_cast<int>(id) - base;
    if (base == 0 || index >= count)
        return;
    switch (base) {
    case TraceMenuId::Statement:
        if (ctrlHeld)
            debugger.GoToTraceStatementSource(index);
        else
            debugger.SetTraceStatementEnabled(index, !debugger.TraceStatementEnabled(index));
        break;
    case TraceMenuId::OnlyStatement:
        for (int i = 0; i < count; ++i)
            debugger.SetTraceStatementEnabled(i, i == index);
        break;
    case TraceMenuId::GroupAll:
        SetRunOfGroup(debugger, index, true);
        break;
    case TraceMenuId::GroupNone:
        SetRunOfGroup(debugger, index, false);
        break;
    case TraceMenuId::OnlyGroup: {
        // Unlike the run commands, this compares the whole table, so separate runs of the same
        // group are all enabled and everything else is disabled.
        const int group = debugger.TraceStatementGroup(index);
        for (int i = 0; i < count; ++i)
            debugger.SetTraceStatementEnabled(i, debugger.TraceStatementGroup(i) == group);
        break;
    }
    }
}

} // namespace qor

// The trace-statement commands of the frame (the Trace tab's "Trace Filter..." pop-up, ids in
// shell/buildpane/TraceFilterMenu.h) over the debugger's statement table: entry i of a command is entry i
// of the table, and ids beyond the table's count do nothing.
#pragma once
#include "platform/CommandRouter.h"

namespace qor {

class DebuggerServiceIf;

// The ids the trace commands take, as inclusive ranges.
inline constexpr CommandId FirstTraceCommand = 5000;
inline constexpr CommandId LastTraceCommand = 6855;

// True when the id is one of the trace commands.
bool IsTraceStatementCommand(CommandId id);

// Carries out one trace command. `ctrlHeld`: the Ctrl key was down when the statement's own
// command was chosen, which opens its source line instead of switching it.
void RunTraceStatementCommand(DebuggerServiceIf& debugger, CommandId id, bool ctrlHeld);

} // namespace qor

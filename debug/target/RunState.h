// The debug bar's run state of the Kyv core, which the other debugger views read to know whether
// the target can be read: only a halted core answers memory and register reads.
#pragma once

namespace qor {

enum class RunState : int {
    NoSession = 0,  // no debug session (the bar's window was just made or a session ended)
    Idle = 1,       // a session runs, the target was reset and nothing ran yet
    StepFailed = 2, // the last step or run did not reach its stop
    Running = 3,
    Halted = 4, // the views count this state and any above it as halted: the target can be read
};

} // namespace qor

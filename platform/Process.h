// Runs one outside console program (the C preprocessor, the C compiler, Kyvbind) to its end and
// hands back what it wrote as lines. The program is started from an argv array, never through a
// shell, with standard input from /dev/null and standard output and standard error merged into
// one pipe, in a process group of its own: a time-out or a stop by the user kills the program
// together with every process it started. The caller's thread waits, polling every 10 ms, and
// asks the prompt's abort poll whether the user pressed ESC, and then whether to stop.
#pragma once
#include "platform/Prompt.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qor {

inline constexpr uint32_t DefaultToolTimeLimitMilliseconds = 30000;

struct ToolCommand {
    // argv[0] is the program's path; it is not searched for on PATH.
    std::vector<std::string> argv;
    // The folder the program starts in; empty: the caller's current folder.
    std::string folder;
    // Counted from the start of the program, not from its last output.
    uint32_t timeLimitMilliseconds = DefaultToolTimeLimitMilliseconds;
};

struct ToolRunResult {
    // The program ran to its end and its output was collected.
    bool ran = false;
    // How it ended, when it ran: its exit status, or the signal that ended it; neither when its
    // status was taken by another part of this process.
    bool exited = false;
    int exitStatus = 0;
    int signal = 0;
    // The process group the program ran in (its process id); 0 when it never started.
    pid_t processGroup = 0;

    // A build step fails on a program that did not run to its end, exited non-zero or was ended
    // by a signal, whatever it wrote.
    bool Succeeded() const { return ran && exited && exitStatus == 0; }
};

// Why a program that ran to its end failed, for the line after its output: "exited with
// status N", "terminated by signal N" or "its exit status is unknown"; empty when it succeeded
// or did not run to its end (the runner has said why then).
std::string ToolEndFailure(const ToolRunResult& result);

// The command as the user reads it in messages: the program in double quotes, then the
// arguments separated by blanks, those that are empty or hold a blank in double quotes.
std::string ToolCommandText(const std::vector<std::string>& argv);

// Runs the command and appends its output lines to `output` (which is not emptied first, so
// the output of several runs can be collected in one list). Lines end at CR LF, LF or a lone
// CR; a last line without an end is kept. When the program cannot be started, runs past its
// time limit or is stopped by the user, its output is dropped, "Build aborted" or "Build
// terminated by user" is appended instead and the prompt shows why; the result then says the
// program did not run.
ToolRunResult RunToolProcess(const ToolCommand& command, std::vector<std::string>& output, PromptIf& prompt);

} // namespace qor

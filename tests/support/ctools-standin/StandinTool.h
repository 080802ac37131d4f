// What the two stand-in C tools share: reading the argument file named by "@-NAME" in the
// current folder, the QOR_STANDIN_LOG record of each call, the "//!standin" markers that make a
// run fail in a chosen way, and writing the tool's output with the line ends a marker asks for.
// The stand-ins are test fixtures written from what the build expects of the outside
// preprocessor and compiler; they share no code with the build.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct Invocation {
    std::string tool;                   // "icppw" or "iccomkyv"
    std::vector<std::string> argv;      // as the tool was called
    std::string argumentFile;           // the NAME of "@-NAME"
    std::string argumentText;           // the file's text as read
    std::vector<std::string> arguments; // its words, double quotes removed
};

// Reads the argument file named on the command line; false with a message on stderr when
// there is none or it cannot be read.
bool ReadInvocation(const std::string& tool, int argc, char** argv, Invocation& invocation);

// Appends the call to the file named by QOR_STANDIN_LOG, when that is set: the argv words,
// the current folder and the argument file's text.
void LogCall(const Invocation& invocation);

// The faults a source asks for with lines "//!standin [TOOL] KIND ARGS"; a marker without a
// tool name is meant for the compiler.
struct Faults {
    std::vector<std::string> lines;       // diagnostic lines, in marker order
    std::vector<std::string> stderrLines; // written to standard error
    int errors = 0;
    int exitCode = -1; // -1: 1 after an error, else 0
    size_t floodBytes = 0;
    bool crash = false;
    bool hang = false;
    bool lfOnly = false;
    bool noFinalEol = false;
    bool noOutput = false;
    bool grandchild = false;
};

// Takes a marker line meant for the tool into the faults; false when the line is no marker for
// it. The diagnostic path is the source file as the tool was given it.
bool CollectMarker(std::string_view line, const std::string& tool, const std::string& sourcePath, Faults& faults);

// The line the tool reports for a problem of its own (a missing file, a bad argument).
void AddError(Faults& faults, const std::string& path, int line, const std::string& text);

// Writes a file whole; false when it cannot be written completely.
bool WriteFile(const std::string& path, const std::string& text);
bool ReadFile(const std::string& path, std::string& text);

// Writes the diagnostic and stderr lines, the flood, starts the grandchild, then hangs,
// crashes or returns the exit status.
int Finish(const Faults& faults);

} // namespace standin

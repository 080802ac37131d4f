// One frame of the Kyv core's call stack as the unwinder found it, and the texts of its row in
// the build pane's Call Stack list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// How a frame was found (0 in an empty record).
enum class CallFrameKind : int {
    None = 0,
    IramNamed = 2,     // IRAM search, named function
    WrapperCaller = 3, // the caller of a "$$" wrapper, XDATA search
    IramNoScope = 4,   // IRAM search, no symbol
    XdataNamed = 5,    // XDATA search, named function
    XdataNoScope = 6,  // XDATA search, no symbol
    Error = 7,         // an error text in place of a function
};

struct CallStackFrame {
    CallFrameKind kind = CallFrameKind::None;
    std::string module;   // the function's source file or the map module; empty when none
    std::string function; // the function or symbol name, or the error text
    // Where the frame's search started: the IRAM index for IRAM frames, the 32-bit XDATA frame
    // pointer for XDATA frames; -1 when none.
    int64_t stackValue = -1;
    int64_t instructionAddress = -1;
    // The source line (1-based) of the instruction; -1 when none, 0 in error frames.
    int32_t line = -1;

    bool operator==(const CallStackFrame&) const = default;
};

using CallStackFrameList = std::vector<CallStackFrame>;

// The four columns of a row: "Stack", "Addr", "Module", "Function".
struct CallStackRow {
    std::string stack;
    std::string address;
    std::string module;
    std::string function;

    bool operator==(const CallStackRow&) const = default;
};

// The rows as the list shows them. Modules are written relative to the project folder, with
// '\' between components, and cut to "...\dir\file" when longer.
std::vector<CallStackRow> CallStackRows(const CallStackFrameList& frames, const std::string& projectFolder);
// "a\b\c\dir\file" becomes "...\dir\file": the last folder and the file name remain.
std::string ShortenModulePath(std::string path);

} // namespace qor

// Where a Kyv run stands: which pass it is in, the file it reads, the XFUNC or LFUNC it is
// inside, and whether it has stopped. The lexer, the reporter and the passes read it; the
// frame and the passes move it.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

// The XFUNC or LFUNC being assembled: its name and the source lines that opened them (0: none).
struct OpenFunctionState {
    std::string name;
    int32_t xfuncLine = 0;
    int32_t lfuncLine = 0;
};

struct KyvPassPosition {
    // A stopped run places and reports nothing more.
    bool stopped = false;
    bool inPass1 = false;
    int32_t passIndex = -1;
    std::string currentFileName;
    OpenFunctionState openFunction;
};

} // namespace qor

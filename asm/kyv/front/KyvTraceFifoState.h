// Where the trace FIFO of a run stands: read by the debug records of compiler output, which
// name the C file being traced, and by the trace statements that place the FIFO.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

// The trace state of a run: the C source position of the last .dbfile/.dbline statements,
// where TRACEGEN asked for the trace FIFO, and where the frame placed it.
struct TraceFifoState {
    static constexpr int32_t DefaultFifoSize = 260;
    std::string currentCFile;
    std::string currentCLine;
    bool requested = false;
    int32_t fifoSize = DefaultFifoSize;
    int32_t driverSize = 0; // the FIFO's offset from the end of code
    int32_t endOfCode = 0;
    int32_t fifoStart = 0;
    // The TRACEGEN statement, which the placement of the FIFO at the end of pass 1 is reported at.
    KyvSourceLocation tracegen;
    // Trace requests named so far in the run, all forms together.
    int32_t traceCount = 0;
};

} // namespace qor

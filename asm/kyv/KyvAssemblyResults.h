// What one Kyv assembly made, as plain data: the counts and lines of its reporter, its listing
// and object text, the code image of an absolute program and where the program lies. The
// assembler hands them over after Build (CAsm16::TakeResults); whoever reads them needs
// nothing of the assembler.
#pragma once
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/object/DiagnosticLines.h"
#include "asm/object/PackedLines.h"
#include "common/AsmSourcefile.h"
#include "common/TargetProfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor {

struct KyvAssemblyResults {
    int32_t errors = 0;
    int32_t warnings = 0;
    int32_t extraErrors = 0;
    bool relocatable = false;
    // The run's target at its end ($TARGET may have changed it).
    TargetProfile target;
    // The reporter's lines, the totals line last.
    DiagnosticLines diagnostics;
    PackedLines listing;
    PackedLines objectText;
    // The name the source gives its outputs ($NAME), or empty.
    std::string moduleName;
    // An absolute program: the words of its code image, up to its final code size.
    std::vector<uint16_t> codeWords;
    // A relocatable module: each area's name and location counter, in the order they were entered.
    std::vector<std::pair<std::string, int32_t>> areas;
    // The first origin and the last location counter of the code, idata and xdata segments
    // (an origin below zero: the program never entered the segment).
    std::array<int32_t, 3> firstOrigins{};
    std::array<int32_t, 3> segmentEnds{};
    TraceFifoState traceFifo;
    // The expanded source the passes read, when asked for; else empty.
    AsmSourcefile expandedSource;
};

} // namespace qor

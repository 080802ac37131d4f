// A Wyx assembler inside an including Kyv assembler with no source of its own, run through
// its three modes, for the tests of the passes and the preprocessor.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/CAsm24.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

// The messages are a text array, the listing packed lines.
template <class LineStore>
std::vector<std::string> LinesOf(const LineStore& array) {
    return {array.begin(), array.end()};
}

// The diagnostic lines without the totals line.
inline std::vector<std::string> MessagesOf(const CAsm24& wyx) {
    std::vector<std::string> lines = LinesOf(wyx.Messages());
    if (!lines.empty() && lines.back().find(" error(s) ") != std::string::npos)
        lines.pop_back();
    return lines;
}

struct WyxPassBench {
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    TargetProfile target;
    CAsm16 owner{env, directory, target, 0, cache};

    std::unique_ptr<CAsm24> Make(const std::vector<std::string>& source) {
        auto wyx = std::make_unique<CAsm24>(env, owner.WyxInclusion(), directory, CpuClass::Generic(), cache);
        wyx->sourceLines = source;
        wyx->programName = "DSP1";
        wyx->outputFolder = "/work/src/";
        return wyx;
    }
    static void Run(CAsm24& wyx, const std::string& file = "/work/src/prog.wyx") {
        wyx.Assemble(file, CAsm24::ModeLoad, 0);
        wyx.Assemble("", CAsm24::ModePass1, 0);
        wyx.Assemble("", CAsm24::ModePass2, 0);
    }
    // The first n image words.
    static std::vector<uint32_t> Words(const CAsm24& wyx, size_t n) {
        const std::vector<uint32_t>& cells = wyx.Image().Cells();
        return {cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min(n, cells.size()))};
    }
};

} // namespace qor

// What one Wyx assembly produced, as plain data: the tests of whole Wyx programs read their
// results here instead of asking the assembler's parts for them, so that they neither include
// the assembler nor change when its parts do. AssembleWyx runs a program through its three
// modes as an including Kyv assembly would (or loads it only); ResultsOf takes the results of an
// assembler a test built and drove itself.
#pragma once
#include "asm/wyx/WyxRunResults.h"
#include "asm/wyx/WyxRunSteps.h"
#include "asm/wyx/front/WyxValue.h"
#include "asm/wyx/output/WyxImagePlacement.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor {
class CAsm24;
class ProgramSymbolDirectory;
class SequentialReadCache;
class WyxIncluder;
struct CpuClass;
} // namespace qor

namespace qor::test {

struct WyxAssemblyOptions {
    // The program's lines, loaded under the file name; with readFile, the lines are read from
    // that file instead.
    std::vector<std::string> source{};
    std::string file = "/work/src/prog.wyx";
    bool readFile = false;
    std::string programName = "DSP1";
    std::string outputFolder = "/work/src/";
    // Null: the generic chip class.
    const CpuClass* cpu = nullptr;
    WyxImagePlacement placement{};
    bool oldSyntax = false;
    std::vector<std::string> defines{};
    bool debugRecords = false;
    int32_t debugNumber = 0;
    int32_t debugBase = 0;
    uint32_t signature = 0;
    // The including listing's line index of the program's first line.
    int32_t lineIndexBase = 0;
    // False: the source is loaded (preprocessed) only.
    bool passes = true;
    // The most lines the preprocessor may lay out (0: its own bound).
    size_t lineLimit = 0;
    // Null: an including run with no symbols at the default settings; a directory and a read
    // cache of the assembly's own.
    WyxIncluder* includer = nullptr;
    ProgramSymbolDirectory* directory = nullptr;
    SequentialReadCache* cache = nullptr;
    // Null: the assembler's own steps; else the steps the run takes instead, made for the
    // assembler's parts.
    std::function<std::unique_ptr<WyxRunSteps>(const WyxStepParts&)> steps{};
    // Names whose values the results hold, looked up once the run is over.
    std::vector<std::string> lookups{};
};

// The run's results, with the totals line apart from the messages (the reporter's other lines
// and counts), and what the tests of whole programs read besides.
struct WyxAssembly : WyxRunResults {
    // The line array the passes read, each line with its marker.
    std::vector<std::string> lines;
    // The totals line (the last line of a run with passes); empty without passes.
    std::string totalsLine;
    // The including listing's line index pass 2 numbered the lines from.
    int32_t lineIndexBase = 0;

    // What pass 1 left for the including assembly, before pass 2 ran: the words it reserves for
    // the program, the size of the compressed block of the trial, and what the trial wrote
    // (object and listing lines), and whether it still counted as the trial.
    struct AfterPass1 {
        int32_t highestLocation = 0;
        int32_t compressedSize = 0;
        size_t objectLines = 0;
        size_t listingLines = 0;
        bool inTrial = false;
    } afterPass1;

    // The $DEBUG level the source set, and whether $NOLIST IF dropped the branches not taken.
    int32_t macroDebugLevel = 0;
    bool noListConditionals = false;

    // The values of the names looked up (a name that was not found is missing).
    std::map<std::string, WyxValue> symbols;

    // The first n image words (fewer when the image is shorter).
    std::vector<uint32_t> Words(size_t n) const {
        return {image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min(n, image.size()))};
    }
    // The integer value of a name looked up; -1 when it was not found.
    int64_t Value(const std::string& name) const {
        const auto it = symbols.find(name);
        return it == symbols.end() ? -1 : it->second.value.IntValue();
    }
    // Every reporter line, the totals line last, one a line.
    std::string AllMessages() const;
};

WyxAssembly AssembleWyx(const WyxAssemblyOptions& options);
WyxAssembly ResultsOf(CAsm24& wyx, const std::vector<std::string>& lookups = {});

} // namespace qor::test

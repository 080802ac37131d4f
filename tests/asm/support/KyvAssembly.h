// What one Kyv assembly produced, as plain data: the tests of whole assemblies read their
// results here instead of asking the assembler's parts for them, so that they neither include
// the assembler nor change when its parts do. AssembleKyv runs a source given as lines;
// ResultsOf takes the results of an assembler a test built and ran itself.
#pragma once
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "common/AsmSourceLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor {
struct KyvAssemblerParts;
class HeadlessBuildEnvironment;
class ProgramSymbolDirectory;
} // namespace qor

namespace qor::test {

// The counts, diagnostic lines, listing, object text, output name, first origins, segment ends
// (savedCounters) and trace FIFO are the build's own results (KyvAssemblyResults), in the form
// the tests read them; the rest is read from the assembler's parts.
struct KyvAssembly {
    // The reporter's counts and lines; the totals line (the last line) apart.
    int errors = 0;
    int warnings = 0;
    int extraErrors = 0;
    std::vector<std::string> diagnostics;
    std::string totalsLine;

    std::vector<std::string> listing;
    // The object text of a relocatable module: its lines, and the lines each ended by '\n'.
    std::vector<std::string> objectLines;
    std::string objectText;

    // The code image of an absolute assembly up to its last written cell (empty when the run
    // wrote none), and which of those cells the run wrote or reserved.
    std::vector<uint32_t> image;
    std::vector<bool> written;

    // Every name of the symbol table with its value (the 32-bit word a look-up gives, signed)
    // and flag word, read as the evaluators read them once the run is over.
    std::map<std::string, int64_t> symbols;
    std::map<std::string, uint32_t> symbolFlags;
    // The parameters and locals pass 1 entered for the XFUNC it met last.
    LocalVariableTable locals;

    // The expanded source the passes read (of the last run), and the debug records as pass 1
    // left them (the object text shows them rewritten).
    std::vector<AsmSourceLine> expanded;
    std::vector<std::string> debugRecords;

    // The run's state at its end: relocatable, its case rule, the runs taken and the final code size.
    bool relocatable = false;
    bool keepCase = false;
    int runCount = 0;
    int32_t finalCodeSize = 0;
    // The most runs the jump-fix repetition may take.
    int maxJumpFixRuns = 0;
    // The options as the run left them (a library build sets and restores a few per chip class).
    Asm16Options options;
    // The counter and areas as the last run left them.
    int32_t locationCounter = 0;
    int32_t highestCode = 0;
    std::array<int32_t, 3> savedCounters{};
    std::array<int32_t, 3> firstOrigins{};
    std::vector<AreaEntry> areas;

    // The jumps the runs found out of range, and those the last run reported.
    std::vector<JumpFixLocation> persistentJumpFixes;
    std::vector<JumpFixLocation> jumpFixes;

    // The output name $NAME gave (empty: none).
    std::string moduleName;
    // The LFUNC wrapper object the run wrote (empty: none) and the wrapper library's text.
    std::string wrapperObjectPath;
    std::vector<std::string> wrapperLibrary;
    // The trace FIFO of the run.
    TraceFifoState traceFifo;
    // What the register tracking knew each register held at the end (its table's texts).
    std::vector<std::string> registerContents;

    // The value of a symbol; none when the table does not hold the name.
    std::optional<int64_t> Symbol(const std::string& name) const;
    // The flag word of a symbol; 0 when the table does not hold the name.
    uint32_t Flags(const std::string& name) const;
    // The image word of a cell; 0 where the run wrote nothing.
    uint32_t Word(size_t cell) const { return cell < image.size() ? image[cell] : 0; }
    bool IsWritten(size_t cell) const { return cell < written.size() && written[cell]; }
    // The expanded lines' texts.
    std::vector<std::string> Texts() const;
    // The first expanded line of the text; null when there is none.
    const AsmSourceLine* LineWithText(const std::string& text) const;
    // How many diagnostic lines (the totals line included) contain the text.
    int Count(const std::string& text) const;
    // The diagnostic lines and the totals line, each ended by '\n'.
    std::string AllDiagnostics() const;
};

// How AssembleKyv sets the assembler up: KyvAssemblyOptions("m.s", "QORC210").Configure(...).
struct KyvAssemblyOptions {
    // The source's name decides relocatable (".s") or absolute; "QOR_GENERIC" assembles for the
    // generic target.
    explicit KyvAssemblyOptions(std::string name = "t.asm", std::string chipClass = "QOR_GENERIC")
        : sourceName(std::move(name)), chip(std::move(chipClass)) {}

    std::string sourceName;
    std::string chip;
    // The folder (ending in '/') of the source, of the output and of the project.
    std::string folder = "/work/src/";
    // The source ends with an END line that AssembleKyv adds.
    bool appendEnd = true;
    // Further options, set before the run.
    std::function<void(Asm16Options&)> configure;
    // The build environment's output folder; empty: the folder above.
    std::string buildOutputFolder;
    // The build environment the assembly runs in (its chip and output folder are set as above,
    // its project folder when it has none); null: one of its own.
    HeadlessBuildEnvironment* environment = nullptr;
    // The program symbol directory the assembly fills; null: one of its own.
    ProgramSymbolDirectory* directory = nullptr;

    KyvAssemblyOptions& In(std::string sourceFolder) {
        folder = std::move(sourceFolder);
        return *this;
    }
    // The folder of the test fixtures (under tests/asm/fixtures/) of that name.
    KyvAssemblyOptions& InFixtures(const std::string& fixtureFolder);
    KyvAssemblyOptions& BuildOutput(std::string outputFolder) {
        buildOutputFolder = std::move(outputFolder);
        return *this;
    }
    KyvAssemblyOptions& Using(HeadlessBuildEnvironment& buildEnvironment) {
        environment = &buildEnvironment;
        return *this;
    }
    KyvAssemblyOptions& Filling(ProgramSymbolDirectory& programDirectory) {
        directory = &programDirectory;
        return *this;
    }
    KyvAssemblyOptions& WithoutEnd() {
        appendEnd = false;
        return *this;
    }
    KyvAssemblyOptions& Configure(std::function<void(Asm16Options&)> set) {
        configure = std::move(set);
        return *this;
    }
};

// The results of the assembler's last Build, from its parts: what the build takes of it
// (KyvAssemblerParts::TakeResults, which moves the diagnostic lines and the object text out),
// and the rest read from the parts.
KyvAssembly ResultsOf(KyvAssemblerParts& parts);
// Whether one of the lines is exactly the text.
inline bool HoldsLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}
// Assembles the lines with an assembler of its own and gives what it produced.
// Assembles the source file of the options (its folder and name); a file that cannot be read
// throws std::runtime_error.
KyvAssembly AssembleKyvFile(const KyvAssemblyOptions& options);
KyvAssembly AssembleKyv(const std::vector<std::string>& lines,
                        const KyvAssemblyOptions& options = KyvAssemblyOptions());

} // namespace qor::test

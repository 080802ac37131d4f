// Runs Wyx programs and takes their results as plain data; see WyxAssembly.h.
#include "WyxAssembly.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/CAsm24.h"
#include "asm/wyx/passes/WyxPass2.h"
#include "asm/wyx/passes/WyxPreprocessor.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"

#include "WyxNoIncluder.h"

#include <gtest/gtest.h>

namespace qor::test {

// Each message ends in a newline but the totals line does not, so without totals the text ends in
// a newline or is empty.
std::string WyxAssembly::AllMessages() const {
    std::string all;
    for (const std::string& line : messages)
        all += line + "\n";
    return all + totalsLine;
}

WyxAssembly ResultsOf(CAsm24& wyx, const std::vector<std::string>& lookups) {
    WyxAssembly a;
    // Assigns the base part only; the fields WyxAssembly adds keep their defaults until they are
    // filled below.
    static_cast<WyxRunResults&>(a) = wyx.Results();
    a.lines = wyx.LineArray().lines;
    // Only the last message can be the totals line. It is moved out so that messages holds just
    // the other reports; when the text does not match, messages stays whole and totalsLine empty.
    if (!a.messages.empty() && a.messages.back().find(" error(s) ") != std::string::npos) {
        a.totalsLine = a.messages.back();
        a.messages.pop_back();
    }
    a.lineIndexBase = wyx.Pass2().LineIndexBase();
    a.macroDebugLevel = wyx.macroDebugLevel;
    a.noListConditionals = wyx.Preprocessor().NoListConditionals();
    for (const std::string& name : lookups) {
        WyxValue value;
        // A failed lookup adds no entry, which is how Value comes to return -1 for that name.
        if (wyx.LookupSymbol(wyx.Here(), name, value))
            a.symbols[name] = value;
    }
    return a;
}

WyxAssembly AssembleWyx(const WyxAssemblyOptions& options) {
    // These stand in for whatever the options leave null. They are declared before the assembler,
    // so they are destroyed after it.
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory ownDirectory;
    SequentialReadCache ownCache;
    WyxNoIncluder noIncluder;
    SequentialReadCache& cache = options.cache ? *options.cache : ownCache;
    CAsm24 wyx(env, options.includer ? *options.includer : noIncluder,
               options.directory ? *options.directory : ownDirectory, options.cpu ? *options.cpu : CpuClass::Generic(),
               cache);
    if (options.readFile) {
        const SequentialReadCache::CachedFile* file = cache.Get(options.file);
        // A missing file fails the test without stopping it; the run goes on with no lines read.
        EXPECT_NE(file, nullptr) << options.file;
        if (file)
            file->Read(wyx.sourceLines);
    } else {
        wyx.sourceLines = options.source;
    }
    wyx.programName = options.programName;
    wyx.outputFolder = options.outputFolder;
    wyx.oldSyntax = options.oldSyntax;
    wyx.placement = options.placement;
    wyx.defines = options.defines;
    wyx.debugRecords = options.debugRecords;
    wyx.debugNumber = options.debugNumber;
    wyx.debugBase = options.debugBase;
    wyx.signature = options.signature;
    if (options.lineLimit != 0)
        wyx.Preprocessor().SetLineLimit(options.lineLimit);
    // Replacement steps go in before the first Assemble, so they serve the load as well as both
    // passes.
    if (options.steps)
        wyx.SetRunSteps(options.steps(wyx.StepParts()));
    wyx.Assemble(options.file, CAsm24::ModeLoad, 0);
    // A load-only run ends here, with afterPass1 at its defaults.
    if (!options.passes)
        return ResultsOf(wyx, options.lookups);
    wyx.Assemble("", CAsm24::ModePass1, 0);
    // The results are read between the passes because pass 2 runs on the same assembler and can
    // change them. Only sizes and the trial state are kept.
    const WyxRunResults pass1 = wyx.Results();
    const WyxAssembly::AfterPass1 afterPass1{pass1.highestLocation, pass1.compressedSize, pass1.objectLines.size(),
                                             pass1.listing.size(), wyx.InTrial()};
    // The listing's line base is handed to pass 2 alone; the load and pass 1 get 0.
    wyx.Assemble("", CAsm24::ModePass2, options.lineIndexBase);
    WyxAssembly a = ResultsOf(wyx, options.lookups);
    // Set last, because ResultsOf returns a new object that knows nothing of the earlier snapshot.
    a.afterPass1 = afterPass1;
    return a;
}

} // namespace qor::test

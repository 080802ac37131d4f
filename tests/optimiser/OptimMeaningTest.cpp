// The differential meaning check of the optimiser: a fixed batch of generated compiler output is
// optimised at every level and both scopes of register following, on both chip forms and with
// each pass alone, and every function is run before and after on the Kyv core from the same
// seeded states. Any difference in what a caller can see (results, statics, calls and their
// arguments, ports, the frame left behind) is a fault of the optimiser. bench_optimiser_meaning
// runs the same check over thousands of files.
#include "tests/optimiser/support/CompilerShapes.h"
#include "tests/optimiser/support/MeaningBatch.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace qor::test {
namespace {

constexpr uint64_t FirstSeed = 1;
constexpr int MeaningSeeds = 6;

std::string Findings(const BatchResult& result) {
    std::string text;
    for (const BatchFinding& finding : result.findings)
        if (!finding.what.empty())
            text += "file seed " + std::to_string(finding.seed) + ", " + finding.setting + ": " + finding.what + "\n";
    return text;
}

void ExpectSameMeaning(const std::vector<OptimiserSetting>& settings, int files) {
    const BatchResult result = CheckGeneratedBatch(FirstSeed, files, settings, MeaningSeeds, ScratchFolder("batch"));
    EXPECT_EQ(result.notRunnable, std::vector<std::string>());
    EXPECT_EQ(result.findings.size(), 0u) << Findings(result);
    // Most functions run on most seeds; a generator that wrote only refused code would pass.
    EXPECT_GT(result.runs, result.functions * MeaningSeeds * 3 / 4);
}

std::vector<OptimiserSetting> Select(bool (*wanted)(const OptimiserSetting&)) {
    std::vector<OptimiserSetting> settings;
    for (const OptimiserSetting& setting : AllOptimiserSettings())
        if (wanted(setting))
            settings.push_back(setting);
    return settings;
}

// The numbers of files keep the three tests together to a few tens of seconds under the
// sanitizers; bench_optimiser_meaning runs thousands.
TEST(OptimMeaning, EveryLevelKeepsTheMeaning) {
    ExpectSameMeaning(Select([](const OptimiserSetting& s) { return !s.alone && !s.cxxx && !s.emulateLxs; }), 9);
}

TEST(OptimMeaning, ChipsWithoutLxsAndCxxxChipsKeepTheMeaning) {
    ExpectSameMeaning(Select([](const OptimiserSetting& s) { return !s.alone && (s.cxxx || s.emulateLxs); }), 10);
}

TEST(OptimMeaning, EachPassAloneKeepsTheMeaning) {
    ExpectSameMeaning(Select([](const OptimiserSetting& s) { return s.alone.has_value(); }), 4);
}

// The generated text is compiler output the assembler takes as it is, and it has the shapes the
// check is about.
TEST(OptimMeaning, GeneratedFilesAreCompilerOutputOfEveryShape) {
    std::string all;
    for (uint64_t seed = FirstSeed; seed < FirstSeed + 120; ++seed) {
        const GeneratedFile file = GenerateCompilerOutput(seed);
        if (seed < FirstSeed + 3) {
            EXPECT_EQ(AssemblerMessages(ScratchFolder("gen"), "gen.s", file.text), std::vector<std::string>())
                << Joined(file.text);
        }
        all += Joined(file.text);
    }
    for (const char* shape : {"\tLI\tR3,_s",
                              "\tLX\tR6,DP0+R3",
                              "\tSXSP\t",
                              "; int v0 -> BP-1\n; int v1 -> BP-2",
                              "; int v1 -> BP-2\n; int v0 -> BP-1",
                              "\tXCALL\t_g",
                              "\tXCALL\t_h",
                              "\tXPUSHI\t",
                              "\tRJMP\tR",
                              "\tDW\tL",
                              "\tLXS\tR1,BP+2",
                              "\tJB\tL",
                              "\tJRZ\tR4",
                              "\tUMUL\tR",
                              "\tADC\tR5",
                              "\tLX\tR4,DP0+R1+1\n\tLX\tR5,DP0+R1\n",
                              "\tLW\tR4,BP",
                              "; if (x < y)\n",
                              "; if (x <= y)\n",
                              "\tJNS\tL",
                              "\tSBI\tR6,1\n\tCPI\tR6,0\n\tJNZ\tL",
                              "\tSBI\tR6,1\n\tJNZ\tL",
                              "\tNOT\tR4\n\tNOT\tR5\n\tADI\tR4,1\n",
                              "\tADI\tR6L,-1\n",
                              "\tCPI\tR4L,0\n",
                              "\tXCALL\t__rdt0\n",
                              "\tXCALL\t__rdtr1\n",
                              "\tLWBS\tR",
                              "; if (!(y < x))\n",
                              "; if (below(x, y))\n",
                              "\nXX",
                              "\nLL",
                              "\nJ"})
        EXPECT_NE(all.find(shape), std::string::npos) << shape;
    // The redundancies the peephole tables take out.
    for (const char* shape :
         {R"(\tCPI\tR4,0\n\tJN?Z\tL)", R"(\tJ\w+\tL\d+\n\tSJMP\tX?L\d+\nL\d+\n)",
          R"(\tSTXS\tR(\d),(BP-\d+)\n\tLXS\tR\1,\2\n)", R"(\tADI\tR1,\d\n\tLX\tR1,DP0\+R1\n)",
          R"(\tSHR\tR(\d),(\d+)\n\tANI\tR\1,)", R"(\tLXS\tR(\d),BP\+\d+\n\tLW\tR[123],R\1\n\tLX\tR\1,DP0\+R[123]\n)",
          R"(\tLI\tR6,\d+\n(L\d+)\n\tS[HA][LR]\tR\d,1\n\tSBI\tR6,1\n\tJNZ\t\1\n)",
          R"(\tXPUSHI\t\d+\n\tXPUSH\tR\d\n\tXCALL\t__DIV16\n)"})
        EXPECT_TRUE(std::regex_search(all, std::regex(shape))) << shape;
}

// On chips without the signed jumps the generated signed compares reach each compare routine, so
// that the check runs the rules that call them.
TEST(OptimMeaning, GeneratedSignedComparesReachEveryCompareRoutine) {
    std::string all;
    for (uint64_t seed = FirstSeed; seed < FirstSeed + 40; ++seed)
        all += Joined(OptimiseText("gen.s", GenerateCompilerOutput(seed).text, {.level = 2}).output);
    for (const char* routine : {"__SCMPLT", "__SCMPLE", "__SCMPGT", "__SCMPGE"})
        EXPECT_NE(all.find(std::string("\tLCALL\t") + routine + "\n"), std::string::npos) << routine;
}

} // namespace
} // namespace qor::test

// The loader and the label helpers on mutated compiler output: no crash, no undefined
// behaviour, and the label counts stay true to the lines that carry the labels.
#include "buildsys/BuildLog.h"
#include "common/LineListFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/LabelTidying.h"
#include "optimiser/ModelDump.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qor {
namespace {

// Feeds mutated assembler text to the loader and then runs the label helpers on whatever model
// results. JoinLines turns each fixture into one seed string, and SplitLines cuts each mutated
// text back into the lines the loader takes. Every loaded function in turn becomes the current
// one, has its labels removed, merged and added to, and must then pass ExpectTrueLabelCounts. The
// write phase, the pool marking and the dump follow once all functions are done.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Runs one step past the last character so that the text after the final newline is kept:
    // "a\nb" gives two lines, "a\n" gives "a" and an empty line, and empty text gives one empty
    // line. The size test comes first, so text[at] is not read at the end.
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '\n') {
            lines.emplace_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every atom counts exactly the lines that carry it.
void ExpectTrueLabelCounts(const Function& function) {
    std::map<const LabelAtom*, int> carried;
    for (const Line& line : function.lines)
        if (line.label)
            ++carried[line.label];
    // Looking up an atom that no line carries creates a zero entry, so its count must be 0 too.
    for (const auto& [name, atom] : function.labelMap)
        ASSERT_EQ(atom.referenceCount, carried[&atom]) << name;
}

TEST(OptimLoadFuzz, MutatedCompilerOutputLoadsSafely) {
    std::vector<std::string> seeds;
    for (const char* name : {"basic", "operands", "noxret", "reopened", "nodbfunc"}) {
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextFileLines(test::FixturePath(std::string("load/") + name + ".s"), lines));
        seeds.push_back(JoinLines(lines));
    }
    test::MutationFuzzOptions options;
    options.iterations = 4000;
    options.maxLength = 1024;
    // Entries ending in a newline are whole lines; the others stop mid-line, leaving an operand or
    // name open.
    options.dictionary = {
        "\t.dbfunc e f _f fV\n", "\tXRET\n",      "\tSBI\tR1,",  "\tDW\tL",         "; x -> BP-", "\t.dbline -1\n",
        "\t.dbline\t",           "\tJZBUG\tL1\n", "; a <= b\n",  "\tXPUSH\tR4+1\n", "L12",        "_szUpper_",
        "\tDJNZ\tR1,L1\n",       "L1\n",          "\tPUBLIC\t_", "\tLOCAL\tn,-"};

    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    const size_t calls = test::RunMutationFuzz(seeds, options, [&](std::string_view text) {
        // The log outlives each call, so messages from the previous text are dropped here.
        log.Clear();
        const OptimOptions optimOptions;
        COptim optim(optimOptions, false, reports, nullptr, {});
        optim.LoadAndAnalyse("fuzz.s", "fuzz", SplitLines(text));
        for (const auto& function : optim.functions) {
            optim.current = function.get();
            optim.RemoveUnusedLabels();
            MergeAdjacentLabels(*function, optim.dataLines, optim.services);
            optim.Compact();
            int index = 0;
            // A new label at the front makes the check below cover insertion as well as removal
            // and merging.
            optim.edits.InsertLabel(index, optim.NewLabel());
            optim.reports.ReportWarning(index, "checked");
            ExpectTrueLabelCounts(*function);
            EXPECT_GE(function->Size(), 0);
        }
        optim.current = nullptr;
        // The step sequences walk the regions of what the helpers left.
        optim.RunWritePhase();
        // These are the raw mutated lines, not those the model holds.
        for (const std::string& line : SplitLines(text))
            optim.MarkPooled(line);
        DumpModel(optim);
    });
    // Strictly more: exactly 4000 calls would fail.
    EXPECT_GT(calls, options.iterations);
}

} // namespace
} // namespace qor

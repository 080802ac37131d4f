// The writer over a model a step changed: a jump table follows a label the merging renamed; and
// the writer reads the lines it is given, not the ones the model was loaded from.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/LabelTidying.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An optimiser at level 0 reporting into a build log of its own.
struct LevelZeroOptim {
    explicit LevelZeroOptim(int showOriginalCode = 0) {
        options.level = 0;
        options.showOriginalCode = showOriginalCode;
        options.PrepareForBuild(qor::TargetFlagHasLxs);
        optim = std::make_unique<qor::COptim>(options, false, reports, nullptr, std::string());
    }
    qor::ManualClock clock;
    qor::BuildLog log{nullptr, qor::BuildListControlId, clock};
    bool failed = false;
    qor::OptimBuildLogReports reports{log, failed};
    qor::OptimOptions options;
    std::unique_ptr<qor::COptim> optim;
};

TEST(OptimWrite, JumpTablesFollowRenamedLabels) {
    const std::vector<std::string> lines = {
        "\t.area\ttext", "\t.dbfunc e f _f fV", "_f", "L3", "L9", "\tSJMP\tL3", "\tXRET", "\t.dbend", "L5\tDW\tL9"};
    for (int show : {0, 1}) {
        LevelZeroOptim run(show);
        qor::COptim& optim = *run.optim;
        // The label run stays as written until the rename below; the write phase runs whole.
        optim.selectedPasses.reset();
        optim.LoadAndAnalyse("f.s", "f", lines);
        optim.selectedPasses.set();
        optim.current = optim.functions.front().get();
        RenameLabel(*optim.current, optim.dataLines, "L9", "L3", optim.services);
        optim.current = nullptr;
        std::vector<std::string> output;
        optim.OptimizeAndWrite(&lines, output);
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.back(), show ? "L5 DW L3\t\t\t;! L5 DW L9" : "L5 DW L3");
        EXPECT_FALSE(run.failed);
    }
}

// The writer takes the loader's normalised lines only for the very lines it loaded: other lines
// handed to it are read afresh. Here the second EXTRN names what the code calls only in the text
// the model was loaded from.
TEST(OptimWrite, WriterReadsTheLinesItIsGiven) {
    const std::vector<std::string> loaded = {"\tEXTRN\t_g", "\t.area\ttext", "\t.dbfunc e f _f fV", "_f", "\tLCALL\t_g",
                                             "\tXRET",      "\t.dbend"};
    std::vector<std::string> other = loaded;
    other[0] = "\tEXTRN\t_h";
    const struct {
        const char* name;
        const std::vector<std::string>* written;
        const char* first;
    } cases[] = {
        {"the loaded lines", &loaded, "\tEXTRN\t_g"},
        {"a copy of them", nullptr, "\tEXTRN\t_g"},
        {"other lines", &other, "\t.area\ttext"},
    };
    for (const auto& c : cases) {
        LevelZeroOptim run;
        qor::COptim& optim = *run.optim;
        optim.LoadAndAnalyse("f.s", "f", loaded);
        const std::vector<std::string> copy = loaded;
        std::vector<std::string> output;
        optim.OptimizeAndWrite(c.written ? c.written : &copy, output);
        ASSERT_FALSE(output.empty()) << c.name;
        EXPECT_EQ(output.front(), c.first) << c.name;
    }
}

} // namespace

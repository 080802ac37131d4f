// Loading compiler output into the model: each fixture under load/ is loaded as the build loads
// it and its model dump and diagnostics are compared with the expected files beside it.
#include "buildsys/BuildLog.h"
#include "common/LineListFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/ModelDump.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Loaded {
    std::string dump;
    std::string diagnostics;
};

Loaded LoadFixture(const std::string& name) {
    std::vector<std::string> lines;
    EXPECT_TRUE(qor::ReadTextFileLines(qor::test::FixturePath("load/" + name + ".s"), lines)) << name;
    qor::ManualClock clock;
    qor::BuildLog log(nullptr, qor::BuildListControlId, clock);
    bool failed = false;
    qor::OptimBuildLogReports reports(log, failed);
    const qor::OptimOptions options;
    qor::COptim optim(options, false, reports, nullptr, {});
    optim.LoadAndAnalyse(name + ".s", name, lines);
    Loaded loaded{qor::DumpModel(optim), {}};
    for (const std::string& line : log.Lines())
        loaded.diagnostics += line + "\n";
    return loaded;
}

TEST(OptimLoad, FixturesGiveTheirExpectedModel) {
    const char* const cases[] = {
        "basic",    // functions, locals, jump tables, names, an unknown lower-case mnemonic
        "nodbfunc", // code and data without ".dbfunc": only names and tables are kept
        "types",    // return kinds from the ".dbfunc" type text
        "operands", // SBI as ADI, register pairs, jump targets, a label sharing its line
        "noxret",   // a function the file ends inside is kept whole, unoptimised
        "reopened", // a ".dbfunc" before the XRET of the one before
    };
    for (const char* name : cases) {
        const Loaded loaded = LoadFixture(name);
        const std::string base = qor::test::FixturePath(std::string("load/") + name);
        EXPECT_EQ(loaded.dump, qor::test::ReadFileBytes(base + ".expected.dump")) << name;
        EXPECT_EQ(loaded.diagnostics, qor::test::ReadFileBytes(base + ".expected.diag")) << name;
    }
}

// The driver prints the same model and the diagnostics as build lines on standard error.
TEST(OptimLoad, QoroptimDumpsTheModel) {
    qor::test::ProgramRequest request;
    request.workingFolder = qor::test::FixturePath("load");
    request.argv = {QOROPTIM_PROGRAM, "--dump-model", "basic.s"};
    const qor::test::ProgramResult run = qor::test::RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, qor::test::ReadFileBytes(qor::test::FixturePath("load/basic.expected.dump")));
    // At the default level (one region at a time) nothing else is reported. Following the whole
    // function (level 4), the passes' load checks meet the XPUSH of R4 and R5, which nothing loads
    // before the call: the compiler's text reads them so, no pass lost a load, and nothing asks
    // the user to report a fault.
    EXPECT_EQ(run.errors, qor::test::ReadFileBytes(qor::test::FixturePath("load/basic.expected.diag")));
    request.argv = {QOROPTIM_PROGRAM, "--level", "4", "basic.s"};
    const std::string full = qor::test::RunProgram(request).errors;
    EXPECT_EQ(full.find("Internal check"), std::string::npos) << full;

    const struct {
        std::vector<std::string> arguments;
        int status;
    } failures[] = {
        {{}, 2},
        {{"--pass"}, 2},
        {{"a.s", "b.s"}, 2},
        {{"missing.s"}, 2},
    };
    for (const auto& failure : failures) {
        request.argv = {QOROPTIM_PROGRAM};
        request.argv.insert(request.argv.end(), failure.arguments.begin(), failure.arguments.end());
        const qor::test::ProgramResult bad = qor::test::RunProgram(request);
        EXPECT_EQ(bad.exitStatus, failure.status) << failure.arguments.size();
        EXPECT_TRUE(bad.output.empty());
    }
}

} // namespace

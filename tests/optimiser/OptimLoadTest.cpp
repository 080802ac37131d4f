// Loading compiler output into the model: each fixture under load/ is loaded as the build loads
// it and its model dump and diagnostics are compared with the expected files beside it.
#include "build/BuildLog.h"
#include "common/LineListFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/ModelDump.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    qor::COptim optim(false, reports, nullptr, {});
    optim.LoadAndAnalyse(name + ".s", name, lines);
    Loaded loaded{qor::DumpModel(optim), {}};
    for (const std::string& line : log.Lines())
        loaded.diagnostics += line + "\n";
    return loaded;
}

TEST(OptimLoad, FixturesGiveTheirExpectedModel) {
    const char* const cases[] = {
        "basic",
    };
    for (const char* name : cases) {
        const Loaded loaded = LoadFixture(name);
        const std::string base = qor::test::FixturePath(std::string("load/") + name);
        EXPECT_EQ(loaded.dump, ReadFile(base + ".expected.dump")) << name;
        EXPECT_EQ(loaded.diagnostics, ReadFile(base + ".expected.diag")) << name;
    }
}

} // namespace

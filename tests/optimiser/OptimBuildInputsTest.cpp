// A project build's inputs as the optimiser takes them from the build host: the configuration's
// library folders (with $(NAME) references) and libraries, the trace setting, the chip's flag
// word, and the host's link-first list.
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/passes/CTraceMarker.h"
#include "buildsys/BuildHost.h"
#include "optimiser/BuildOptimiser.h"
#include "optimiser/OptimBuildInputsFromHost.h"
#include "tests/buildsys/support/BuildProjectFixture.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qor {
namespace {

// Follows a project's settings from the build host into the optimiser by two routes. The first
// test writes small library and object files, converts the host's project with
// OptimBuildInputsFromHost, and asks the symbol table which file defines each symbol. The second
// goes through BuildProjectOptimiser, where the file optimiser already exists when PrepareBuild
// runs, and looks for the trace setting in the rewritten assembly lines. Both set traceActive on
// the host before PrepareBuild, which must come before the libraries are parsed or a file is
// loaded.
TEST(OptimBuildInputs, TheHostsProjectReachesTheSymbolTable) {
    const std::string folder = test::ScratchFolder();
    std::filesystem::create_directories(folder + "lib");
    // Makes a library of one module. The name on the M record is what a symbol's definer shows
    // after the colon: module("fir.s", ...) in libdsp.a gives "libdsp.a:fir.s". The records must
    // end in a newline because the T record is appended straight after them.
    const auto module = [](const std::string& name, const std::string& records) {
        return ".start\nXH\nH 01\nM " + name + "\n" + records + "T 00\n.end\n";
    };
    test::WriteFileBytes(folder + "lib/libckyv.a", module("printf.s", "S _printf Def0000\n"));
    test::WriteFileBytes(folder + "lib/libcrtkyv.a", module("crt.s", "S __start Def0000\n"));
    test::WriteFileBytes(folder + "lib/libdsp.a", module("fir.s", "S _fir Def0000\n"));
    // The linkfirst word on the H record is what should put start.o into host.linkFirst once the
    // object is loaded. A plain object has no .start and .end lines around its records.
    test::WriteFileBytes(folder + "start.o", "XH\nH 01 linkfirst\nM start.s\nS _reset Def0000\nT 00\n");

    ScriptedPrompt prompt;
    ManualClock clock;
    test::RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    test::BuildProjectFixture project(folder, "radio");
    project.Settings([](ProjectConfiguration& c) {
        // _fir can be found only if this reference expands to the scratch folder, since libdsp.a
        // exists nowhere else.
        c.LibraryFolders = {"$(ProjectDir)lib/"};
        c.Libraries = {"libdsp.a"};
    });
    BuildHost host(BuildHostServices{prompt, clock, documents, environment}, project.Model());
    host.flags.traceActive = true;
    bool failed = false;

    CProjectOptim optim;
    // The null second argument means no chip profile, and emulateLxs is then 1.
    optim.PrepareBuild(OptimBuildInputsFromHost(host, nullptr, failed, nullptr));
    EXPECT_EQ(optim.options.emulateLxs, 1);
    EXPECT_EQ(optim.FindSymbol("___trace_fifo", false), nullptr);
    optim.ParseLibraries();
    optim.LoadProjectObject("start.o");
    EXPECT_EQ(host.Log().Lines(), std::vector<std::string>{});
    EXPECT_FALSE(failed);
    // The lookup is asserted first because the next line dereferences its result.
    ASSERT_NE(optim.FindSymbol("_fir", false), nullptr);
    EXPECT_EQ(optim.FindSymbol("_fir", false)->definer, "libdsp.a:fir.s");
    ASSERT_NE(optim.FindSymbol("_reset", false), nullptr);
    EXPECT_EQ(optim.FindSymbol("_reset", false)->definer, "start.o");
    EXPECT_EQ(host.linkFirst, std::vector<std::string>{"start.o"});

    TargetProfile chip;
    ASSERT_EQ(ParseTargetProfile(chip, "QORC220 CACHE(16k)"), std::nullopt);
    // The same optimiser is prepared a second time, now with a chip, so emulateLxs must follow the
    // new inputs and drop from 1 to 0.
    optim.PrepareBuild(OptimBuildInputsFromHost(host, &chip, failed, nullptr));
    EXPECT_EQ(optim.options.emulateLxs, 0);
}

// The build makes the optimiser of each C file before it hands the project the build's settings:
// the trace setting must still reach each file, whose trace calls get their statement word.
TEST(OptimBuildInputs, FileOptimisersMadeBeforeTheBuildsSettingsTakeItsTrace) {
    const std::string folder = test::ScratchFolder();
    ScriptedPrompt prompt;
    ManualClock clock;
    test::RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    test::BuildProjectFixture project(folder, "traced");
    BuildHost host(BuildHostServices{prompt, clock, documents, environment}, project.Model());
    host.flags.traceActive = true;

    CProjectOptim optim;
    BuildProjectOptimiser build(host, optim);
    const std::unique_ptr<FileOptimiserIf> file = build.NewFileOptimiser();
    bool failed = false;
    build.PrepareBuild(host.Log(), failed);
    ASSERT_FALSE(failed);
    // No line here loads R7 or carries the marker, so both can come only from the optimiser.
    std::vector<std::string> lines = {"\tEXTRN\t___trace_entryC$R7R2$R1R3",
                                      "\t.area\ttext(ROM,REL,CON)",
                                      "\t.dbfunc e f _f fV",
                                      "_f",
                                      "\tLI\tR2,5",
                                      "\tLCALL\t___trace_entryC$R7R2$R1R3",
                                      "\tXRET",
                                      "\t.dbend"};
    file->LoadAndAnalyse(folder + "f.c", folder + "f.s", lines);
    std::vector<std::string> output;
    file->OptimizeAndWrite(lines, output);
    const auto call = std::find(output.begin(), output.end(), "\tLCALL\t___trace_entryC$R7R2$R1R3");
    ASSERT_NE(call, output.end()) << ::testing::PrintToString(output);
    // The checks below read two lines back from the call, so at least two must precede it.
    ASSERT_GE(call - output.begin(), 2) << ::testing::PrintToString(output);
    EXPECT_EQ(*(call - 1), std::string(CTraceMarker)) << ::testing::PrintToString(output);
    EXPECT_EQ(*(call - 2), "\tLI\tR7,-1") << ::testing::PrintToString(output);
}

} // namespace
} // namespace qor

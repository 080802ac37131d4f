// C projects built end to end by qorbuild as a program, with the stand-in C tools from the
// tests' bin folder: the argument files they were given, the log against the stored one, the
// files a build leaves, the size total of a rebuild, and one run per fault the stand-in
// compiler can show.
#include "tests/buildsys/support/QorbuildRun.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string Bin = QOR_TEST_BIN_DIR;
const std::string Fixtures = std::string(QOR_FIXTURES_DIR) + "/";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CCompileStepProgram : public test::QorbuildRun {
protected:
    // The compile step's own folders are gone after a run, and it wrote nothing into the
    // project folder.
    void ExpectNoArgumentFiles() {
        for (const char* name : {"_PreProc_", "_Compile_", "main.so", "main.s", "main.i"})
            EXPECT_FALSE(Exists(name)) << name;
        for (const auto& entry : fs::directory_iterator(folder + "build"))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".qor-cc-")) << entry.path();
    }
};

TEST_F(CCompileStepProgram, HelloBuildsAndLinksWithTheStandInTools) {
    CopyFixture("c-hello");
    const std::string calls = folder + "calls.log";
    environment = test::EnvironmentWith({"QOR_STANDIN_LOG"}, {"QOR_STANDIN_LOG=" + calls});
    // Files of the user's that share a C source's base name, and another run's argument files.
    const char* users[] = {"twice.s", "twice.i", "twice.so", "_PreProc_", "_Compile_", "src/twice.s"};
    for (const char* name : users)
        test::WriteFileBytes(folder + name, std::string("kept ") + name);
    const test::ProgramResult result = Run({"c-hello.dcp", "--bin", Bin, "--fixed-clock"});
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_EQ(result.output, test::ReadFileBytes(Fixtures + "c-hello/c-hello.expected.log"));
    for (const char* name : users) {
        EXPECT_EQ(test::ReadFileBytes(folder + name), std::string("kept ") + name) << name;
        fs::remove(folder + name);
    }
    EXPECT_EQ(test::ReadFileBytes(folder + "build/c-hello.log"), result.output);

    // The tools ran in the project folder, the source named from there, their files in a folder
    // of the step's own in the output folder.
    const std::string called = test::ReadFileBytes(calls);
    const std::string own = "build/.qor-cc-";
    EXPECT_TRUE(Contains(called, "call icppw\nargv: [" + Bin + "/icppw] [-D_KYV] [@-" + own)) << called;
    EXPECT_TRUE(Contains(called, "/_PreProc_]\nfolder: " + folder.substr(0, folder.size() - 1) + "\n")) << called;
    EXPECT_TRUE(Contains(called, "_PreProc_: -D_RODEVEVIZA_ -e -D_QORLAN_VERSION=0x")) << called;
    EXPECT_TRUE(Contains(called, " \"-Iinclude\" \"src/main.c\" \"" + own)) << called;
    EXPECT_TRUE(Contains(called, "_Compile_: -e \"-lsrc/main.c\" \"" + own)) << called;
    EXPECT_TRUE(Contains(called, "_Compile_: -e \"-lsrc/twice.c\" \"" + own)) << called;

    ExpectNoArgumentFiles();
    for (const char* name : {"main.i", "main.s", "twice.i", "twice.s", "twice.so", "src/main.s", "src/main.i"})
        EXPECT_FALSE(Exists(name)) << name;
    for (const char* name : {"c-hello.hex", "c-hello.mp", "c-hello.dbg", "main.o", "twice.o", "helpers.o", "main.lis"})
        EXPECT_TRUE(Exists(std::string("build/") + name)) << name;
}

TEST_F(CCompileStepProgram, RebuildShowsTheSizeTotalOnlyWhenWordsWereSaved) {
    CopyFixture("c-hello");
    // The stand-in's own text: the chip lacks the extended instructions, so every XCALL gains its
    // callee word and every XRET becomes LI R7 and LJMP __XRET; the reload of the returned local
    // is dropped, yet the code grows and a rebuild shows no total.
    const test::ProgramResult first = Run({"c-hello.dcp", "--bin", Bin, "--fixed-clock", "--rebuild"});
    EXPECT_EQ(first.exitStatus, 0) << first.output;
    EXPECT_TRUE(Contains(first.output, "\nOptimizing src/twice.c size= 15 new size= 18 [ EMUL +20% ] (0.00 +0.000)\n"))
        << first.output;
    EXPECT_FALSE(Contains(first.output, "TOTAL C:")) << first.output;

    // Compiler text the optimiser cannot shorten: no total.
    const std::string head = "\tPUBLIC\t_twice\n\tEXTRN\t_add\n\t.area\ttext\n"
                             "\t.dbfile\ttwice.c\n\t.dbfunc e twice _twice fI\n_twice\n"
                             "\t.dbline\t7\n\tLXS\tR2,BP+2\n\tXPUSH\tR2\n\tLXS\tR2,BP+2\n"
                             "\tXPUSH\tR2\n\tXCALL\t_add\n\t.dbline\t8\n";
    test::WriteFileBytes(folder + "src/twice.standin.s", head + "\tXRET\n\t.dbend\n");
    const test::ProgramResult same = Run({"c-hello.dcp", "--bin", Bin, "--fixed-clock", "--rebuild"});
    EXPECT_EQ(same.exitStatus, 0) << same.output;
    EXPECT_TRUE(Contains(same.output, "\nOptimizing src/twice.c size= 9 new size= 13 [ EMUL +44% ]")) << same.output;
    EXPECT_FALSE(Contains(same.output, "TOTAL C:")) << same.output;

    // The same with registers copied onto themselves, which the optimiser drops: more words go
    // than the emulation of both files adds.
    std::string copies;
    for (int i = 0; i < 16; ++i)
        copies += "\tLW\tR1,R1\n";
    test::WriteFileBytes(folder + "src/twice.standin.s", head + copies + "\tXRET\n\t.dbend\n");
    const test::ProgramResult saved = Run({"c-hello.dcp", "--bin", Bin, "--fixed-clock", "--rebuild"});
    EXPECT_EQ(saved.exitStatus, 0) << saved.output;
    EXPECT_TRUE(Contains(saved.output, "\nOptimizing src/twice.c size= 25 new size= 13 [ EMUL -48% ] (0.00 +0.000)\n"
                                       "TOTAL C: Original size= 39 New size= 33 Saved: 6 [ EMUL 15% ] (0.00 +0.000)\n"
                                       "Linking..."))
        << saved.output;
    // A build that is no rebuild never shows the total.
    fs::remove(folder + "build/twice.o");
    const test::ProgramResult build = Run({"c-hello.dcp", "--bin", Bin, "--fixed-clock"});
    EXPECT_EQ(build.exitStatus, 0) << build.output;
    EXPECT_TRUE(Contains(build.output, "\nOptimizing src/twice.c size= 25 new size= 13")) << build.output;
    EXPECT_FALSE(Contains(build.output, "TOTAL C:")) << build.output;
}

TEST_F(CCompileStepProgram, AtLevelFourEveryCFileIsLoadedBeforeAnyIsWritten) {
    CopyFixture("c-hello");
    std::string project = test::ReadFileBytes(folder + "c-hello.dcp");
    const size_t levels = project.find("[OPTIMIZE]\r\n0;2;");
    ASSERT_NE(levels, std::string::npos);
    project.replace(levels, 15, "[OPTIMIZE]\r\n0;4;");
    test::WriteFileBytes(folder + "c-hello.dcp", project);
    const test::ProgramResult result = Run({"c-hello.dcp", "--bin", Bin, "--fixed-clock"});
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_TRUE(Contains(result.output, "Compiling src/main.c (0.00 +0.000)\n"
                                        "Compiling src/twice.c (0.00 +0.000)\n"
                                        "Optimizing src/main.c size= 14 new size= 20 [ EMUL +42% ] (0.00 +0.000)\n"
                                        "Optimizing src/twice.c size= 15 new size= 18 [ EMUL +20% ] (0.00 +0.000)\n"
                                        "Linking..."))
        << result.output;
    EXPECT_TRUE(Exists("build/c-hello.hex"));
}

// One run of the c-faults project per fault of the stand-in compiler, with that fault's source
// as src/main.c.
TEST_F(CCompileStepProgram, CompilerFaults) {
    struct Case {
        const char* fault;
        int exitStatus;
        std::vector<std::string> shown; // lines of the output, "<src>" and "<proj>" filled in
        const char* closing;            // the "Build completed" line; null: none
        // Null: either (a tool stopped by the time limit may be the preprocessor on a slow machine).
        std::optional<bool> preprocessedKept;
    };
    const Case cases[] = {
        {"error", 1, {"!E src/main.c(3): bad"}, "Build completed 1 Error(s) 0 Warning(s)", true},
        {"warning", 0, {"!W src/main.c(2): careful"}, "Build completed 0 Error(s) 1 Warning(s)", false},
        {"no-output", 1, {"!E <proj>main.s: Cannot find compiler generated source"}, nullptr, false},
        {"hang", 1, {"Build aborted (0.00 +0.000)"}, nullptr, std::nullopt},
        {"exit", 1, {"!E <src>: iccomkyv exited with status 2"}, "Build completed 1 Error(s) 0 Warning(s)", true},
        {"crash",
         1,
         {"!E <src>: iccomkyv terminated by signal " + std::to_string(SIGABRT)},
         "Build completed 1 Error(s) 0 Warning(s)",
         true},
    };
    CopyFixture("c-faults");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::copy_file(folder + "faults/" + c.fault + ".c", folder + "src/main.c", fs::copy_options::overwrite_existing);
        fs::remove(folder + "build/main.i");
        // Only the hanging tool is stopped early; the others get the time a loaded machine needs.
        const bool hang = std::string(c.fault) == "hang";
        const test::ProgramResult result =
            Run({"c-faults.dcp", "--bin", Bin, "--fixed-clock", "--rebuild", "--tool-timeout", hang ? "500" : "30000"});
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output << result.errors;
        std::vector<std::string> shown;
        for (std::string line : c.shown) {
            for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<src>", folder + "src/main.c"},
                                              std::pair<std::string, std::string>{"<proj>", folder}})
                if (const size_t at = line.find(mark); at != std::string::npos)
                    line.replace(at, mark.size(), value);
            EXPECT_TRUE(Contains(result.output, "\n" + line + "\n")) << line << "\n" << result.output;
            shown.push_back(line);
        }
        if (c.closing) {
            EXPECT_TRUE(result.output.ends_with(std::string("\n") + c.closing + " (0.00 +0.000)\n")) << result.output;
        } else {
            // The build stopped there: its reason ends the log.
            EXPECT_FALSE(Contains(result.output, "Build completed")) << result.output;
            EXPECT_TRUE(result.output.ends_with("\n" + shown.back() + "\n")) << result.output;
        }
        if (c.preprocessedKept) {
            EXPECT_EQ(Exists("build/main.i"), *c.preprocessedKept);
        }
        EXPECT_FALSE(Exists("main.s"));
        ExpectNoArgumentFiles();
        EXPECT_EQ(Exists("build/c-faults.hex"), c.exitStatus == 0);
    }
}

} // namespace
} // namespace qor

// The optimiser test bench: every fixture is optimised as the build does it, its text and
// diagnostics compared with the expected files beside it, the text assembled by the Kyv
// assembler in compiler-output mode (it must be clean), and every function run before and
// after by the test interpreter from the same random states (it must behave the same). Pass
// fixtures join the table as the passes are built.
#include "tests/optimiser/support/OptimBench.h"
#include "common/LineListFiles.h"
#include "optimiser/SizeReport.h"
#include "platform/Process.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// The function returns a value, so it cannot use ASSERT_TRUE, which returns without one. A file
// that cannot be read is recorded as a failure and the caller goes on with whatever lines were
// read.
std::vector<std::string> FixtureLines(const std::string& name) {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextFileLines(FixturePath(name), lines)) << name;
    return lines;
}

// Input and expected names are separate because one input serves several runs: write/roundtrip is
// optimised at level 0 and again at level 2, each with its own expected files.
struct FixtureCase {
    const char* input;    // under fixtures/, without ".s"
    const char* expected; // the expected files' base, without ".expected.s"
    int level;
    bool showOriginalCode;
    // Used in the failure trace only; it has no influence on the run.
    const char* shows;
};

// clang-format off
const FixtureCase WriteCases[] = {
    {"write/roundtrip", "write/roundtrip", 0, false, "unchanged code raw, EXTRN filtered, text-area data moved, a string pooled"},
    {"write/roundtrip", "write/roundtrip-level2", 2, false, "the same at level 2, with the size line"},
    {"write/changed", "write/changed", 0, false, "lowered lines with tabs, removed ones without trace"},
    {"write/changed", "write/changed-original", 0, true, "the compiler's lines kept as ;! comments"},
    {"write/pool", "write/pool", 0, false, "pooled, locked and local strings, escapes, system tables"},
    {"write/areas", "write/areas", 2, false, "data between functions, the text area taken up again, a last-line DW"},
    {"write/tables", "write/tables", 0, true, "jump tables outside and inside a function"},
    {"write/extrn", "write/extrn", 0, true, "declarations kept, dropped and added"},
    {"write/noxret", "write/noxret", 2, false, "a function without XRET written as the compiler wrote it"},
    {"write/stray", "write/stray", 2, false, "code outside every function kept, after the moved data, with a warning"},
};
// clang-format on

TEST(OptimBench, WriteFixturesGiveTheirExpectedTextAndAreSound) {
    for (const FixtureCase& c : WriteCases) {
        SCOPED_TRACE(std::string(c.expected) + ": " + c.shows);
        const std::vector<std::string> input = FixtureLines(std::string(c.input) + ".s");
        // The optimiser is given the bare file name, roundtrip.s for write/roundtrip, so the size
        // line in the expected diagnostics holds no fixture folder.
        const std::string file = std::filesystem::path(c.input).filename().string() + ".s";
        const BenchRun run = OptimiseText(file, input, {.level = c.level, .showOriginalCode = c.showOriginalCode});
        EXPECT_EQ(Joined(run.output), Joined(FixtureLines(std::string(c.expected) + ".expected.s")));
        // The text is compared line by line after reading, but the diagnostics against the raw
        // bytes of the file. An expected .diag file must therefore have exactly the line ends that
        // Joined writes.
        EXPECT_EQ(Joined(run.diagnostics), ReadFileBytes(FixturePath(std::string(c.expected) + ".expected.diag")));
        ExpectSound(c.expected, input, run.output);
    }
}

// These fixtures have no expected text beside them in this test; a change in the output passes as
// long as the result is still sound.
TEST(OptimBench, LoadFixturesAreSoundAtEveryLevel) {
    for (const char* name : {"basic", "nodbfunc", "types", "operands", "noxret", "reopened"})
        for (int level : {0, 2, 4}) {
            SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
            const std::vector<std::string> input = FixtureLines(std::string("load/") + name + ".s");
            const BenchRun run = OptimiseText(std::string(name) + ".s", input, {.level = level});
            ExpectSound(std::string("load/") + name, input, run.output, {.kind = InputKind::MayFail});
        }
}

// The stand-in compiler's text for every C fixture of the build, as the compile step makes it.
TEST(OptimBench, StandinCompilerOutputIsSoundAtEveryLevel) {
    const std::string bin = QOR_TEST_BIN_DIR;
    // Guards against a run that finds no source: with an empty fixture folder the loops would do
    // nothing and the test would pass without having checked anything.
    int compiled = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QOR_BUILD_FIXTURES_DIR)) {
        const std::string fixture = entry.path().filename().string();
        if (!entry.is_directory() || !fixture.starts_with("c-"))
            continue;
        for (const auto& source : std::filesystem::directory_iterator(entry.path())) {
            if (source.path().extension() != ".c")
                continue;
            SCOPED_TRACE(fixture + "/" + source.path().filename().string());
            // The tools write their .i and .s files into the folder they run in, so each source
            // gets a copy of its own, named after the fixture and the source, and the fixture
            // folders stay unchanged.
            const std::string folder = ScratchFolder(fixture + "-" + source.path().stem().string());
            // The whole folder is copied, not just the source, because the preprocessor is pointed
            // at the include folder of the copy.
            std::filesystem::copy(entry.path(), folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
            const std::string base = source.path().stem().string();
            // The arguments reach the tools through these files, which the command lines below
            // name with @-. The source and output names are relative and so depend on the
            // command's folder.
            WriteFileBytes(folder + "_PreProc_",
                           "-e \"-I" + folder + "include\" \"" + base + ".c\" \"" + base + ".i\"\r\n");
            WriteFileBytes(folder + "_Compile_", "-e \"-l" + base + ".c\" \"" + base + ".i\" \"" + base + ".s\"\r\n");
            // The order matters: the preprocessor writes the .i file that the compiler then reads
            // to write the .s file.
            for (std::vector<std::string> argv : {std::vector<std::string>{bin + "/icppw", "-D_KYV", "@-_PreProc_"},
                                                  std::vector<std::string>{bin + "/iccomkyv", "-g", "@-_Compile_"}}) {
                ScriptedPrompt prompt;
                std::vector<std::string> messages;
                ToolCommand command;
                command.argv = argv;
                command.folder = folder;
                const ToolRunResult result = RunToolProcess(command, messages, prompt);
                // A failed tool ends the whole test, as the next step would have no file to read;
                // the remaining sources are not tried.
                ASSERT_TRUE(result.Succeeded()) << argv[0] << "\n" << Joined(messages);
            }
            std::vector<std::string> input;
            ASSERT_TRUE(ReadTextFileLines(folder + base + ".s", input));
            for (int level : {0, 2, 4}) {
                SCOPED_TRACE("level " + std::to_string(level));
                const BenchRun run = OptimiseText(base + ".s", input, {.level = level});
                // There is no expected text for compiled sources, so soundness is the only thing
                // asked at each level.
                ExpectSound(fixture + "/" + base, input, run.output);
            }
            ++compiled;
        }
    }
    EXPECT_GT(compiled, 0);
}

TEST(OptimBench, SizeLineForms) {
    // The percentage is the change times 100 divided by the size before, cut towards zero: 200 to
    // 203 is 1.5 and gives +1%, 200 to 199 is -0.5 and gives 0% without a sign, 3 to 1 is -66.7
    // and gives -66%. A size of 0 before leaves nothing to divide by, and the line ends after it.
    const struct {
        int before;
        int after;
        bool emulated;
        const char* line;
    } cases[] = {
        {200, 150, false, "Optimizing main.c size= 200 new size= 150 [ -25% ]"},
        {200, 203, false, "Optimizing main.c size= 200 new size= 203 [ +1% ]"},
        {200, 199, false, "Optimizing main.c size= 200 new size= 199 [ 0% ]"},
        {200, 200, true, "Optimizing main.c size= 200 new size= 200 [ EMUL 0% ]"},
        {3, 1, true, "Optimizing main.c size= 3 new size= 1 [ EMUL -66% ]"},
        {0, 0, false, "Optimizing main.c size= 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeLineAfter("main.c", c.before, c.after, c.emulated), c.line);
    // A name with a space is put in quotes.
    EXPECT_EQ(SizeLineBefore("my dir/main.c", 7), "Optimizing \"my dir/main.c\" size= 7");
}

// Level 0 writes no size line; level 2 writes it once, replaced by the final form.
TEST(OptimBench, TheSizeLineNeedsTheOptimiser) {
    const std::vector<std::string> input = FixtureLines("write/roundtrip.s");
    const BenchRun off = OptimiseText("roundtrip.s", input, {.level = 0});
    EXPECT_EQ(off.diagnostics, std::vector<std::string>());
    // With no pass changing the code, both sizes must agree even though no line reports them.
    EXPECT_EQ(off.newSize, off.originalSize);
    const BenchRun on = OptimiseText("roundtrip.s", input, {.level = 2, .emulateLxs = true});
    // The count is asserted, not just expected, because the next check reads the first element.
    ASSERT_EQ(on.diagnostics.size(), 1u);
    // The sizes come from the run itself and the percentage is left open, so a pass that saves
    // more code does not break this test. EMUL appears because emulateLxs is set.
    EXPECT_TRUE(on.diagnostics[0].starts_with("Optimizing roundtrip.c size= " + std::to_string(on.originalSize) +
                                              " new size= " + std::to_string(on.newSize) + " [ EMUL "))
        << on.diagnostics[0];
    // A file without functions keeps the first form.
    const BenchRun empty = OptimiseText("empty.s", {"\t.area\ttext"}, {.level = 2});
    EXPECT_EQ(empty.diagnostics, std::vector<std::string>{"Optimizing empty.c size= 0"});
}

// A string with line ends, a semicolon and a quote is pooled with every byte escaped: no written
// line holds a line end, and the pooled run keeps its bytes.
TEST(OptimBench, PooledStringsAreEscaped) {
    // The string at L3 runs over two DB lines, so its text has to be gathered from both before it
    // can be shown as one.
    const std::vector<std::string> input = {"\t.area\ttext",       "\tDW\tL3",     "\tDW\t30974",    "\t.area\tconst",
                                            "L3\tDB\t10,13,59,34", "\tDB\t92,7,0", "L4\tDB\t10,34,0"};
    const BenchRun run = OptimiseText("strings.s", input, {.level = 0});
    // A raw 10 or 13 inside a comment would end the line early, and the rest of the string would
    // be assembled as code.
    for (const std::string& line : run.output)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    // Byte by byte: 10 gives \n, 13 gives \r, 59 stays a semicolon, 34 and 92 get a backslash in
    // front, and 7, which has no short form here, gives \x07. The closing 0 is not shown.
    EXPECT_NE(std::ranges::find(run.output, ";L3 ; \"\\n\\r;\\\"\\\\\\x07\" Relocated"), run.output.end())
        << Joined(run.output);
    // This string keeps its DB line, and the readable form follows as a comment.
    EXPECT_NE(std::ranges::find(run.output, "L4\tDB\t10,34,0 ; \"\\n\\\"\" Local"), run.output.end())
        << Joined(run.output);
    // The pooled bytes come last in the output and are still written as numbers; escaping concerns
    // the comment only.
    EXPECT_EQ(run.output.back(), "\tDB\t92,7,0");
}

// qoroptim writes the text the build would assemble; a failed run writes nothing.
TEST(OptimBench, QoroptimWritesTheOptimisedText) {
    // This runs the program itself, not the bench's call, so its argument handling, exit status
    // and error stream are covered too. The file names are relative to the working folder.
    const std::string folder = ScratchFolder();
    std::filesystem::copy_file(FixturePath("write/roundtrip.s"), folder + "roundtrip.s");
    ProgramRequest request;
    request.workingFolder = folder;
    request.argv = {QOROPTIM_PROGRAM, "--level", "0", "roundtrip.s", "-o", "out.s"};
    ProgramResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> written;
    ASSERT_TRUE(ReadTextFileLines(folder + "out.s", written));
    EXPECT_EQ(Joined(written), Joined(FixtureLines("write/roundtrip.expected.s")));

    request.argv = {QOROPTIM_PROGRAM, "--level", "2", "roundtrip.s", "-o", "out2.s"};
    run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // The program sends its diagnostics to the error stream, and they must match the same file the
    // bench compares with at level 2.
    EXPECT_EQ(run.errors, ReadFileBytes(FixturePath("write/roundtrip-level2.expected.diag")));

    // An output that cannot be written fails the run.
    request.argv = {QOROPTIM_PROGRAM, "roundtrip.s", "-o", "missing/out.s"};
    run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("qoroptim: cannot write missing/out.s"), std::string::npos) << run.errors;
}

} // namespace
} // namespace qor::test

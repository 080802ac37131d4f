// The stand-in C tools as the build's compile step runs them: argument files in the project
// folder, the preprocessed file and the compiler text written there, and that text assembled
// by kyvasm as compiler output without a message.
#include "platform/Process.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor::test {
namespace {

const std::string Bin = QOR_TEST_BIN_DIR;
const std::string HelloFixture = std::string(QOR_FIXTURES_DIR) + "/c-hello";

// A project folder holding the fixture's sources.
std::string HelloProject() {
    const std::string folder = ScratchFolder();
    // The system header is left out on purpose of this copy: <stdio.h> stays in the fixture's
    // include folder and is reached only through -I.
    for (const char* name : {"hello.c", "hello.h"})
        std::filesystem::copy_file(HelloFixture + "/" + name, folder + name);
    return folder;
}

struct ToolRun {
    ToolRunResult result;
    std::vector<std::string> lines;
};

// The first element of argv is the full path of the program. The tool runs with folder as its
// working folder, so the bare file names in the arguments and argument files are found there.
ToolRun RunIn(const std::string& folder, std::vector<std::string> argv) {
    ScriptedPrompt prompt;
    ToolRun run;
    ToolCommand command;
    command.argv = std::move(argv);
    command.folder = folder;
    run.result = RunToolProcess(command, run.lines, prompt);
    // This has to be EXPECT: GoogleTest's ASSERT macros return without a value, which does not
    // compile in a function that returns a ToolRun.
    EXPECT_TRUE(prompt.Messages().empty());
    return run;
}

// The two argument files as the compile step writes them for hello.c.
void WriteArgumentFiles(const std::string& folder) {
    WriteFileBytes(folder + "_PreProc_",
                   "-D_RODEVEVIZA_ -e -DLEVEL=2 \"-I" + HelloFixture + "/include\" \"hello.c\" \"hello.i\"\r\n");
    // The -l option gives the name used in messages. The compiler reads hello.i, yet its errors
    // are reported against hello.c.
    WriteFileBytes(folder + "_Compile_", "-e \"-lhello.c\" \"hello.i\" \"hello.s\"\r\n");
}

ToolRun Preprocess(const std::string& folder) {
    // The part after "@-" is the name of the argument file, looked up in the working folder.
    return RunIn(folder, {Bin + "/icppw", "-D_KYV", "@-_PreProc_"});
}
ToolRun Compile(const std::string& folder) {
    return RunIn(folder, {Bin + "/iccomkyv", "-g", "@-_Compile_"});
}

TEST(StandinTools, HelloCompilesToTextThatKyvasmAssemblesClean) {
    const std::string folder = HelloProject();
    WriteArgumentFiles(folder);

    const ToolRun preprocessed = Preprocess(folder);
    EXPECT_TRUE(preprocessed.result.Succeeded());
    EXPECT_TRUE(preprocessed.lines.empty());
    const std::string expanded = ReadFileBytes(folder + "hello.i");
    EXPECT_NE(expanded.find("int add(int a, int b);"), std::string::npos);       // "hello.h"
    EXPECT_NE(expanded.find("void puts(const char* text);"), std::string::npos); // <stdio.h> from -I
    // Both include lines must have been replaced by the text of their headers, leaving none for
    // the compiler.
    EXPECT_EQ(expanded.find("#include"), std::string::npos);

    const ToolRun compiled = Compile(folder);
    EXPECT_TRUE(compiled.result.Succeeded());
    EXPECT_TRUE(compiled.lines.empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "hello.so"));
    const std::string text = ReadFileBytes(folder + "hello.s");
    // Each piece is searched for on its own, so the order inside a piece is fixed but the order of
    // the pieces is not.
    for (const char* expected :
         {"\tPUBLIC\t_twice\n", "\tPUBLIC\t_main\n", "\tEXTRN\t_add\n", "\tEXTRN\t_puts\n",
          "\t.dbfunc e twice _twice fI\n_twice\n", "\t.dbfunc e main _main fV\n_main\n",
          "\t.dbline\t8\n; i = add(v, v);\n\tLXS\tR2,BP+2\n\tXPUSH\tR2\n\tLXS\tR2,BP+2\n\tXPUSH\tR2\n\tXCALL\t_add\n"
          "\tSTXS\tR1,BP-1\n",
          "; i -> BP-1\n", "\tXPUSHI\t21\n\tXCALL\t_twice\n", "\tLI\tR2,L1\n\tXPUSH\tR2\n\tXCALL\t_puts\n",
          "\tXRET\n\t.dbend\n", "L1\tDB\t104,101,108,108,111,0\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;

    for (const char* chip : {"QORA420", "QORC242"}) {
        SCOPED_TRACE(chip);
        const ToolRun assembled =
            RunIn(folder, {KYVASM_PROGRAM, "-t", chip, "--compiler-output", "--debug", "-o", folder, "hello.s"});
        EXPECT_TRUE(assembled.result.Succeeded());
        ASSERT_FALSE(assembled.lines.empty());
        EXPECT_EQ(assembled.lines.back(), "0 error(s) 0 warning(s)");
        // Messages start with "!", as in "!E" and "!W". Taking substr(0, 1) also works for an
        // empty line, where it gives an empty string.
        for (const std::string& line : assembled.lines)
            EXPECT_NE(line.substr(0, 1), "!") << line;
        EXPECT_TRUE(std::filesystem::exists(folder + "hello.o"));
    }
}

// What the debugger reads of the data: a record per parameter and local at its frame offset,
// the frame reserved, globals, an array and a structure in the data area with their records,
// and elements and members reached at their words.
TEST(StandinTools, DataGetsTheRecordsAndPlacesTheDebuggerReads) {
    const std::string folder = ScratchFolder();
    // The preprocessed text is written directly, so Preprocess is not needed. Sizes count words:
    // an int takes one, a long two and a struct point two.
    WriteFileBytes(folder + "data.i", "struct point {\n int x;\n int y;\n};\n"
                                      "int count;\nstatic long table[3];\nstruct point spots[2];\n"
                                      "extern int outside;\n"
                                      "int f(int a, long b, int c)\n{\n int r;\n struct point p;\n"
                                      " table[2] = c;\n p.y = spots[1].x;\n r = count;\n outside = r;\n"
                                      " return p.y;\n}\n");
    WriteFileBytes(folder + "_Compile_", "-e \"-ldata.c\" \"data.i\" \"data.s\"\r\n");
    const ToolRun compiled = Compile(folder);
    ASSERT_TRUE(compiled.result.Succeeded()) << ::testing::PrintToString(compiled.lines);
    const std::string text = ReadFileBytes(folder + "data.s");
    // Parameters start at BP+2, so a is at 2, b at 3 and c at 5 because the long b takes two
    // words. Locals go downwards: r at -1 and p at -3, three words in all, hence SXSP 3. For
    // table[2] the offset is 2 * 2 = 4, for spots[1].x it is 1 * 2 + 0 = 2, and p.y lies at -3 + 1
    // = -2. A[6:3] means six words in three elements.
    for (const char* expected :
         {"\t.dbstruct 0 2 point\n\t.dbfield 0 x I\n\t.dbfield 1 y I\n\t.dbend\n",
          "\t.dbline\t-1\n\t.dbsym l a 2 I\n\t.dbsym l b 3 L\n\t.dbsym l c 5 I\n\tSXSP\t3\n",
          "; r -> BP-1\n\t.dbsym l r -1 I\n", "; p -> BP-3\n\t.dbsym l p -3 S[point]\n",
          "\tLXS\tR1,BP+5\n\tLI\tR3,_table+4\n\tSTX\tR1,DP0+R3\n",
          "\tLI\tR3,_spots+2\n\tLX\tR1,DP0+R3\n\tSTXS\tR1,BP-2\n",
          "\tLI\tR3,_count\n\tLX\tR1,DP0+R3\n\tSTXS\tR1,BP-1\n", "\tLXS\tR1,BP-2\n\t.dbline", "\tPUBLIC\t_count\n",
          "\tPUBLIC\t_spots\n", "\tEXTRN\t_outside\n",
          "\t.area\tbss(RAM,REL,CON)\n_count\tDS\t1\n\t.dbsym e count _count I\n_table\tDS\t6\n"
          "\t.dbsym s table _table A[6:3]L\n_spots\tDS\t4\n\t.dbsym e spots _spots A[4:2]S[point]\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
    // The static array still gets its space and its debug record, marked s where the public names
    // have e.
    EXPECT_EQ(text.find("PUBLIC\t_table"), std::string::npos); // static
    EXPECT_EQ(text.find("_outside\tDS"), std::string::npos);   // defined elsewhere

    const ToolRun assembled =
        RunIn(folder, {KYVASM_PROGRAM, "-t", "QORB630", "--compiler-output", "--debug", "-o", folder, "data.s"});
    EXPECT_TRUE(assembled.result.Succeeded());
    ASSERT_FALSE(assembled.lines.empty());
    EXPECT_EQ(assembled.lines.back(), "0 error(s) 0 warning(s)") << ::testing::PrintToString(assembled.lines);
}

// What the stand-in cannot compile it says, instead of leaving code out unseen.
TEST(StandinTools, DeclarationsOutsideTheSubsetAreErrors) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"int g = 3;\n", "!E data.c(1): declaration the stand-in does not compile (initialised or of an unknown type)"},
        {"struct nowhere n;\n",
         "!E data.c(1): declaration the stand-in does not compile (initialised or of an unknown type)"},
        {"int f(void)\n{\n int a[x];\n}\n", "!E data.c(3): declaration the stand-in does not compile"},
        {"struct s {\n int a = 1;\n};\n", "!E data.c(3): member declaration expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A new folder for each case ensures that a data.s found below was not left by the case
        // before.
        const std::string folder = ScratchFolder();
        WriteFileBytes(folder + "data.i", c.source);
        WriteFileBytes(folder + "_Compile_", "-e \"-ldata.c\" \"data.i\" \"data.s\"\r\n");
        const ToolRun compiled = Compile(folder);
        EXPECT_FALSE(compiled.result.Succeeded());
        // The whole list is compared, so one bad declaration must give one message and no further
        // ones that follow from it.
        EXPECT_EQ(compiled.lines, std::vector<std::string>{c.error});
        EXPECT_FALSE(std::filesystem::exists(folder + "data.s"));
    }
}

TEST(StandinTools, CompilerCopiesAGivenTextInstead) {
    const std::string folder = HelloProject();
    WriteArgumentFiles(folder);
    // The file is found by the stem of the source, hello, followed by ".standin.s". Its text has
    // only _given, so nothing of hello.c may show up in the result.
    WriteFileBytes(folder + "hello.standin.s", "\t.area\ttext\n_given\n\tRET\n");
    ASSERT_TRUE(Preprocess(folder).result.Succeeded());
    ASSERT_TRUE(Compile(folder).result.Succeeded());
    EXPECT_EQ(ReadFileBytes(folder + "hello.s"), "\t.area\ttext\n_given\n\tRET\n");
}

TEST(StandinTools, MarkersAreMeantForOneTool) {
    const std::string folder = HelloProject();
    WriteArgumentFiles(folder);
    WriteFileBytes(folder + "hello.c", ReadFileBytes(folder + "hello.c") +
                                           "//!standin icppw warning 3 from the preprocessor\n"
                                           "//!standin error 2 from the compiler\n");
    const ToolRun preprocessed = Preprocess(folder);
    EXPECT_EQ(preprocessed.lines, std::vector<std::string>{"!W hello.c(3): from the preprocessor"});
    // A warning alone does not fail the tool, while the error below gives exit status 1 and leaves
    // no .s file.
    EXPECT_TRUE(preprocessed.result.Succeeded());
    const ToolRun compiled = Compile(folder);
    EXPECT_EQ(compiled.lines, std::vector<std::string>{"!E hello.c(2): from the compiler"});
    EXPECT_EQ(compiled.result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "hello.s"));
}

TEST(StandinTools, ReportsWhatTheyCannotFind) {
    const std::string folder = HelloProject();
    WriteFileBytes(folder + "_PreProc_",
                   "-D_RODEVEVIZA_ -e \"hello.c\" \"hello.i\"\r\n"); // no -I: <stdio.h> is missing
    const ToolRun preprocessed = Preprocess(folder);
    // Only <stdio.h> is reported: hello.h lies beside the source and is found without any -I
    // option.
    EXPECT_EQ(preprocessed.lines, std::vector<std::string>{"!E hello.c(3): cannot open include file \"stdio.h\""});
    EXPECT_EQ(preprocessed.result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "hello.i"));

    WriteFileBytes(folder + "_Compile_", "-e \"-lhello.c\" \"hello.i\" \"hello.s\"\r\n");
    const ToolRun compiled = Compile(folder);
    // Here the message names hello.i and not the -l name, because it is the input file itself that
    // is missing.
    EXPECT_EQ(compiled.lines, std::vector<std::string>{"!E hello.i(1): cannot open preprocessed file"});
    EXPECT_EQ(compiled.result.exitStatus, 1);
}

TEST(StandinTools, NoOutputMarkerLeavesNoFiles) {
    const std::string folder = HelloProject();
    WriteArgumentFiles(folder);
    WriteFileBytes(folder + "hello.c", ReadFileBytes(folder + "hello.c") + "//!standin no-output\n");
    ASSERT_TRUE(Preprocess(folder).result.Succeeded());
    const ToolRun compiled = Compile(folder);
    // The tool reports success although it wrote nothing, so a caller cannot take exit status 0 as
    // proof that the output exists.
    EXPECT_TRUE(compiled.result.Succeeded());
    EXPECT_FALSE(std::filesystem::exists(folder + "hello.s"));
    EXPECT_FALSE(std::filesystem::exists(folder + "hello.so"));
}

TEST(StandinTools, LogRecordsEveryCall) {
    const std::string folder = HelloProject();
    WriteArgumentFiles(folder);
    const std::string log = folder + "standin.log";
    // Child processes inherit the environment, so setting the variable in the test process reaches
    // both tools. It is removed after the two runs so that later tests in this process do not log.
    ASSERT_EQ(::setenv("QOR_STANDIN_LOG", log.c_str(), 1), 0);
    ASSERT_TRUE(Preprocess(folder).result.Succeeded());
    ASSERT_TRUE(Compile(folder).result.Succeeded());
    ::unsetenv("QOR_STANDIN_LOG");
    // The tools report their working folder without the trailing slash that ScratchFolder puts at
    // the end.
    std::string cwd = folder.substr(0, folder.size() - 1);
    // Both calls end up in one file in the order they were made, so the second tool adds to the
    // log and does not replace it. The text of an argument file is logged with its own CR LF,
    // which also ends the entry.
    EXPECT_EQ(ReadFileBytes(log), "call icppw\nargv: [" + Bin + "/icppw] [-D_KYV] [@-_PreProc_]\nfolder: " + cwd +
                                      "\nargument file _PreProc_: -D_RODEVEVIZA_ -e -DLEVEL=2 \"-I" + HelloFixture +
                                      "/include\" \"hello.c\" \"hello.i\"\r\n"
                                      "call iccomkyv\nargv: [" +
                                      Bin + "/iccomkyv] [-g] [@-_Compile_]\nfolder: " + cwd +
                                      "\nargument file _Compile_: -e \"-lhello.c\" \"hello.i\" \"hello.s\"\r\n");
}

} // namespace
} // namespace qor::test

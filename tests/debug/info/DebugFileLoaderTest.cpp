// Loading a map and a debug file into the debug information and the line database: the records
// the loader makes up, the structural warnings of one load in one box, where it stops, and the
// loaded flag that spares the start of debugging a second read.
#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/info/DebugInfoDump.h"
#include "debug/info/DebugInfoViewsIf.h"
#include "debug/info/ListingTableReaderIf.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor {
namespace {

// The test's scratch folder, ending with '/'.
std::string FolderOfTest() {
    // The tests build paths by plain joining, as in folder + "build/x.dbg", so the closing slash
    // has to be there.
    std::string folder = test::ScratchFolder();
    return folder.ends_with('/') ? folder : folder + "/";
}

// The search goes on one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Takes the place of the user interface and keeps what the loader tells it: how often the info
// page was reset and the symbols parsed again, and the last list of functions with the chosen one.
class RecordingPane : public DebugInfoViewsIf {
public:
    void ResetInfoPage() override { ++infoResets; }
    void ReparseSymbolList() override { ++reparses; }
    void FillFunctionSelector(const std::vector<std::string>& names, std::string_view chosen) override {
        selector = names;
        // The view is copied because it need not outlive the call.
        selected = std::string(chosen);
    }

    int infoResets = 0;
    int reparses = 0;
    std::vector<std::string> selector;
    std::string selected;
};

// Stands for the reader of the listing tables that follow a KYVLIST record. It keeps the arguments
// of the last call, and the accept flag chooses whether it takes the tables or refuses them.
class RecordingTableReader : public ListingTableReaderIf {
public:
    bool ReadLineTables(const std::vector<std::string_view>& lines, size_t first, uint32_t count, uint32_t lastAddress,
                        uint32_t lastLine, LineDatabase& database) override {
        ++calls;
        // The lines are views into text owned by the caller, so the first one is copied to be
        // checked after the load.
        firstLine = first < lines.size() ? std::string(lines[first]) : "";
        numbers = {count, lastAddress, lastLine};
        // One entry is written so that a test can see that the reader was handed the same line
        // database the loader fills.
        database.SetListingLine(static_cast<int32_t>(lastAddress), static_cast<int32_t>(lastLine));
        return accept;
    }

    bool accept = true;
    int calls = 0;
    std::string firstLine;
    std::vector<uint32_t> numbers;
};

// Each test gets a project folder with one source and a map, writes its own debug file and loads
// it. The results are then read from the line database, the dump of the debug information, the
// recorded boxes, the debug output and the pane.
class DebugFileLoader : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FolderOfTest();
        std::filesystem::create_directories(folder + "build");
        std::filesystem::create_directories(folder + "src");
        test::WriteFileBytes(folder + "src/main.c", "int main(void) { return 0; }\n");
        // The loader opens the map beside the image before the debug file and fails without it, so
        // even a test that is only about records needs one.
        std::filesystem::copy_file(test::FixturePath("app/build/app.mp"), folder + "build/x.mp");
        build.SetViews(&pane);
        build.SetDebugOutput([this](const std::string& line) { output.push_back(line); });
    }

    void WriteDebugFile(const std::string& text) { test::WriteFileBytes(folder + "build/x.dbg", text); }
    // No x.hex is ever written: the loader only takes the names of the map and the debug file,
    // x.mp and x.dbg, from it. The second value is the project folder, against which source names
    // are resolved.
    bool Load() { return build.LoadDebugFile({folder + "build/x.hex", folder}); }
    // The one box of the last load, or empty.
    std::string Box() const { return prompt.Messages().empty() ? "" : prompt.Messages().back().text; }
    std::string Dump() const { return DumpDebugInfo(build.Info()); }

    std::string folder;
    ScriptedPrompt prompt;
    LineDatabase lines;
    // Must be declared after the prompt and the line database, since it is built from them.
    CBuild build{prompt, lines};
    RecordingPane pane;
    std::vector<std::string> output;
};

// The debug file names the preprocessed main.i, but the loader stores the source main.c. Naming it
// twice, the second time inside the function, must give neither a second file nor a second scope.
TEST_F(DebugFileLoader, FileRecordsNameTheirSourceOnce) {
    WriteDebugFile("RODEVEVIZA DEBUG FORMAT\n"
                   "FILE src|main.i\n"
                   "FUNC main 0400 fI\n"
                   "LINE 3 0400\n"
                   "FILE src|main.i\n"
                   "LINE 4 0402\n"
                   "FUNCEND 0403\n"
                   "FILE crt.s\n"
                   "LINE 9 0410\n");
    ASSERT_TRUE(Load());
    const std::string main = folder + "src/main.c";
    ASSERT_EQ(lines.Files().size(), 1u);
    EXPECT_EQ(lines.Files()[0]->Name(), main);
    EXPECT_EQ(lines.EntryAt(0x402)->file, lines.Files()[0].get());
    EXPECT_EQ(lines.EntryAt(0x402)->sourceLine, 4);
    // crt.s has no folder: skipped, and its LINE goes to the file before it.
    EXPECT_EQ(lines.EntryAt(0x410)->file, lines.Files()[0].get());

    // A second FILEPATH inside the function would have opened a scope for an included file.
    ASSERT_EQ(build.Info().Files().size(), 1u);
    EXPECT_EQ(build.Info().Files()[0]->name, main);
    EXPECT_EQ(build.Info().Files()[0]->scopes.size(), 1u);
    ASSERT_EQ(build.Info().Functions().size(), 1u);
    EXPECT_EQ(build.Info().Functions()[0]->end, 0x403u);
    EXPECT_TRUE(prompt.Messages().empty()) << Box();
    EXPECT_TRUE(output.empty());
    EXPECT_TRUE(build.DebugInfoLoaded());
}

// The name lib|util.s has to come out in the spelling found on disk, Lib/Util.s. The second name
// shows that a question mark stands for a blank, that .. may leave the project folder, and that a
// source which does not exist still gets a name.
TEST_F(DebugFileLoader, FileNamesResolveAgainstTheFolderIgnoringCase) {
    std::filesystem::create_directories(folder + "Lib");
    test::WriteFileBytes(folder + "Lib/Util.s", "");
    WriteDebugFile("FILE lib|util.s\nLINE 1 0400\nFILE ..|other?dir|a.s\nLINE 1 0401\n");
    ASSERT_TRUE(Load());
    ASSERT_EQ(lines.Files().size(), 2u);
    EXPECT_EQ(lines.Files()[0]->Name(), folder + "Lib/Util.s");
    // The folder ends with a slash, so the first parent_path only removes that slash and the
    // second one climbs a level.
    EXPECT_EQ(lines.Files()[1]->Name(),
              std::filesystem::path(folder).parent_path().parent_path().string() + "/other dir/a.s");
}

// A FUNC whose name ends with a colon, in a .wyx file, opens a Wyx program, stored without the
// colon. Its addresses belong to another memory, so its lines must not take entries at 0x200 and
// 0x201 from the ordinary code.
TEST_F(DebugFileLoader, WyxProgramsStayOutOfTheLineDatabase) {
    WriteDebugFile("FILE src|algo.wyx\n"
                   "FUNC ALGO: 0200 fv\n"
                   "DEFLOCAL Gain 5 kI\n"
                   "LINE 3 0200\n"
                   "LINE 4 0201\n"
                   "FUNCEND 0210\n"
                   "FILE src|main.i\n"
                   "LINE 7 0400\n");
    ASSERT_TRUE(Load());
    ASSERT_EQ(build.Info().WyxPrograms().size(), 1u);
    const auto& algo = *build.Info().WyxPrograms()[0];
    EXPECT_STREQ(algo.name, "ALGO");
    EXPECT_EQ(algo.base, 0x200u);
    EXPECT_EQ(algo.end, 0x210u);
    ASSERT_EQ(algo.locals.size(), 1u);
    EXPECT_TRUE(build.WyxProgramPresent());
    // These entries can be read at all only because the line at 0400 stretched the table past
    // them; otherwise EntryAt would give a null pointer.
    EXPECT_EQ(lines.EntryAt(0x200)->file, nullptr);
    EXPECT_EQ(lines.EntryAt(0x201)->file, nullptr);
    EXPECT_NE(lines.EntryAt(0x400)->file, nullptr);
    EXPECT_NE(build.Info().FindAddressNode(0x201, false), nullptr); // the database has them
    EXPECT_TRUE(prompt.Messages().empty()) << Box();                // the FUNCEND ends the Wyx program quietly
}

// Everything after the KYV record is left unread, so neither the global nor the LINE at 0400
// arrives and the line count stays 0. The load still counts as complete.
TEST_F(DebugFileLoader, KyvEndsTheRecords) {
    WriteDebugFile("FILE src|main.i\nDEFGLOBAL before 0100 I\nKYV 0\nDEFGLOBAL after 0102 I\nLINE 1 0400\n");
    ASSERT_TRUE(Load());
    EXPECT_NE(Dump().find("global before"), std::string::npos);
    EXPECT_EQ(Dump().find("global after"), std::string::npos);
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_TRUE(build.DebugInfoLoaded());
}

TEST_F(DebugFileLoader, TwoBlockEndsWarnOnceAndConfuseTheGrammarOnce) {
    WriteDebugFile("FILE src|main.i\n"
                   "FUNC main 0400 fI\n"
                   "BLOCK 0400\n"
                   "BLOCKEND 0402\n"
                   "BLOCKEND 0402\n"
                   "FUNCEND 0403\n");
    ASSERT_TRUE(Load());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    const std::string dbg = folder + "build/x.dbg";
    EXPECT_EQ(Box(), dbg + "(5): WARNING: Block end without matching block in debug file\n" + dbg +
                         "(6): Warning: Missing BLOCKEND in debug file");
    EXPECT_EQ(prompt.Messages()[0].caption, "Qorlan");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::Ok);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0], dbg + "(5): Unexpected Token 8 in State 4: BLOCKEND 0402");
    // The function was dropped with the unexpected token, so its FUNCEND is one too.
    EXPECT_EQ(output[1], dbg + "(6): Unexpected Token 4 in State 0: FUNCEND 0403");
}

// Each misplaced record gives one warning, in file order. The second FUNC reports that f was never
// ended and then takes its place, so the last FUNCEND closes g without a warning.
TEST_F(DebugFileLoader, StructuralWarnings) {
    WriteDebugFile("DIR x\n"
                   "FILE src|main.i\n"
                   "BLOCK 0400\n"
                   "BLOCKEND 0400\n"
                   "FUNCEND 0400\n"
                   "FUNC f 0400 fI\n"
                   "FUNC g 0410 fI\n"
                   "FUNCEND 0420\n");
    ASSERT_TRUE(Load());
    const std::string dbg = folder + "build/x.dbg";
    EXPECT_EQ(Box(), dbg + "(1): DIR Parameter in DBG unexpected!\n" + dbg +
                         "(3): WARNING: Block outside Func in debug file\n" + dbg +
                         "(4): WARNING: Block end outside func in debug file\n" + dbg +
                         "(5): WARNING: FUNCEND without FUNC in debug file\n" + dbg +
                         "(7): WARNING: Missing FUNCEND for f in debug file");
}

// A bad record is reported and skipped, and reading goes on: the global "also" comes after three
// bad records and still arrives. The last line, AB, gets no warning although it is no record,
// because KYVLIST has already ended them.
TEST_F(DebugFileLoader, MalformedFileKeepsWhatCameBeforeAndShowsOneBox) {
    WriteDebugFile("RODEVEVIZA DEBUG FORMAT\n"
                   "VERSION 1.2\n"
                   "FILE src|main.i\n"
                   "DEFGLOBAL kept 0100 I\n"
                   "LINE 5 0400\n"
                   "LINE 12\n"
                   "BOGUS 1 2\n"
                   "FUNCEND zz\n"
                   "DEFGLOBAL also 0102 I\n"
                   "KYVLIST FFFFFF 41A 20\n"
                   "AB\n");
    ASSERT_TRUE(Load());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    const std::string dbg = folder + "build/x.dbg";
    EXPECT_EQ(Box(), dbg + "(6): WARNING: Incomplete record in debug file: LINE 12\n" + dbg +
                         "(7): WARNING: Unknown record in debug file: BOGUS 1 2\n" + dbg +
                         "(8): WARNING: Incomplete record in debug file: FUNCEND zz\n" + dbg +
                         "(10): WARNING: Incompatible Debug Information, Please rebuild!");
    EXPECT_NE(Dump().find("global kept"), std::string::npos);
    EXPECT_NE(Dump().find("global also"), std::string::npos);
    EXPECT_EQ(lines.EntryAt(0x400)->sourceLine, 5);
    EXPECT_EQ(lines.Count(), 0x401);
}

// The box lists 30 warnings at most and counts the others, so 100 bad records give 30 lines and
// "(70 more warnings)". Without a limit a badly damaged file would fill the screen.
TEST_F(DebugFileLoader, ManyWarningsAreCountedNotListed) {
    std::string text = "FILE src|main.i\n";
    for (int i = 0; i < 100; ++i)
        text += "FUNCEND 0400\n";
    WriteDebugFile(text);
    ASSERT_TRUE(Load());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(Count(Box(), "FUNCEND without FUNC"), 30u);
    EXPECT_TRUE(Box().ends_with("\n(70 more warnings)")) << Box();
}

// KYVLIST gives a decimal count, then the last address and last line in hexadecimal, so "2 401 B"
// reaches the reader as 2, 0x401 and 0xB. Reading of the tables starts at the line after the
// record, and what follows them is not taken as records.
TEST_F(DebugFileLoader, TablesGoToTheRegisteredReader) {
    RecordingTableReader reader;
    build.SetListingTableReader(&reader);
    WriteDebugFile("FILE src|main.i\nLINE 5 0400\nKYVLIST 2 401 B\nhABQ\n\nDEFGLOBAL after 0102 I\n");
    ASSERT_TRUE(Load());
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(reader.firstLine, "hABQ");
    EXPECT_EQ(reader.numbers, (std::vector<uint32_t>{2, 0x401, 0xB}));
    EXPECT_EQ(lines.EntryAt(0x401)->listingLine, 0xB);
    EXPECT_EQ(Dump().find("global after"), std::string::npos);
    EXPECT_TRUE(prompt.Messages().empty()) << Box();

    // Without this the next Load would find the information already loaded and never call the
    // reader.
    build.ClearDebugInfoLoaded();
    // A reader that refuses its tables only causes a warning; the load itself still succeeds.
    reader.accept = false;
    ASSERT_TRUE(Load());
    EXPECT_EQ(Box(), folder + "build/x.dbg(3): WARNING: Incompatible Debug Information, Please rebuild!");

    // Without its fourth word the record just ends the records.
    build.ClearDebugInfoLoaded();
    WriteDebugFile("KYVLIST 2 401\nhABQ\n");
    ASSERT_TRUE(Load());
    // One call from the first load and one from the refused load; the short record made no third.
    EXPECT_EQ(reader.calls, 2);
}

// A local whose name starts with a percent sign names a register, so the loader records %r as a
// global at 31, which is 0x1F, while the plain local keeps its offset of -2.
TEST_F(DebugFileLoader, MadeUpRecordsForMapValuesAndRegisterVariables) {
    WriteDebugFile("FILE src|main.i\n"
                   "FUNC main 0400 fI\n"
                   "DEFLOCAL %r 0x1F I\n"
                   "DEFLOCAL value -2 I\n"
                   "FUNCEND 0403\n"
                   "FUNC __start 0410 fV\n"
                   "LINE 21 0410\n"
                   "FUNCEND 0411\n");
    ASSERT_TRUE(Load());
    // None of these three addresses stands in the debug file written above. After a load that
    // cannot open the map, xcall is -1, as MissingFilesFail checks.
    EXPECT_EQ(build.CallStack().xcall, 0x412);
    EXPECT_EQ(build.CallStack().xret, 0x413);
    EXPECT_EQ(build.CallStack().ptrFunc, 0x414);
    const std::string dump = Dump();
    // The debug file has no such global either; the loader makes up this record itself.
    EXPECT_NE(dump.find("global XDATAPAGE 9 type kS"), std::string::npos) << dump;
    EXPECT_NE(dump.find("global %r 31 type S"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  local value -2 type S"), std::string::npos) << dump;

    ASSERT_EQ(build.FunctionList().size(), 2u);
    EXPECT_EQ(build.FunctionList()[0].name, "__start");
    EXPECT_EQ(build.FunctionList()[0].firstLine, 20);
    EXPECT_EQ(build.FunctionList()[0].fileName, folder + "src/main.c");
    // The selector leaves __start out although the function list has it, and main is the function
    // chosen at first.
    EXPECT_EQ(pane.selector, std::vector<std::string>{"main"});
    EXPECT_EQ(pane.selected, "main");
    EXPECT_EQ(pane.reparses, 1);
    EXPECT_EQ(prompt.StatusTexts(), (std::vector<std::string>{"Loading browse info...", "Ready"}));
}

// The loaded flag alone decides: a changed debug file on disk is not noticed until the flag is
// cleared. A skipped load still returns true.
TEST_F(DebugFileLoader, SecondLoadIsSkippedWhileLoaded) {
    WriteDebugFile("FILE src|main.i\nDEFGLOBAL first 0100 I\nLINE 1 0400\n");
    ASSERT_TRUE(Load());
    WriteDebugFile("FILE src|main.i\nDEFGLOBAL second 0100 I\n");
    ASSERT_TRUE(Load()); // the start of debugging right after a build
    EXPECT_NE(Dump().find("global first"), std::string::npos);
    EXPECT_EQ(Dump().find("global second"), std::string::npos);
    EXPECT_EQ(lines.Count(), 0x401);
    // A second pass over the same database would have added the made-up global again.
    EXPECT_EQ(Count(Dump(), "global XDATAPAGE"), 1u);
    EXPECT_EQ(pane.reparses, 2); // the function selector is refreshed all the same

    build.ClearDebugInfoLoaded(); // a build or a project load
    ASSERT_TRUE(Load());
    EXPECT_EQ(Dump().find("global first"), std::string::npos);
    EXPECT_NE(Dump().find("global second"), std::string::npos);
    // The new debug file has no LINE record, so a count of 0 shows that the old entries were
    // cleared before reading.
    EXPECT_EQ(lines.Count(), 0);
}

// A failed load must not leave the information of the load before it in place, where it would pass
// for that of the current program.
TEST_F(DebugFileLoader, MissingFilesFail) {
    WriteDebugFile("FILE src|main.i\nDEFGLOBAL first 0100 I\n");
    ASSERT_TRUE(Load());
    // With the flag still set, Load would return true without noticing that the file is gone.
    build.ClearDebugInfoLoaded();
    std::filesystem::remove(folder + "build/x.dbg");
    EXPECT_FALSE(Load());
    EXPECT_EQ(build.LastError(), "Cannot read debug file " + folder + "build/x.dbg");
    EXPECT_TRUE(build.Info().Globals().empty());
    // The flag stays clear after a failure, so the next attempt reads the files again.
    EXPECT_FALSE(build.DebugInfoLoaded());
    EXPECT_GE(pane.infoResets, 1);

    std::filesystem::remove(folder + "build/x.mp");
    EXPECT_FALSE(Load());
    // Both files are missing now and the error names the map, which shows that it is opened first.
    EXPECT_EQ(build.LastError(), "Cannot open map file " + folder + "build/x.mp");
    EXPECT_EQ(build.CallStack().xcall, -1);
}

// Runs the dump program on a whole project and compares its output byte by byte with the stored
// text, so a change to the dump format needs a new expected file too.
TEST(DebugFileLoaderDump, AppProjectMatchesGolden) {
    test::ProgramRequest request;
    request.argv = {QORDBG_DUMP_PROGRAM, test::FixturePath("app/app.dcp")};
    const test::ProgramResult run = test::RunProgram(request);
    // The error text is printed with a wrong exit status, since the output comparison alone would
    // not tell why the program failed.
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, test::ReadFileBytes(test::FixturePath("app/app.expected.dump")));
}

// Status 1 means that the project was read but its debug information could not be loaded; status 2
// means that there was no usable project, or no argument at all.
TEST(DebugFileLoaderDump, FailuresLeaveNoOutput) {
    const std::string folder = FolderOfTest();
    test::WriteFileBytes(folder + "p.dcp",
                         "[CURRENTCONFIG]\r\n<default>\r\n[CONFIG]\r\n<default>\r\n[TARGETDIR]\r\nout\\\r\n"
                         "[HEX]\r\np.hex\r\n[CONFIGEND]\r\n[END]\r\n");
    test::WriteFileBytes(folder + "bad.dcp", "[NAME]\r\nx\r\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{folder + "p.dcp"}, 1},   // no map beside the image
        {{folder + "bad.dcp"}, 2}, // no current configuration
        {{folder + "missing.dcp"}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        test::ProgramRequest request;
        request.argv = {QORDBG_DUMP_PROGRAM};
        request.argv.insert(request.argv.end(), c.arguments.begin(), c.arguments.end());
        const test::ProgramResult run = test::RunProgram(request);
        EXPECT_EQ(run.exitStatus, c.status) << run.errors;
        // Output must stay empty on failure, so that a caller who saves it never keeps half a
        // dump, and the reason must go to the error stream.
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors, "");
    }
}

} // namespace
} // namespace qor

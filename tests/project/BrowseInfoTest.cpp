// The browse-information file of a stand-alone assembler program: a fixture read and written
// back byte for byte, and what loading it restores in the symbol directory, the debugger, the
// watch lists and the panes.
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/BrowseInfoFakes.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, and a `from` that does not occur leaves the text as it
// was, so a test would then run on the unchanged fixture.
std::string ReplacedEverywhere(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every test starts with new recorders, an empty directory and its own state. `services` is built
// from the recorders and must stay declared after them. `panes` is passed twice because it fills
// two of the service roles.
class BrowseInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::ScratchFolder();
        state.projectFolder = folder;
        state.baseName = "prog";
        // The fixture names its files below "@DIR@/", which becomes the scratch folder. The folder
        // text brings its own trailing slash, so the slash of the placeholder is replaced along
        // with it.
        fixture = ReplacedEverywhere(test::ReadFileBytes(test::FixturePath("browse/prog.dap")), "@DIR@/", folder);
        ASSERT_FALSE(fixture.empty());
    }
    // Writes the text as prog.dap and loads it.
    bool Load(const std::string& text) {
        // A second call in a test overwrites the file but keeps the state, directory and
        // recorders, so counts and messages add up across loads.
        test::WriteFileBytes(folder + "prog.dap", text);
        return LoadBrowseInfo(folder + "prog.dap", state, directory, services);
    }

    std::string folder;
    std::string fixture;
    ScriptedPrompt prompt;
    test::RecordingBrowseDebugger debugger;
    test::RecordingWatchLists watches;
    test::RecordingBrowsePanes panes;
    BrowseInfoServices services{prompt, panes, debugger, watches, panes};
    AssemblerProgramState state;
    ProgramSymbolDirectory directory;
};

// The views point into `text`, which must outlive them. The text must end in "\r\n", because the
// next line is taken to start two characters after the break found: "a\r\nb\r\n" gives "a" and
// "b", with no empty line at the end.
std::vector<std::string_view> LinesOf(const std::string& text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Only the record is tested here, without directory or services; the next test takes the long way
// through both.
TEST_F(BrowseInfoTest, RecordReadsAndWritesBackByteIdentical) {
    const BrowseInfo info = ParseBrowseInfo(LinesOf(fixture));
    EXPECT_TRUE(info.complete);
    ASSERT_EQ(info.modules.size(), 3u);
    EXPECT_EQ(info.modules[0].symbols[1].flags, 0x80000000u);
    EXPECT_EQ(FormatBrowseInfo(info), fixture);
}

TEST_F(BrowseInfoTest, LoadThenSaveGivesTheFileBack) {
    // Saving writes what the load put into the state, the directory and the services, so a
    // byte-identical file shows that none of them lost anything the file holds.
    ASSERT_TRUE(Load(fixture));
    ASSERT_TRUE(SaveBrowseInfo(folder + "saved.dap", state, directory, services));
    EXPECT_EQ(test::ReadFileBytes(folder + "saved.dap"), fixture);
    EXPECT_EQ(prompt.StatusTexts(),
              (std::vector<std::string>{"Loading browse info...", "Ready", "Saving browse info...", "Ready"}));
}

TEST_F(BrowseInfoTest, LoadRestoresTheProgramAndTheDebugger) {
    // Old entries are put in first, so the checks below tell replacing from appending: neither "an
    // old line" nor "old" may be left after the load.
    panes.build = {"an old line"};
    debugger.kyv = {{1, 1}};
    watches.lists[1] = {"old"};
    ASSERT_TRUE(Load(fixture));

    EXPECT_EQ(FormatTargetProfile(state.profile), "QORC231 INTRAM(32k)+EXTSDR(8M,CL3/Row12/Col9)");
    EXPECT_EQ(panes.build, (std::vector<std::string>{"Assembling prog.s", "!W prog.s(12): unused symbol", ""}));
    EXPECT_EQ(watches.lists[0], (std::vector<std::string>{"counter"}));
    EXPECT_EQ(watches.lists[1], (std::vector<std::string>{"x+1"}));
    EXPECT_EQ(state.xdataSymbol, "XDATAPAGE");
    EXPECT_EQ(state.layout, (std::array<int32_t, 11>{0, 1024, 4096, 512, 8192, 256, 1, -1, 0, 65536, 3}));
    EXPECT_EQ(debugger.debugInfoClears, 1);
    EXPECT_EQ(panes.tagClears, 1);

    // The first window line ends on top; the module window keeps its selection and scroll.
    ASSERT_EQ(panes.windows.size(), 2u);
    EXPECT_EQ(panes.windows[1].path, folder + "prog.lst");
    EXPECT_EQ(panes.windows[0].path, folder + "prog.s");
    EXPECT_EQ(panes.windows[0].selectionStart, 100);
    EXPECT_EQ(panes.windows[0].selectionEnd, 104);
    EXPECT_EQ(panes.windows[0].firstVisibleLine, 40);

    ASSERT_EQ(directory.GetModuleCount(), 3);
    EXPECT_EQ(directory.GetSourceName(0), folder + "prog.s");
    EXPECT_EQ(directory.GetSourceName(1), folder + "dsp/filter.w");
    int32_t value = 0;
    uint32_t kind = 0;
    std::string source;
    int32_t extra = 0;
    EXPECT_TRUE(directory.FindSymbol("START", value, kind, source, extra, false));
    EXPECT_EQ(value, 256);
    EXPECT_TRUE(directory.FindSymbol("filter:loop", value, kind, source, extra, false));
    EXPECT_EQ(value, 2);
    int32_t lineIndex = 1;
    bool isWyx = true;
    EXPECT_EQ(directory.AddressAtLine(lineIndex, isWyx), 258);

    // After "[END]": the breakpoint's source line from its listing line, the Wyx program
    // registered once for its two modules with its signature, the panes updated.
    ASSERT_EQ(debugger.sources.size(), 1u);
    EXPECT_EQ(debugger.sources[0].file, folder + "prog.s");
    EXPECT_EQ(debugger.sources[0].line, 13);
    EXPECT_EQ(debugger.validations, 1);
    EXPECT_EQ(debugger.markerRestores, 1);
    ASSERT_EQ(debugger.wyxPrograms.size(), 1u);
    EXPECT_EQ(debugger.wyxPrograms[0].name, "FILTER");
    // This is the value in the fixture's line "$SIGNATURE;4660;0;0", the line that SignatureCheck
    // takes out.
    EXPECT_EQ(debugger.wyxPrograms[0].value, 4660);
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_EQ(panes.shownProfiles, (std::vector<std::string>{"QORC231 INTRAM(32k)+EXTSDR(8M,CL3/Row12/Col9)"}));
    EXPECT_EQ(panes.configShows, 1);
    EXPECT_EQ(panes.traceHides, 1);
}

TEST_F(BrowseInfoTest, WatchListsAndLinePairs) {
    // The number before the semicolon picks the watch list. List 2 does not exist and its entry
    // lands in list 0, so "0;y" and "2;y" give two entries "y" there. The line lists become 10;12
    // against 256;258;300, which gives the pairs 10/256 and 12/258 and drops 300.
    ASSERT_TRUE(Load(ReplacedEverywhere(
        ReplacedEverywhere(fixture, "0;counter\r\n1;x+1\r\n", "1;x+1\r\n0;y\r\n2;y\r\n"),
        "[SRCLINES]\r\n10;12;13;\r\n[ADDR]\r\n256;258;-1;\r\n", "[SRCLINES]\r\n10;12;\r\n[ADDR]\r\n256;258;300;\r\n")));
    EXPECT_EQ(watches.lists[1], (std::vector<std::string>{"x+1"}));
    EXPECT_EQ(watches.lists[0], (std::vector<std::string>{"y", "y"}));
    // Lists of unequal length pair up to the shorter one.
    const ModuleListedLines listed = directory.ModuleAt(0).ListedLines();
    // Pairs are numbered from 1 here, so At(1) is the first.
    ASSERT_EQ(listed->Count(), 2u);
    EXPECT_EQ(listed->At(1).firstKey, 10);
    EXPECT_EQ(listed->At(1).secondKey, 256);
    EXPECT_EQ(listed->At(2).firstKey, 12);
    EXPECT_EQ(listed->At(2).secondKey, 258);
}

TEST_F(BrowseInfoTest, WithoutEndWhatWasReadStaysButNothingRunsAfter) {
    // A file that stops before "[END]" still counts as loaded. The breakpoint is in the debugger,
    // but it gets no source line, and the status text stays at "Loading browse info..." because
    // "Ready" is not reached.
    ASSERT_TRUE(Load(fixture.substr(0, fixture.find("[END]"))));
    EXPECT_EQ(directory.GetModuleCount(), 3);
    EXPECT_EQ(debugger.kyv.size(), 1u);
    EXPECT_EQ(watches.lists[1], (std::vector<std::string>{"x+1"}));
    EXPECT_TRUE(debugger.sources.empty());
    EXPECT_EQ(debugger.validations, 0);
    EXPECT_TRUE(debugger.wyxPrograms.empty());
    EXPECT_TRUE(panes.shownProfiles.empty());
    EXPECT_EQ(prompt.StatusTexts(), (std::vector<std::string>{"Loading browse info..."}));

    // An unknown section ends the reading as well.
    ASSERT_TRUE(Load(ReplacedEverywhere(fixture, "[XDATA]", "[Xdata]")));
    EXPECT_EQ(state.xdataSymbol, "");
    EXPECT_EQ(directory.GetModuleCount(), 0);
    EXPECT_EQ(watches.lists[1], (std::vector<std::string>{"x+1"}));
    EXPECT_EQ(debugger.validations, 0);
}

TEST_F(BrowseInfoTest, SignatureCheck) {
    // A Wyx program without its signature: one warning, registered with -1 for value and kind;
    // the Kyv module is never checked.
    ASSERT_TRUE(Load(ReplacedEverywhere(fixture, "$SIGNATURE;4660;0;0\r\n", "")));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "WARNING: Wyx program FILTER has no $SIGNATURE \nDebugging may not be possible");
    ASSERT_EQ(debugger.wyxPrograms.size(), 1u);
    EXPECT_EQ(debugger.wyxPrograms[0].value, -1);
    EXPECT_EQ(debugger.wyxPrograms[0].kind, -1);

    // With errors in the build output the warning stays away; the program is still registered.
    panes.errors = 1;
    // The program list is emptied so that the count below belongs to the second check alone. The
    // messages are not, so a count still at 1 means that no second warning came.
    debugger.wyxPrograms.clear();
    CheckWyxSignatures(directory, services);
    EXPECT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(debugger.wyxPrograms.size(), 1u);
}

TEST_F(BrowseInfoTest, BadTargetTakesTheFallbackChipAndLostFilesAreSkipped) {
    // The listing is the window that cannot be opened; the load still succeeds and prog.s remains
    // as the only window.
    panes.missing = {folder + "prog.lst"};
    ASSERT_TRUE(Load(ReplacedEverywhere(fixture, "QORC231 INTRAM(32k)+EXTSDR(8M,CL3/Row12/Col9)", "NOCHIP 12")));
    EXPECT_EQ(state.profile.Cpu().name, "QORB720");
    ASSERT_EQ(panes.windows.size(), 1u);
    EXPECT_EQ(panes.windows[0].path, folder + "prog.s");
}

TEST_F(BrowseInfoTest, OwnSourceAndOtherWindowsAreNotKept) {
    // The program's own source is not opened from the file; on saving only module sources and
    // the linked listing are written.
    ASSERT_TRUE(Load(ReplacedEverywhere(fixture, "prog.lst;10;12;3", "PROG.SRC;1;1;1")));
    EXPECT_EQ(panes.windows.size(), 1u);
    panes.OpenDocument(folder + "other.s");
    panes.OpenDocument(folder + "PROG.LST");
    const BrowseInfo saved = CaptureBrowseInfo(state, directory, services);
    // The window opened last is saved first. PROG.LST is written without its folder, prog.s with
    // its full path, and other.s is left out because no module has it as its source.
    ASSERT_EQ(saved.windows.size(), 2u);
    EXPECT_EQ(saved.windows[0].file, "PROG.LST");
    EXPECT_EQ(saved.windows[1].file, folder + "prog.s");
}

// A header included again and again lists the same lines each time, and its modules read one
// body in the directory: each is saved with its own first line, and a load gives them back.
TEST_F(BrowseInfoTest, ModulesOfAFileMetAgainKeepTheirOwnFirstLines) {
    int32_t line = 0;
    // Each round uses four line indexes, one for prog.s and three for the header. The prog.s
    // modules therefore start at 0, 4, 8 and finally 12, the headers at 1, 5 and 9.
    for (int32_t i = 0; i < 3; ++i) {
        ProgramModuleRef main = directory.AddModule(folder + "prog.s", line, 0, false, false, "", -1, -1);
        ASSERT_TRUE(main.AddListedLine(true, i + 1, 0x10 + i));
        ++line;
        ProgramModuleRef header = directory.AddModule(folder + "common.inc", line, 0, false, false, "", -1, -1);
        for (int32_t l : {1, 18, 19})
            ASSERT_TRUE(header.AddListedLine(true, l, -1));
        line += 3;
    }
    directory.AddModule(folder + "prog.s", line, 0, false, false, "", -1, -1);
    // Without shared bodies the rest of the test would prove nothing about them, so sharing is
    // made sure of first.
    ASSERT_LT(directory.GetBodyCount(), directory.GetModuleCount());
    const BrowseInfo saved = CaptureBrowseInfo(state, directory, services);
    ASSERT_EQ(saved.modules.size(), 7u);
    for (size_t i = 0; i < saved.modules.size(); ++i) {
        // Even entries are prog.s and odd ones the header: entry 3 gives 3 / 2 * 4 + 1 = 5. The
        // last entry, 6, starts at 12 and has no listed lines.
        EXPECT_EQ(saved.modules[i].firstLineIndex, static_cast<int32_t>(i / 2 * 4 + i % 2)) << i;
        EXPECT_EQ(saved.modules[i].sourceLines.size(), i == 6 ? 0u : i % 2 == 0 ? 1u : 3u) << i;
    }
    ASSERT_TRUE(SaveBrowseInfo(folder + "saved.dap", state, directory, services));
    ProgramSymbolDirectory loaded;
    ASSERT_TRUE(LoadBrowseInfo(folder + "saved.dap", state, loaded, services));
    ASSERT_EQ(loaded.GetModuleCount(), directory.GetModuleCount());
    for (int32_t i = 0; i < loaded.GetModuleCount(); ++i)
        EXPECT_EQ(loaded.ModuleAt(i).FirstLineIndex(), directory.ModuleAt(i).FirstLineIndex()) << i;
    EXPECT_EQ(loaded.LineIndexOf(folder + "common.inc", 18, false), 10);
}

TEST_F(BrowseInfoTest, FilesThatCannotBeReadOrWritten) {
    // A breakpoint is set beforehand to show that a load drops the old ones even when its file
    // cannot be read.
    debugger.kyv = {{1, 1}};
    EXPECT_FALSE(LoadBrowseInfo(folder + "missing.dap", state, directory, services));
    EXPECT_TRUE(debugger.kyv.empty());
    // This has to be checked before the save, since the prompt collects the status texts of both
    // calls.
    EXPECT_TRUE(prompt.StatusTexts().empty());
    test::WriteFileBytes(folder + "kept.dap", "old");
    EXPECT_FALSE(SaveBrowseInfo(folder + "no/such/folder/x.dap", state, directory, services));
    EXPECT_EQ(test::ReadFileBytes(folder + "kept.dap"), "old");
}

} // namespace
} // namespace qor

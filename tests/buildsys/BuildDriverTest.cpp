// The build driver headless: which files it builds and in what order, the header lines, the C
// branch through doubles of the compile step and the optimiser, the judging of the link and
// the values written back from the map, and the closing of refused and failed builds. Sources
// go through the real assembler; the link is a stand-in that writes an image and a map.
#include "buildsys/BuildDriver.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "buildsys/ImageTraceMarker.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "platform/Process.h"
#include "support/BuildProjectFixture.h"
#include "support/BuildStepDoubles.h"
#include "support/RecordingDocuments.h"
#include "tests/buildsys/support/MapText.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qor {
namespace {

using test::HoldsPrefix;

using test::MapRow;
using test::MapText;

using test::BuildProjectFixture;
using test::ReadFileBytes;
using test::RecordingBuildPane;
using test::RecordingDocuments;
using test::RecordingProjectOptimiser;
using test::ScriptedCompileStep;
using test::WriteFileBytes;

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const char* const SourceText = "\tPUBLIC\t_main\r\n\tSEGMENT\tCODE\r\n_main\tRET\r\n";

// A project "proj" in a scratch folder on a QORB620, linked by a stand-in that writes the image
// and a map and prints the scripted lines.
struct DriverRig {
    DriverRig() : folder(test::ScratchFolder()), project(folder, "proj") {
        project.Settings([&](ProjectConfiguration& c) {
            c.HexFile = folder + "build/proj.hex";
            c.TargetProfileText = "QORB620";
            ParseTargetProfile(c.Profile, c.TargetProfileText);
            c.Xdata = 0x04000000; // the chip's own internal RAM
            c.LibraryFolders = {folder + "lib/"};
            c.IncludeFolders.clear();
        });
        compile.projectFolder = folder;
        environment.projectLoaded = true;
        std::filesystem::create_directories(folder + "build");
    }

    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        services.toolRunner = [this](const ToolCommand& command, std::vector<std::string>& output, PromptIf&) {
            commands.push_back(command);
            WriteFileBytes(command.folder + "proj.hex", ":00000001FF\r\n");
            WriteFileBytes(command.folder + "proj.mp", MapText(map));
            WriteFileBytes(command.folder + "proj.dbg", "");
            output.insert(output.end(), linkOutput.begin(), linkOutput.end());
            ToolRunResult result;
            result.ran = result.exited = true;
            return result;
        };
        return services;
    }

    std::string Source(const std::string& name, const std::string& text = SourceText) {
        std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
        WriteFileBytes(folder + name, text);
        return folder + name;
    }

    // Builds with the doubles the test set up; the log afterwards.
    std::vector<std::string> Build(bool rebuildAll = false, bool binaryImageOnly = false) {
        BuildHost host(Services(), project.Model());
        BuildDriverParts parts;
        parts.compile = withCompileStep ? &compile : nullptr;
        parts.cToolFolder = cToolFolder;
        parts.optimiser = withOptimiser ? &optimiser : nullptr;
        parts.pane = &pane;
        parts.boards = boards;
        parts.boardQspi = boardQspi;
        BuildDriver driver(host, parts);
        result = driver.BuildProject(rebuildAll, binaryImageOnly);
        flags = host.flags;
        return host.Log().Lines();
    }

    const ProjectConfiguration& Settings() { return project.Model().Configuration(); }

    std::string folder;
    ScriptedPrompt prompt;
    ManualClock clock;
    RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    BuildProjectFixture project;
    ScriptedCompileStep compile;
    RecordingProjectOptimiser optimiser;
    RecordingBuildPane pane;
    bool withCompileStep = true;
    std::string cToolFolder;
    bool withOptimiser = true;
    const BoardListIf* boards = nullptr;
    const BoardQspiListIf* boardQspi = nullptr;
    std::vector<MapRow> map{{"text", 0x400, 0x10}, {"bss", 0x100, 0x20}, {"stack", 0x200, 0x40}, {"iram", 0x18, 8}};
    std::vector<std::string> linkOutput;
    std::vector<ToolCommand> commands;
    bool result = false;
    BuildFlags flags;
};

TEST(BuildDriver, AssemblerSourcesAndObjectsInListOrderExcludedFilesNever) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s")).File(rig.Source("skipped.s"), true).File(rig.folder + "lib/table.o");
    rig.project.File(rig.Source("b.s"));
    const uint64_t diskWaits = ReplacingFile::DiskWaits();
    const std::vector<std::string> log = rig.Build();
    // Objects, image and log are made again by the next build: none is waited for to reach the disk.
    EXPECT_EQ(ReplacingFile::DiskWaits(), diskWaits);

    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "---- Building project: proj Configuration: <default>  ---- (0.00 +0.000)");
    EXPECT_EQ(log[1], "Defined variables: (0.00 +0.000)");
    EXPECT_TRUE(Holds(log, "Compiling a.s (0.00 +0.000)"));
    EXPECT_TRUE(Holds(log, "Compiling b.s (0.00 +0.000)"));
    EXPECT_FALSE(HoldsPrefix(log, "Compiling skipped.s"));
    EXPECT_EQ(log.back(), "Build completed 0 Error(s) 0 Warning(s) (0.00 +0.000)");
    EXPECT_TRUE(rig.result);
    EXPECT_TRUE(rig.flags.imageUpToDate);

    const std::string out = rig.folder + "build/";
    EXPECT_EQ(rig.optimiser.calls, (std::vector<std::string>{"prepare", "libraries", "object " + out + "a.o",
                                                             "object " + rig.folder + "lib/table.o",
                                                             "object " + out + "b.o", "select", "free modules"}));
    ASSERT_EQ(rig.commands.size(), 1u);
    const std::vector<std::string>& argv = rig.commands[0].argv;
    EXPECT_TRUE(Holds(argv, "a.o"));
    EXPECT_TRUE(Holds(argv, "b.o"));
    EXPECT_TRUE(Holds(argv, "../lib/table.o"));
    EXPECT_FALSE(Holds(argv, "skipped.o"));
    EXPECT_FALSE(std::filesystem::exists(out + "skipped.o"));
    EXPECT_EQ(ReadFileBytes(out + "proj.log").substr(0, 30), "---- Building project: proj Co");
    EXPECT_EQ(rig.pane.calls, (std::vector<std::string>{"update last", "reset position", "update last"}));
}

// One board, found by name or legacy name, and how often it was asked for.
struct OneBoard : BoardListIf {
    void Rebuild() override {}
    std::optional<BoardMatch> FindBoard(const std::string& text) const override {
        ++finds;
        if (text != board.name && text != board.legacyName)
            return std::nullopt;
        return board;
    }
    BoardMatch board;
    mutable int finds = 0;
};

TEST(BuildDriver, TheBoardsDefinesFollowTheUsersAndAreReadForEachBuild) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.project.Settings([](ProjectConfiguration& c) {
        c.UserDefinitions = {"USERDEF=1"};
        c.BoardName = "EVB";
    });
    OneBoard boards;
    boards.board.name = "EVB";
    boards.board.userDefinitions = {"BOARDDEF=2"};
    rig.boards = &boards;
    std::vector<std::string> log = rig.Build(true);
    const int findsPerBuild = boards.finds;
    ASSERT_GT(findsPerBuild, 0);
    const auto at = [&](const std::string& text) {
        return std::find_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    ASSERT_NE(at("USERDEF"), log.end()) << ::testing::PrintToString(log);
    ASSERT_NE(at("BOARDDEF"), log.end()) << ::testing::PrintToString(log);
    // In the order the build defines them: the user's first.
    const auto position = [&](const std::string& text) {
        const auto line = at(text);
        return std::make_pair(line - log.begin(), line->find(text));
    };
    EXPECT_LT(position("USERDEF"), position("BOARDDEF"));

    // A saved board definition changes the defines of the next build.
    boards.board.userDefinitions = {"OTHERDEF"};
    log = rig.Build(true);
    EXPECT_NE(at("OTHERDEF"), log.end());
    EXPECT_EQ(at("BOARDDEF"), log.end());
    EXPECT_EQ(boards.finds, 2 * findsPerBuild);

    // A configuration without a board asks for none.
    rig.project.Settings([](ProjectConfiguration& c) { c.BoardName.clear(); });
    log = rig.Build(true);
    EXPECT_EQ(at("OTHERDEF"), log.end());
    EXPECT_EQ(boards.finds, 2 * findsPerBuild);
}

// One board's QSPI entries, found by name.
struct OneBoardQspi : BoardQspiListIf {
    std::optional<BoardQspiSettings> FindBoardQspi(const std::string& text) const override {
        ++finds;
        return text == board.name ? std::optional<BoardQspiSettings>(board) : std::nullopt;
    }
    BoardQspiSettings board;
    mutable int finds = 0;
};

TEST(BuildDriver, TheLinkTakesTheQspiSramSetUpOfTheConfigurationsBoard) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.project.Settings([](ProjectConfiguration& c) {
        c.TargetProfileText = "QORC231 INTRAM(32k)";
        ParseTargetProfile(c.Profile, c.TargetProfileText);
        c.Profile.kindA = MemoryKind::QspiSram;
        c.Profile.sizeA = 17;
        c.BoardName = "EVB";
    });
    OneBoardQspi boards;
    boards.board.name = "EVB";
    boards.board.spiSramFamily = "ESP";
    boards.board.spiSramQuad = 1;
    boards.board.spiSramMhz = 50;
    boards.board.spiSramCsHigh = 12;
    const auto sramWords = [&rig]() {
        // The SRAM word and its routine end the configuration data.
        for (const std::string& argument : rig.commands.back().argv)
            if (const size_t routine = argument.find(",@_crtKyv_QsrInit_"); routine != std::string::npos)
                return argument.substr(routine - 4);
        return std::string("none");
    };

    // Without board entries the link takes the default timing and says so.
    std::vector<std::string> log = rig.Build(true);
    ASSERT_EQ(rig.commands.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_EQ(sramWords(), "A0A6,@_crtKyv_QsrInit_23LC$R5$");
    EXPECT_TRUE(HoldsPrefix(log, "!W Using Default Configuration for QSPI SRAM")) << ::testing::PrintToString(log);

    rig.boardQspi = &boards;
    log = rig.Build(true);
    ASSERT_EQ(rig.commands.size(), 2u);
    EXPECT_EQ(sramWords(), "9027,@_crtKyv_QsrInit_ESP$R5$");
    EXPECT_FALSE(HoldsPrefix(log, "!W Using Default"));
    EXPECT_EQ(boards.finds, 1);

    // A configuration naming a board the list does not know links as one without a board.
    rig.project.Settings([](ProjectConfiguration& c) { c.BoardName = "OTHER"; });
    rig.Build(true);
    EXPECT_EQ(sramWords(), "A0A6,@_crtKyv_QsrInit_23LC$R5$");
}

TEST(BuildDriver, TheEnvironmentTakesTheProjectsKeyAndNoRegionsOfAnEarlierAssembly) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.environment.aesRegions.Add(0, 0x100, 0, 0x7FFFF, 0);
    const struct {
        const char* keyText;
        const char* expected; // the key's bytes as hex groups; "" for the empty key
    } cases[] = {
        {"0x0011-2233-4455-6677-8899-AABB-CCDD-EEFF", "0x0011_2233_4455_6677_8899_AABB_CCDD_EEFF"},
        {"", "0x0000_0000_0000_0000_0000_0000_0000_0000"},
        // Half a key is no key.
        {"0x0011-2233-4455", "0x0000_0000_0000_0000_0000_0000_0000_0000"},
    };
    for (const auto& c : cases) {
        rig.project.Settings([&](ProjectConfiguration& config) { config.AesKeyText = c.keyText; });
        rig.Build(true);
        EXPECT_EQ(rig.environment.aesKey.Format('_', true), c.expected) << c.keyText;
        EXPECT_EQ(rig.environment.aesRegions.Count(), 0) << c.keyText;
    }
}

TEST(BuildDriver, AnAssemblerErrorSkipsTheLinkAndRemovesTheImage) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s")).File(rig.Source("b.s", "\tNOSUCHOP\tR1\r\n"));
    WriteFileBytes(rig.folder + "build/proj.hex", "stale");
    WriteFileBytes(rig.folder + "build/proj.dbg", "stale");
    const std::vector<std::string> log = rig.Build();

    EXPECT_TRUE(rig.commands.empty());
    EXPECT_FALSE(HoldsPrefix(log, "Linking..."));
    EXPECT_TRUE(HoldsPrefix(log, "!E " + rig.folder + "b.s(1)"));
    EXPECT_EQ(log.back(), "Build completed 1 Error(s) 0 Warning(s) (0.00 +0.000)");
    EXPECT_FALSE(rig.result);
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/proj.hex"));
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/proj.dbg"));
    EXPECT_TRUE(Holds(rig.pane.calls, "discard debug"));
}

TEST(BuildDriver, LibraryHeaderShowsTheVersionWord) {
    struct Case {
        int32_t version;
        const char* suffix;
    };
    for (const Case& c :
         {Case{0x0012, " V0.012  ----"}, Case{0x1203, " V1.203  ----"}, Case{0xFABC, " VF.ABC  ----"}}) {
        DriverRig rig;
        rig.project.Settings([&](ProjectConfiguration& s) {
            s.LibraryMode = 2;
            s.LibraryVersion = c.version;
            s.LibraryFile = rig.folder + "build/proj.a";
        });
        const std::vector<std::string> log = rig.Build();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0],
                  std::string("---- Building library: proj Configuration: <default>") + c.suffix + " (0.00 +0.000)");
        EXPECT_TRUE(rig.commands.empty());
    }
}

TEST(BuildDriver, MissingCompilerOutputEndsTheBuildWithoutClosingLine) {
    DriverRig rig;
    rig.project.File(rig.Source("main.c", "int main(void) { return 0; }\n")).File(rig.Source("a.s"));
    const std::vector<std::string> log = rig.Build();

    EXPECT_EQ(rig.compile.calls, std::vector<std::string>{rig.folder + "main.c"});
    EXPECT_EQ(log.back(), "!E " + rig.folder + "main.s: Cannot find compiler generated source");
    EXPECT_FALSE(HoldsPrefix(log, "Build completed"));
    EXPECT_TRUE(rig.commands.empty());
    EXPECT_TRUE(rig.flags.buildFailed);
    EXPECT_FALSE(rig.result);
}

TEST(BuildDriver, CompileToolsThatCannotRunEndTheBuild) {
    DriverRig rig;
    rig.compile.toolsRun = false;
    rig.project.File(rig.Source("main.c", "")).File(rig.Source("second.c", ""));
    const std::vector<std::string> log = rig.Build();
    EXPECT_EQ(rig.compile.calls.size(), 1u);
    EXPECT_FALSE(HoldsPrefix(log, "Build completed"));
    EXPECT_FALSE(rig.result);
}

TEST(BuildDriver, WithoutOptimiserACSourceFailsTheBuildUncompiled) {
    DriverRig rig;
    rig.withOptimiser = false;
    rig.project.File(rig.Source("main.c", "")).File(rig.Source("a.s"));
    const std::vector<std::string> log = rig.Build();
    EXPECT_TRUE(Holds(log, "!E " + rig.folder + "main.c: C optimiser not available"));
    EXPECT_TRUE(rig.compile.calls.empty());
    EXPECT_TRUE(Holds(log, "Compiling a.s (0.00 +0.000)"));
    EXPECT_EQ(log.back(), "Build completed 1 Error(s) 0 Warning(s) (0.00 +0.000)");
    EXPECT_TRUE(rig.commands.empty());
}

TEST(BuildDriver, WithoutACompileStepOfItsOwnTheDriverRunsTheCToolsFromTheirFolder) {
    DriverRig rig;
    rig.withCompileStep = false;
    rig.cToolFolder = "/opt/rodeveviza/bin/";
    rig.project.File(rig.Source("src/main.c", ""));
    const std::vector<std::string> log = rig.Build();
    ASSERT_EQ(rig.commands.size(), 2u);
    ASSERT_EQ(rig.commands[0].argv.size(), 3u);
    EXPECT_EQ(rig.commands[0].argv[0], "/opt/rodeveviza/bin/icppw");
    EXPECT_TRUE(rig.commands[0].argv[2].starts_with("@-build/.qor-cc-")) << rig.commands[0].argv[2];
    EXPECT_TRUE(rig.commands[0].argv[2].ends_with("/_PreProc_")) << rig.commands[0].argv[2];
    ASSERT_EQ(rig.commands[1].argv.size(), 3u);
    EXPECT_EQ(rig.commands[1].argv[0], "/opt/rodeveviza/bin/iccomkyv");
    EXPECT_TRUE(rig.commands[1].argv[2].ends_with("/_Compile_")) << rig.commands[1].argv[2];
    EXPECT_EQ(rig.commands[0].folder, rig.folder);
    // The stand-in link of the rig writes no compiler text.
    EXPECT_EQ(log.back(), "!E " + rig.folder + "main.s: Cannot find compiler generated source");
}

TEST(BuildDriver, CompilerOutputIsOptimisedAssembledAndRemovedWithSizeSummaryOnRebuild) {
    struct Case {
        bool rebuild;
        int32_t level;
        bool emulate;
        const char* summary; // null: none
    };
    for (const Case& c : {Case{true, 2, false, "TOTAL C: Original size= 30 New size= 22 Saved: 8 [ 26% ]"},
                          Case{true, 4, true, "TOTAL C: Original size= 30 New size= 22 Saved: 8 [ EMUL 26% ]"},
                          Case{false, 2, false, nullptr}}) {
        DriverRig rig;
        rig.optimiser.originalSize = 15; // per file
        rig.optimiser.newSize = 11;
        rig.optimiser.emulateLxs = c.emulate;
        rig.project.Settings([&](ProjectConfiguration& s) { s.COptimizationLevel = c.level; });
        rig.project.File(rig.Source("src/one.c", "")).File(rig.Source("src/two.c", ""));
        rig.compile.outputs[rig.folder + "src/one.c"] = SourceText;
        rig.compile.outputs[rig.folder + "src/two.c"] = "\tPUBLIC\t_two\r\n\tSEGMENT\tCODE\r\n_two\tRET\r\n";
        const std::vector<std::string> log = rig.Build(c.rebuild);
        SCOPED_TRACE(c.level);

        EXPECT_TRUE(Holds(log, "Compiling src/one.c (0.00 +0.000)"));
        EXPECT_FALSE(std::filesystem::exists(rig.folder + "one.s"));
        EXPECT_FALSE(std::filesystem::exists(rig.folder + "two.s"));
        EXPECT_TRUE(std::filesystem::exists(rig.folder + "build/one.o"));
        EXPECT_TRUE(std::filesystem::exists(rig.folder + "build/two.o"));
        EXPECT_TRUE(std::filesystem::exists(rig.folder + "src/one.c"));
        if (c.summary)
            EXPECT_TRUE(HoldsPrefix(log, c.summary)) << c.summary;
        else
            EXPECT_FALSE(HoldsPrefix(log, "TOTAL C:"));
        EXPECT_EQ(log.back(), "Build completed 0 Error(s) 0 Warning(s) (0.00 +0.000)");
        // Below level 3 each file is written right after it is loaded; at 3 and 4 after the
        // library modules are chosen.
        const auto& calls = rig.optimiser.calls;
        const auto select = std::find(calls.begin(), calls.end(), "select");
        const auto firstWrite = std::find(calls.begin(), calls.end(), "write");
        EXPECT_EQ(firstWrite < select, c.level < 3);
    }
}

TEST(BuildDriver, RunningOutOfMemoryEndsTheBuildWithAnErrorAndNoImage) {
    DriverRig rig;
    rig.optimiser.outOfMemory = true;
    rig.project.Settings([&](ProjectConfiguration& s) { s.COptimizationLevel = 2; });
    rig.project.File(rig.Source("src/one.c", ""));
    rig.compile.outputs[rig.folder + "src/one.c"] = SourceText;
    WriteFileBytes(rig.folder + "build/proj.hex", ":00000001FF\r\n"); // an earlier build's image
    const std::vector<std::string> log = rig.Build(true);

    EXPECT_FALSE(rig.result);
    EXPECT_TRUE(Holds(log, "!E Out of memory: the build stopped"));
    EXPECT_TRUE(HoldsPrefix(log, "Build completed 1 Error(s)"));
    EXPECT_TRUE(rig.flags.buildFailed);
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/proj.hex"));
    EXPECT_TRUE(rig.commands.empty()); // never linked
}

TEST(BuildDriver, LinkOutputOtherThanWarningsFailsAndRemovesTheImage) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.linkOutput = {"!W harmless", "Undefined symbol", "_missing"};
    const std::vector<std::string> log = rig.Build();

    EXPECT_TRUE(Holds(log, "!W harmless"));
    EXPECT_TRUE(Holds(log, "!E Undefined symbol"));
    EXPECT_TRUE(HoldsPrefix(log, "_missing"));
    EXPECT_FALSE(HoldsPrefix(log, "Build completed"));
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/proj.hex"));
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/proj.dbg"));
    EXPECT_FALSE(rig.result);
}

TEST(BuildDriver, WarningsOnlyLinkSucceeds) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.linkOutput = {"!W harmless"};
    const std::vector<std::string> log = rig.Build();
    EXPECT_EQ(log.back(), "Build completed 0 Error(s) 1 Warning(s) (0.00 +0.000)");
    EXPECT_TRUE(std::filesystem::exists(rig.folder + "build/proj.hex"));
    EXPECT_TRUE(rig.result);
}

TEST(BuildDriver, LinkedValuesAreWrittenBack) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.project.Settings([](ProjectConfiguration& s) {
        s.XdataAfterCode = 1;
        s.Xdata = 0x00012000;
    });
    rig.map = {{"text", 0x400, 0x10}, {"bss", 0x1234, 0x20}, {"stack", 0x2000, 0x40}, {"iram", 0x20, 0x10}};
    rig.Build();
    EXPECT_EQ(rig.Settings().Xdata, 0x1234);
    EXPECT_EQ(rig.Settings().XdataStack, 0x2040);
    EXPECT_EQ(rig.Settings().IramStackLimit, 0x30);
    ASSERT_EQ(rig.commands.size(), 1u);
    EXPECT_TRUE(Holds(rig.commands[0].argv, "-bdata:@text"));

    // XDATA placed by the user: its page goes with the stack top, the start stays.
    DriverRig placed;
    placed.project.File(placed.Source("a.s"));
    placed.project.Settings([](ProjectConfiguration& s) { s.Xdata = 0x00011000; });
    placed.map = {{"text", 0x400, 0x10}, {"bss", 0x1000, 0x20}, {"stack", 0x3000, 0x100}};
    placed.Build();
    EXPECT_EQ(placed.Settings().Xdata, 0x00011000);
    EXPECT_EQ(placed.Settings().XdataStack, 0x00013100);
}

TEST(BuildDriver, UnreadableMapFailsWithoutClosingLineEvenAfterAGoodBuild) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    BuildHostServices services = rig.Services();
    services.toolRunner = [](const ToolCommand&, std::vector<std::string>&, PromptIf&) {
        ToolRunResult result;
        result.ran = result.exited = true;
        return result;
    };
    BuildHost host(services, rig.project.Model());
    host.flags.imageUpToDate = true; // the last build's image was current
    BuildDriver driver(host, {});
    EXPECT_FALSE(driver.BuildProject(false, false));
    EXPECT_FALSE(host.flags.imageUpToDate);
    const std::vector<std::string>& log = host.Log().Lines();
    EXPECT_EQ(log.back().rfind("Cannot open map file " + rig.folder + "build/proj.mp", 0), 0u) << log.back();
    EXPECT_FALSE(HoldsPrefix(log, "Build completed"));
}

TEST(BuildDriver, RefusedOutputFolderSaysWhyAndTouchesNothing) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.prompt.Answer(PromptNo);
    std::filesystem::remove(rig.folder + "build");
    const auto before = std::distance(std::filesystem::directory_iterator(rig.folder), {});
    const std::vector<std::string> log = rig.Build();

    EXPECT_EQ(log, std::vector<std::string>{"!E Build not started: the output folder " + rig.folder +
                                            "build/ does not exist"});
    EXPECT_FALSE(rig.result);
    EXPECT_TRUE(rig.flags.buildFailed);
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.folder), {}), before);
    ASSERT_FALSE(rig.prompt.Messages().empty());
    EXPECT_EQ(rig.prompt.Messages()[0].buttons, PromptButtons::YesNo);
}

TEST(BuildDriver, UnsavedDocumentRefusesTheBuild) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    rig.documents.Add(rig.folder + "a.s", true).saveFails = true;
    const std::vector<std::string> log = rig.Build();
    EXPECT_EQ(log, std::vector<std::string>{"!E Build not started: a modified document could not be saved"});
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/a.o"));
}

TEST(BuildDriver, BinaryImageInLibraryModeIsRefused) {
    DriverRig rig;
    rig.project.Settings([](ProjectConfiguration& s) { s.LibraryMode = 2; });
    EXPECT_TRUE(rig.Build(false, true).empty());
    ASSERT_EQ(rig.prompt.Messages().size(), 1u);
    EXPECT_EQ(rig.prompt.Messages()[0].text, "Cannot create binary file in create library mode");
}

TEST(BuildDriver, BinaryImageBuildHasItsOwnHeaderAndNoClosingLine) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    const std::vector<std::string> log = rig.Build(false, true);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "---- Building binary image for: proj Configuration: <default>  ---- (0.00 +0.000)");
    EXPECT_TRUE(HoldsPrefix(log, "Linking..."));
    EXPECT_FALSE(HoldsPrefix(log, "Build completed"));
}

TEST(BuildDriver, OldListingAndDebugFileGoBeforeTheBuild) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s", "\tBADOP\r\n"));
    std::filesystem::create_directories(rig.folder + "build");
    WriteFileBytes(rig.folder + "build/proj.lst", "old");
    rig.documents.Add(rig.folder + "build/proj.lst");
    rig.Build();
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "build/proj.lst"));
    EXPECT_TRUE(Holds(rig.documents.calls, "close " + rig.folder + "build/proj.lst"));
}

TEST(BuildDriver, TraceMarkedEmbeddedImageTurnsTraceOnAndLinksTheTraceLibrary) {
    DriverRig rig;
    rig.project.File(rig.Source("a.s"));
    // A firmware header whose words are: the signature, 0x0400, 0xD0CE, then word 3 holds 4.
    WriteFileBytes(rig.folder + "boot.bin", std::string("\x45\x4B\x00\x04\xCE\xD0\x04\x00", 8) + std::string(8, '\0'));
    rig.project.Settings([](ProjectConfiguration& s) { s.EmbeddedImage = "boot.bin"; });
    rig.Build();
    EXPECT_TRUE(rig.flags.traceActive);
    ASSERT_EQ(rig.commands.size(), 1u);
    EXPECT_TRUE(Holds(rig.commands[0].argv, "-ltrace"));
}

// The fixture project built with the real assembler and the real Kyvbind: image, map, debug
// file and log are left; an error in one source leaves none of image and debug file. (The
// fixture's lib/libcrtkyv.a and lib/libsys.a are its crtkyv.s and sys.s assembled by kyvasm for
// the QORB620, each wrapped as the one module of a text library.)
TEST(BuildDriver, TwoSourcesLinkedByKyvbind) {
    for (const bool broken : {false, true}) {
        const std::string folder = test::ScratchFolder();
        std::filesystem::copy(std::string(QOR_FIXTURES_DIR) + "/asm-two", folder,
                              std::filesystem::copy_options::recursive);
        if (broken)
            WriteFileBytes(folder + "b.s", "\tPUBLIC\t_twice\r\n\tSEGMENT\tCODE\r\n_twice\tNOSUCHOP\r\n");
        BuildProjectFixture project(folder, "asm-two");
        project.Settings([&](ProjectConfiguration& c) {
            c.HexFile = folder + "build/asm-two.hex";
            c.TargetProfileText = "QORB620";
            ParseTargetProfile(c.Profile, c.TargetProfileText);
            c.Xdata = 0x04000000;
            c.LibraryFolders = {folder + "lib/"};
            c.IncludeFolders = {folder + "inc/"};
        });
        project.File(folder + "a.s").File(folder + "b.s");
        ScriptedPrompt prompt;
        prompt.Answer(PromptYes); // create the output folder
        ManualClock clock;
        RecordingDocuments documents;
        HeadlessBuildEnvironment environment;
        BuildHostServices services{prompt, clock, documents, environment};
        services.toolRunner = [](const ToolCommand& command, std::vector<std::string>& output, PromptIf& p) {
            ToolCommand slow = command;
            slow.timeLimitMilliseconds = 300000; // sanitized tools on a loaded machine
            return RunToolProcess(slow, output, p);
        };
        BuildHost host(services, project.Model());
        BuildDriverParts parts;
        parts.programFolder = PathDirectory(KYVBIND_PROGRAM);
        BuildDriver driver(host, parts);
        const bool upToDate = driver.BuildProject(false, false);
        const std::vector<std::string>& log = host.Log().Lines();
        SCOPED_TRACE(broken);
        const std::string out = folder + "build/asm-two.";
        EXPECT_TRUE(std::filesystem::exists(out + "log"));
        if (!broken) {
            EXPECT_TRUE(upToDate);
            EXPECT_TRUE(HoldsPrefix(log, "Linking..."));
            EXPECT_EQ(log.back(), "Build completed 0 Error(s) 0 Warning(s) (0.00 +0.000)");
            for (const char* extension : {"hex", "mp", "dbg"})
                EXPECT_TRUE(std::filesystem::exists(out + extension)) << extension;
        } else {
            EXPECT_FALSE(upToDate);
            EXPECT_FALSE(HoldsPrefix(log, "Linking..."));
            EXPECT_EQ(log.back(), "Build completed 1 Error(s) 0 Warning(s) (0.00 +0.000)");
            EXPECT_FALSE(std::filesystem::exists(out + "hex"));
            EXPECT_FALSE(std::filesystem::exists(out + "dbg"));
        }
    }
}

TEST(ImageTraceMarker, FindsThePatternOnlyAsAWhole) {
    struct Case {
        std::string bytes;
        bool marked;
    };
    const std::string marker("\x11\x11\x00\x04\xCE\xD0\x04\x00", 8);
    const Case cases[] = {
        {marker, true},
        // Words 0x1234, 0x0300, 0xD0CE, 0x0004, and the same with 0x0301.
        {std::string("\x34\x12\x00\x03\xCE\xD0\x04\x00", 8), true},
        {std::string("\x34\x12\x01\x03\xCE\xD0\x04\x00", 8), false},
        {std::string("\x11\x11\x22\x22", 4) + marker.substr(0, 6) + std::string("\x06\x00", 2), true},
        // A word that breaks the pattern is never taken as its first word again.
        {std::string("\x11\x11", 2) + marker.substr(0, 6) + std::string("\x05\x00", 2), false},
        {std::string("\x11\x11\x00\x05\xCE\xD0\x04\x00", 8), false}, // length 0x500
        {std::string("\x11\x11\x01\x02\xCE\xD0\x04\x00", 8), false}, // low byte set
        {std::string("\x11\x11\x00\x01\xCE\xD0\x05\x00", 8), false}, // wrong index
        {marker.substr(0, 6), false},                                // cut short
        {std::string(), false},
    };
    const std::string folder = test::ScratchFolder();
    for (const Case& c : cases) {
        WriteFileBytes(folder + "image.bin", c.bytes);
        EXPECT_EQ(IsMarkedImageFile(folder + "image.bin"), c.marked) << testing::PrintToString(c.bytes);
    }
    EXPECT_FALSE(IsMarkedImageFile(""));
    EXPECT_FALSE(IsMarkedImageFile(folder + "missing.bin"));
    // Beyond the first 128 KB nothing is looked at.
    WriteFileBytes(folder + "late.bin", std::string(0x20000, '\x11') + marker);
    EXPECT_FALSE(IsMarkedImageFile(folder + "late.bin"));
}

} // namespace
} // namespace qor

// Starts qorlan with an empty home folder and checks the menus it shows, the picture of its
// window, the settings it writes back at close, and a file named on its command line.
#include "platform/SettingsStore.h"
#include "platform/wx/WxCommandIds.h"
#include "shell/app/ProfileSettings.h"
#include "shell/menus/MainFrameMenus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;

// The limit holds for one start, so a test that starts the program twice can take up to 180
// seconds.
constexpr auto ProgramTimeout = std::chrono::seconds(90);

// Creates the folder on each call, so a caller can write there at once. The path ends in a slash
// because callers append names directly.
std::string OutputFolder() {
    std::string folder = test::ScratchRoot() + "qorlan/";
    fs::create_directories(folder);
    return folder;
}

// Splits at line feeds and drops them. A last line without one is kept, while a final line feed
// adds no empty entry: "a\nb\n" gives "a" and "b". Empty lines in between stay, and a carriage
// return would stay in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct RunResult {
    // Stays -1 until Start fills it in, so a result that was never set cannot pass for a
    // successful exit.
    int exitCode = -1;
    std::vector<std::string> report;
    std::string errors; // what the program wrote to its standard error
};

// One run of the program in a home folder of its own, with the scripted-run options.
class QorlanRun {
public:
    // The home folder is wiped here and not in Start. Files a test puts into Home() are therefore
    // there when the program starts, and a second Start on the same object finds the settings the
    // first one left. Each test needs its own name, because the name also selects the folder and
    // the screenshot.
    explicit QorlanRun(const std::string& name) : name_(name), home_(OutputFolder() + name + "-home/") {
        fs::remove_all(home_);
        fs::create_directories(home_ + "config");
    }

    std::string Home() const { return home_; }
    // Lies under the folder that Start passes as XDG_CONFIG_HOME. A test can save settings here
    // before Start to preset them, or load them afterwards to see what the program wrote.
    std::string SettingsFile() const { return home_ + "config/Qorlan/Qorlan.ini"; }
    // Placed beside the home folder, not in it, so that wiping the home leaves the picture in
    // place.
    std::string Screenshot() const { return OutputFolder() + name_ + ".png"; }

    // Runs the program to its end and collects exit code, error text and report. The extra
    // arguments, files to open or --command=<id>, come after the fixed ones. A later Start uses
    // the same report path, so each result keeps its own copy of the lines.
    RunResult Start(const std::vector<std::string>& extra) {
        std::string report = home_ + "report.txt";
        std::vector<std::string> args = {QORLAN_PROGRAM, "--screenshot=" + Screenshot(), "--report=" + report,
                                         "--quit"};
        args.insert(args.end(), extra.begin(), extra.end());
        // No leak-checker options: a sanitized qorlan carries its own list of the toolkit's leaks
        // and must exit 0 with it alone.
        std::vector<std::string> env = {"HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "config"};
        // A variable that is not set is left out of the list and not passed on as an empty one.
        for (const char* keep : {"DISPLAY", "PATH", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);

        test::ProgramRequest request{args, "", env, ProgramTimeout};
        RunResult run;
        const test::ProgramResult result = test::RunProgram(request);
        run.exitCode = result.exitStatus;
        run.errors = result.errors;
        run.report = Lines(::qor::test::ReadFileBytes(report));
        return run;
    }

private:
    std::string name_;
    std::string home_;
};

// A DISPLAY that is set but empty counts as no display.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// This is a macro because GTEST_SKIP returns from the function it stands in. Inside a helper
// function it would leave only the helper, and the test would go on without a display.
#define QOR_REQUIRE_DISPLAY()                                                                                          \
    do {                                                                                                               \
        if (!HasDisplay())                                                                                             \
            GTEST_SKIP() << "no display (run under xvfb-run)";                                                         \
    } while (0)

// Compares the first eight bytes with the PNG signature. An empty or shorter file gives a shorter
// string and so fails the comparison.
bool IsPng(const std::string& path) {
    std::string head = ::qor::test::ReadFileBytes(path).substr(0, 8);
    return head == std::string("\x89PNG\r\n\x1a\n", 8);
}

TEST(QorlanSmoke, FreshHomeShowsTheMenusAndWritesTheDefaults) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("fresh");
    RunResult run = q.Start({});
    ASSERT_EQ(run.exitCode, 0);
    // The whole report is compared, so an additional line or another order fails too. With no
    // document open there are no Edit, Build, Debug or Tools menus.
    EXPECT_EQ(run.report, (std::vector<std::string>{"title Qorlan", "menu File", "menu View", "menu Project",
                                                    "menu Help", "checked View/Toolbar", "checked View/Status Bar",
                                                    "checked View/Visual Theme/Office 2007/Obsidian Black",
                                                    "checked Help/Check for update on startup", "status Ready"}));
    EXPECT_TRUE(IsPng(q.Screenshot())) << q.Screenshot();

    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(q.SettingsFile(), problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(written.GetInt("Settings", "visualstyle", -1), 7);
    EXPECT_EQ(written.GetInt("Settings", "CheckUpdates", -1), 1);
    // Comparing the counts catches a value that is written without being in the table, which
    // looking up known names would not show.
    EXPECT_EQ(written.ValueNames("Settings").size(), ProfileWrittenValues().size());
    // Starts from the defaults. The five window values are copied from the file just read, so they
    // always match, and the comparison below tests the remaining fields against their defaults.
    ProfileSettings expected;
    expected.winMaxi = written.GetInt("Settings", "winmaxi", -1); // the window manager decides
    expected.winX = written.GetInt("Settings", "winX", -1);
    expected.winY = written.GetInt("Settings", "winY", -1);
    expected.winW = written.GetInt("Settings", "winW", -1);
    expected.winH = written.GetInt("Settings", "winH", -1);
    EXPECT_EQ(ReadProfileSettings(written), expected);
    EXPECT_TRUE(written.HasValue("CProject", "Bin"));
}

TEST(QorlanSmoke, OutOfRangeThemeAndOffScreenWindowAreMended) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("mended");
    SettingsStore preset;
    preset.SetInt("Settings", "visualstyle", 12);
    preset.SetInt("Settings", "winmaxi", 0);
    // Far to the right of any usual screen, so the window would not be visible where the settings
    // put it.
    preset.SetInt("Settings", "winX", 20000);
    preset.SetInt("Settings", "winW", 800);
    preset.SetInt("Settings", "winH", 600);
    // A valid value among the bad ones: it must come through unchanged, as the last check of this
    // test shows.
    preset.SetInt("Settings", "CheckUpdates", 0);
    std::string error;
    // Must come before Start, since the program reads the file when it starts. The constructor
    // made only config/, so Save also has to create the Qorlan folder below it.
    ASSERT_TRUE(preset.Save(q.SettingsFile(), error)) << error;

    RunResult run = q.Start({});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "checked View/Visual Theme/Office 2007/Obsidian Black"),
              run.report.end());
    EXPECT_EQ(std::find(run.report.begin(), run.report.end(), "checked Help/Check for update on startup"),
              run.report.end());
    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(q.SettingsFile(), problems));
    // Theme 12 is replaced by 7, the same theme a fresh home gets, and the off-screen window comes
    // back maximised although winmaxi was preset to 0.
    EXPECT_EQ(written.GetInt("Settings", "visualstyle", -1), 7);
    EXPECT_EQ(written.GetInt("Settings", "winmaxi", -1), 1);
    EXPECT_EQ(written.GetInt("Settings", "CheckUpdates", -1), 0);
}

TEST(QorlanSmoke, FileOnTheCommandLineOpensInATab) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("file");
    std::string source = q.Home() + "some.s";
    // Binary mode keeps the line ends as given. The byte E9 is not valid UTF-8 in this place, so
    // the comparison of the file's bytes below would also notice a change of encoding.
    std::ofstream(source, std::ios::binary) << "start:\r\n  ld r0, #1 ; \xE9t\xE9\r\n";
    RunResult run = q.Start({source});
    ASSERT_EQ(run.exitCode, 0);
    // Only the title and the eight menus are compared. The min keeps the range inside a shorter
    // report, which then fails the comparison and is not read past its end.
    std::vector<std::string> menus(run.report.begin(), run.report.begin() + std::min<size_t>(run.report.size(), 9));
    EXPECT_EQ(menus, (std::vector<std::string>{"title Qorlan - some.s", "menu File", "menu Edit", "menu View",
                                               "menu Project", "menu Build", "menu Debug", "menu Tools", "menu Help"}));
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "tab some.s"), run.report.end());
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "checked View/Syntax Highlight.../Autocomplete"),
              run.report.end());
    EXPECT_TRUE(IsPng(q.Screenshot()));
    // Showing a file never writes it, and a plain source stays out of the recent-file list.
    EXPECT_EQ(::qor::test::ReadFileBytes(source), "start:\r\n  ld r0, #1 ; \xE9t\xE9\r\n");
    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(q.SettingsFile(), problems));
    EXPECT_FALSE(written.HasValue("Recent File List", "File1"));
}

TEST(QorlanSmoke, FileSaveWritesTheTabsFileWithItsOwnLineEnds) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("save");
    std::string crlf = q.Home() + "crlf.s", lf = q.Home() + "lf.c";
    std::ofstream(crlf, std::ios::binary) << "start:\r\n  nop\r\n";
    std::ofstream(lf, std::ios::binary) << "int a;\nint b;\n";
    // Both files go through the same home folder, one start for each, so the second run begins
    // with the settings written by the first.
    for (const std::string& file : {crlf, lf}) {
        // The file is made an hour old so that the save gives a clearly later time. With a fresh
        // file, a coarse file clock could give both the same time and the check below would fail.
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
        auto before = std::filesystem::last_write_time(file);
        RunResult run = q.Start({file, "--command=57603"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(
            std::find(run.report.begin(), run.report.end(), "tab " + std::filesystem::path(file).filename().string()),
            run.report.end());
        EXPECT_GT(std::filesystem::last_write_time(file), before); // written, not left alone
    }
    // The time check shows that the file was written; this shows that the bytes came out the same,
    // CRLF in one file and plain line feeds in the other.
    EXPECT_EQ(::qor::test::ReadFileBytes(crlf), "start:\r\n  nop\r\n");
    EXPECT_EQ(::qor::test::ReadFileBytes(lf), "int a;\nint b;\n");
}

TEST(QorlanSmoke, StandAloneProgramIsRecordedInTheRecentFileList) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("program");
    // The extension matters: the .s file of the earlier test stays out of the recent-file list,
    // while this .src file must enter it.
    std::string program = q.Home() + "prog.src";
    std::ofstream(program, std::ios::binary) << "  .org 0\r\n";
    RunResult run = q.Start({program});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "tab prog.src"), run.report.end());
    // The File menu holds the new entry before it is ever opened.
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "recent 1 " + program), run.report.end());
    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(q.SettingsFile(), problems));
    EXPECT_EQ(written.GetString("Recent File List", "File1", ""), program);
}

TEST(QorlanSmoke, BuildWithoutAProjectAssemblesTheOpenProgramAndShowsItsListing) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("standalone");
    std::string program = q.Home() + "prog.src";
    // NOSUCH is there to cause an error message. The listing must be written and opened in a tab
    // all the same.
    std::ofstream(program, std::ios::binary) << "\tORG 0x400\r\nstart\tLI R1,5\r\n\tNOSUCH R2\r\n";
    // Build Only (Ctrl+F7): nothing to start.
    RunResult run = q.Start({program, "--command=32816"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "tab prog.lst"), run.report.end());
    // The program's messages show in the output pane; the project's pane stays hidden.
    EXPECT_NE(std::find(run.report.begin(), run.report.end(), "pane output"), run.report.end());
    EXPECT_EQ(std::find(run.report.begin(), run.report.end(), "pane build"), run.report.end());
    // Only the start of the line and the file name are checked, so the wording of the message can
    // change. The prefix "build" does not name the pane: the same report has "pane output" and no
    // "pane build".
    EXPECT_TRUE(std::any_of(run.report.begin(), run.report.end(), [](const std::string& line) {
        return line.rfind("build !E", 0) == 0 && line.find("prog.src") != std::string::npos;
    })) << ::testing::PrintToString(run.report);
    EXPECT_TRUE(fs::exists(q.Home() + "prog.lst"));
    EXPECT_TRUE(IsPng(q.Screenshot()));
}

TEST(QorlanSmoke, MenuCommandsReachTheTabTheFrameAndTheApplication) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("commands");
    std::string source = q.Home() + "a.s";
    std::ofstream(source, std::ios::binary) << "  nop\r\n";
    // File Close (the tab's), Office XP theme (the frame's), Autocomplete (the frame's), the
    // update-check switch (the application's).
    RunResult run = q.Start({source, "--command=57602", "--command=13012", "--command=7221", "--command=10373"});
    ASSERT_EQ(run.exitCode, 0);
    // With the tab closed this is the report of a fresh home, except that the theme is Office XP
    // and the update check has lost its mark.
    EXPECT_EQ(run.report, (std::vector<std::string>{"title Qorlan", "menu File", "menu View", "menu Project",
                                                    "menu Help", "checked View/Toolbar", "checked View/Status Bar",
                                                    "checked View/Visual Theme/Office XP", "status Ready"}));
    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(q.SettingsFile(), problems));
    EXPECT_EQ(written.GetInt("Settings", "visualstyle", -1), 2);
    // Autocomplete is on by default, as the test with a file on the command line shows, so one
    // command switches it off.
    EXPECT_EQ(written.GetInt("Settings", "autocomplete", -1), 0);
    EXPECT_EQ(written.GetInt("Settings", "CheckUpdates", -1), 0);
}

// Matches a whole report line. For a line of which only the beginning is known, the tests use
// any_of with rfind.
bool Has(const RunResult& run, const std::string& line) {
    return std::find(run.report.begin(), run.report.end(), line) != run.report.end();
}

TEST(QorlanSmoke, HiddenToolbarAndColouredTabsStayAcrossARestart) {
    QOR_REQUIRE_DISPLAY();
    // One object serves both starts, which is what carries the settings over; a second QorlanRun
    // with this name would wipe the home folder.
    QorlanRun q("restart");
    std::string source = q.Home() + "keep.s";
    std::ofstream(source, std::ios::binary) << "  nop\r\n";
    // Toolbar (59392) hidden, Status Bar (59393) hidden, Coloured Tabs (13001) on.
    RunResult first = q.Start({source, "--command=59392", "--command=59393", "--command=13001"});
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_FALSE(Has(first, "checked View/Toolbar"));
    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(q.SettingsFile(), problems));
    EXPECT_EQ(written.GetInt("WorkspaceLayout", "ToolBar", -1), 0);
    // The text of the pane layout is not pinned, only that one was stored.
    EXPECT_FALSE(written.GetString("WorkspaceLayout", "Panes", "").empty());

    // The commands are not given again: they are switches and would turn the bars back on. What
    // shows now can come only from the stored settings.
    RunResult second = q.Start({source});
    ASSERT_EQ(second.exitCode, 0);
    // Stops the test before the first line of an empty report is read.
    ASSERT_FALSE(second.report.empty());
    EXPECT_EQ(second.report[0], "title Qorlan - keep.s");
    EXPECT_FALSE(Has(second, "checked View/Toolbar"));
    EXPECT_FALSE(Has(second, "checked View/Status Bar"));
    EXPECT_TRUE(Has(second, "checked View/Visual Theme.../Coloured Tabs"));
    EXPECT_TRUE(IsPng(q.Screenshot()));
}

// The output pane of assembler projects in the frame: a build of the program opened alone shows
// its lines on the Build tab; the next start reopens the program from its browse file on the
// Project tab.
TEST(AsmOutputPaneGui, TheFrameShowsTheAssemblerProjectAndItsBuild) {
    QOR_REQUIRE_DISPLAY();
    QorlanRun q("asm-output");
    std::string program = q.Home() + "prog.src";
    std::ofstream(program, std::ios::binary) << "\tORG 0x400\r\nstart\tLI R1,5\r\n\tNOSUCH R2\r\n";
    RunResult built = q.Start({program, "--command=32816"});
    ASSERT_EQ(built.exitCode, 0);
    EXPECT_TRUE(Has(built, "pane output")) << ::testing::PrintToString(built.report);
    EXPECT_TRUE(Has(built, "output-tab Build"));
    EXPECT_TRUE(std::any_of(built.report.begin(), built.report.end(), [](const std::string& line) {
        return line.rfind("output !E prog.src(3)", 0) == 0;
    })) << ::testing::PrintToString(built.report);
    EXPECT_TRUE(IsPng(q.Screenshot()));
    // The second start depends on this file, so the test ends here if the build did not leave it.
    ASSERT_TRUE(fs::exists(q.Home() + "prog.dap"));

    // The same program without the build command: now the Project tab must be in front and list
    // the source, where the first run ended on the Build tab.
    RunResult reopened = q.Start({program});
    ASSERT_EQ(reopened.exitCode, 0);
    EXPECT_TRUE(Has(reopened, "pane output")) << ::testing::PrintToString(reopened.report);
    EXPECT_TRUE(Has(reopened, "output-tab Project"));
    EXPECT_TRUE(Has(reopened, "output prog.src"));
}

TEST(QorlanMenus, EveryCommandOfTheTablesHasAWindowId) {
    // A std::function, because the lambda calls itself by name for submenus, which a lambda held
    // in auto could not do here. Items with id 0 have no command to check, but their subitems are
    // still walked.
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.id != 0) {
                EXPECT_NE(ToWxId(item.id), WxNoCommandId) << item.id;
                // Going there and back also finds two commands that share a window id, since
                // FromWxId can return only one of them.
                EXPECT_EQ(FromWxId(ToWxId(item.id)), item.id);
            }
            walk(item.items);
        }
    };
    for (FrameMenuId id : {FrameMenuId::NoDocument, FrameMenuId::SourceDocument})
        walk(FrameMenu(id));
    for (const ToolbarButton& button : FrameToolbar()) {
        // Buttons with id 0 carry no command and are passed over.
        if (button.id) {
            EXPECT_NE(ToWxId(button.id), WxNoCommandId);
        }
    }
}

} // namespace
} // namespace qor

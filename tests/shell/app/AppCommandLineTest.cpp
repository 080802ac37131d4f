// The application's start and end: order of the start-up steps, command line, placement, and
// the profile written back.
#include "shell/app/AppCommandLine.h"
#include "shell/app/AppCore.h"
#include "tests/shell/support/AppFakes.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace qor {
namespace {

// All host steps go into one log, so a test can check their order as well as their presence. The
// one monitor of 1920 by 1080 decides which saved rectangles count as on screen, and
// `frameCreates` set to false plays a main frame that fails to open.
struct FakeHost : AppStartupHostIf {
    std::vector<std::string> calls;
    bool frameCreates = true;
    std::vector<ScreenRect> monitors = {{0, 0, 1920, 1080}};
    bool CreateMainFrame() override {
        calls.push_back("CreateMainFrame");
        return frameCreates;
    }
    void AcceptDroppedFiles() override { calls.push_back("AcceptDroppedFiles"); }
    DocumentId OpenDocumentFile(const std::string& path) override {
        calls.push_back("Open " + path);
        return 1;
    }
    std::vector<ScreenRect> Monitors() const override { return monitors; }
    void ShowMaximised() override { calls.push_back("ShowMaximised"); }
    void ShowNormal(const ScreenRect& r) override {
        calls.push_back("ShowNormal " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
};

// The first argument that is not an option becomes the file, so "b.c" after "a.c" is dropped, and
// the unknown "-x" is skipped. After "--" even "-odd.s" is a file name, and so is a lone "-". Both
// "-Embedding" and "--automation" set the embedded flag, and a file given beside them is still
// parsed.
TEST(AppCommandLine, FileAndOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        bool embedded;
    } cases[] = {
        {{}, "", false},
        {{"some.s"}, "some.s", false},
        {{"-x", "a.c", "b.c"}, "a.c", false},
        {{"--", "-odd.s"}, "-odd.s", false},
        {{"-Embedding"}, "", true},
        {{"--automation", "a.c"}, "a.c", true},
        {{"-"}, "-", false},
        {{"--screenshot=/tmp/a b.png", "--quit", "x.s"}, "x.s", false},
    };
    for (const Case& c : cases) {
        AppCommandLine line = ParseAppCommandLine(c.args);
        EXPECT_EQ(line.fileName, c.file);
        EXPECT_EQ(line.embedded, c.embedded);
    }
    AppCommandLine scripted = ParseAppCommandLine({"--screenshot=/tmp/a b.png", "--report=r.txt", "--quit"});
    EXPECT_EQ(scripted.screenshotPath, "/tmp/a b.png");
    EXPECT_EQ(scripted.reportPath, "r.txt");
    EXPECT_TRUE(scripted.quitAfterStart);
    // Commands keep their given order. The values 0, 70000 and the malformed 12x are dropped one
    // by one, without spoiling the valid ones around them.
    AppCommandLine commands =
        ParseAppCommandLine({"--command=57602", "--command=0", "--command=70000", "--command=12x", "--command=13012"});
    EXPECT_EQ(commands.commands, (std::vector<uint32_t>{57602, 13012}));
}

// With no profile on disk the start must still succeed, and the exit must write a complete
// profile: it reads back equal to the defaults and holds 30 values under "Settings". Bin is the
// folder of the program path given to the constructor, with its closing slash.
TEST(AppStartup, FreshProfileStartsMaximisedAndWritesEveryDefault) {
    std::string dir = test::AppScratchFolder("startup-fresh");
    std::string profile = dir + "config/Qorlan/Qorlan.ini";
    QorAppCore app(profile, dir + "opt/bin/qorlan");
    FakeHost host;
    ASSERT_TRUE(app.InitInstance(host, {}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"CreateMainFrame", "AcceptDroppedFiles", "ShowMaximised"}));

    std::string error;
    ASSERT_TRUE(app.ExitInstance(error)) << error;
    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(profile, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(ReadProfileSettings(written), ProfileSettings{});
    EXPECT_EQ(written.ValueNames("Settings").size(), 30u);
    EXPECT_EQ(written.GetString("CProject", "Bin", ""), dir + "opt/bin/");
}

// The file is opened after the frame accepts drops but before the window is placed. Opening
// "some.s" this way leaves the recent-file flag clear.
TEST(AppStartup, CommandLineFileOpensBeforePlacement) {
    std::string dir = test::AppScratchFolder("startup-file");
    QorAppCore app(dir + "q.ini", dir + "bin/qorlan");
    FakeHost host;
    ASSERT_TRUE(app.InitInstance(host, {"some.s"}));
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"CreateMainFrame", "AcceptDroppedFiles", "Open some.s", "ShowMaximised"}));
    EXPECT_FALSE(app.RecentFileFlag());
}

// The embedded option suppresses both the opening of "x.c" and the placement, while the frame is
// still created and accepts drops.
TEST(AppStartup, EmbeddedStartOpensAndPlacesNothing) {
    std::string dir = test::AppScratchFolder("startup-embedded");
    QorAppCore app(dir + "q.ini", dir + "bin/qorlan");
    FakeHost host;
    ASSERT_TRUE(app.InitInstance(host, {"-Embedding", "x.c"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"CreateMainFrame", "AcceptDroppedFiles"}));
}

// The profile stores a position and a size, whereas ShowNormal takes edges: 40 + 800 gives the
// right edge 840 and 30 + 600 the bottom edge 630. Clearing winmaxi is needed, since a fresh
// profile starts maximised.
TEST(AppStartup, SavedRectangleOnScreenIsRestored) {
    std::string dir = test::AppScratchFolder("startup-rect");
    SettingsStore preset;
    preset.SetInt("Settings", "winmaxi", 0);
    preset.SetInt("Settings", "winX", 40);
    preset.SetInt("Settings", "winY", 30);
    preset.SetInt("Settings", "winW", 800);
    preset.SetInt("Settings", "winH", 600);
    std::string error;
    ASSERT_TRUE(preset.Save(dir + "q.ini", error));
    QorAppCore app(dir + "q.ini", dir + "bin/qorlan");
    FakeHost host;
    ASSERT_TRUE(app.InitInstance(host, {}));
    EXPECT_EQ(host.calls.back(), "ShowNormal 40,30,840,630");
}

// A left edge of 20000 lies far beyond the 1920 wide monitor, so the window starts maximised
// although winmaxi was stored as 0.
TEST(AppStartup, OffScreenPositionAndBadThemeAreWrittenBackMended) {
    std::string dir = test::AppScratchFolder("startup-mend");
    SettingsStore preset;
    preset.SetInt("Settings", "winmaxi", 0);
    preset.SetInt("Settings", "winX", 20000);
    preset.SetInt("Settings", "winW", 800);
    preset.SetInt("Settings", "winH", 600);
    preset.SetInt("Settings", "visualstyle", 12);
    preset.SetString("Settings", "InstallerSkip", "2.1");
    std::string error;
    ASSERT_TRUE(preset.Save(dir + "q.ini", error));

    QorAppCore app(dir + "q.ini", dir + "bin/qorlan");
    FakeHost host;
    ASSERT_TRUE(app.InitInstance(host, {}));
    EXPECT_EQ(host.calls.back(), "ShowMaximised");
    ASSERT_TRUE(app.ExitInstance(error)) << error;

    SettingsStore written;
    std::vector<std::string> problems;
    ASSERT_TRUE(written.Load(dir + "q.ini", problems));
    // Only the maximised state is mended for the window: it is written back as 1 while winX keeps
    // its 20000. The theme 12 is out of range and returns as the default 7. InstallerSkip comes
    // through the rewrite unchanged.
    EXPECT_EQ(written.GetInt("Settings", "winmaxi", -1), 1);
    EXPECT_EQ(written.GetInt("Settings", "winX", -1), 20000);
    EXPECT_EQ(written.GetInt("Settings", "visualstyle", -1), 7);
    EXPECT_EQ(written.GetString("Settings", "InstallerSkip", ""), "2.1");
}

// When the frame cannot be created, the start stops before any further host call, so "a.c" is not
// opened. ExitInstance still reports success but must not create a profile, because the start
// never completed.
TEST(AppStartup, FailedStartWritesNothing) {
    std::string dir = test::AppScratchFolder("startup-fail");
    QorAppCore app(dir + "q.ini", dir + "bin/qorlan");
    FakeHost host;
    host.frameCreates = false;
    EXPECT_FALSE(app.InitInstance(host, {"a.c"}));
    EXPECT_EQ(host.calls, std::vector<std::string>{"CreateMainFrame"});
    std::string error;
    EXPECT_TRUE(app.ExitInstance(error));
    EXPECT_FALSE(std::filesystem::exists(dir + "q.ini"));
}

} // namespace
} // namespace qor

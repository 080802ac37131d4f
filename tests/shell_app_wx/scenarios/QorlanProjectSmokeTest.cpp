// Starts qorlan with a project file on its command line and checks that the project opened:
// the title, the project tree and the restored windows, and the project file saved at close.
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReportLines(const std::string& text) {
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

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(QorlanProjectSmoke, ProjectOnTheCommandLineOpensWithItsTreeAndWindows) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string folder = test::ScratchRoot() + "qorlan/";
    const std::string home = folder + "project-home/";
    const std::string project = folder + "demo/";
    fs::remove_all(home);
    fs::remove_all(project);
    fs::create_directories(home + "config");
    // The project names the installation's include and library folders, which the build tree has
    // beside the program's bin/ folder: the load asks nothing about them.
    fs::copy(QOR_PROJECT_FIXTURES "/demo", project, fs::copy_options::recursive);

    const std::string report = home + "report.txt";
    const std::string screenshot = folder + "project-demo.png";
    std::vector<std::string> args = {QORLAN_PROGRAM, "--screenshot=" + screenshot, "--report=" + report, "--quit",
                                     project + "demo.dcp"};
    std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "config"};
    for (const char* keep : {"DISPLAY", "PATH", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(keep))
            env.push_back(std::string(keep) + "=" + value);
    test::ProgramRequest request{args, "", env, std::chrono::seconds(90)};
    ASSERT_EQ(test::RunProgram(request).exitStatus, 0);

    const std::vector<std::string> lines = ReportLines(test::ReadFileBytes(report));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("title Qorlan - demo", 0), 0u) << lines[0];
    // The tabs in the order of [WINDOWS]; the first is the most recent and selected.
    std::vector<std::string> tabs;
    for (const std::string& line : lines)
        if (line.rfind("tab ", 0) == 0)
            tabs.push_back(line);
    EXPECT_EQ(tabs, (std::vector<std::string>{"tab util.s", "tab main.s"}));
    EXPECT_TRUE(Has(lines, "pane build"));
    EXPECT_TRUE(Has(lines, "tree Sources")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "tree   src\\main.s"));
    EXPECT_TRUE(Has(lines, "tree Includes"));
    EXPECT_EQ(test::ReadFileBytes(screenshot).substr(0, 4), "\x89PNG");

    // Closing saved the project: its other configuration as it was, a backup beside it.
    const std::string saved = test::ReadFileBytes(project + "demo.dcp");
    EXPECT_NE(saved.find("[CONFIG]\r\nRelease\r\n[TARGETDIR]\r\nout\\release\\\r\n\r\n"), std::string::npos);
    EXPECT_NE(saved.find("[WINDOWS]\r\nsrc\\util.s;12;12;0\r\nsrc\\main.s;40;45;0\r\n"), std::string::npos) << saved;
    EXPECT_EQ(test::ReadFileBytes(project + "demo.bkp"), saved);
}

} // namespace
} // namespace qor

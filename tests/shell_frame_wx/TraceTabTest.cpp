// The build pane as the running program shows it: a start without a project leaves the hidden
// pane without its controls; a project whose configuration has trace on, opened from the command
// line, brings the pane with the watch list on its Watch page and the "Trace" tab with its enable
// box, hold box and list, all handed to the pane before its controls existed; the project's load
// reaches the pane through the frame's own project services, never through a test's call of the
// pane's model.
#include "QorlanInProcess.h"

#include "debugviews/wx/CSymbolListView.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <wx/bookctrl.h>

namespace qor {
namespace {

// The build pane's tab control: the book whose first and sixth tabs are "Project" and "Info".
wxBookCtrlBase* BuildPaneTabs(wxWindow* window) {
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window);
        book && book->GetPageCount() >= 6 && book->GetPageText(0) == "Project" && book->GetPageText(5) == "Info")
        return book;
    for (wxWindow* child : window->GetChildren())
        if (wxBookCtrlBase* found = BuildPaneTabs(child))
            return found;
    return nullptr;
}

bool HoldsWatchList(wxWindow* window) {
    for (wxWindow* child : window->GetChildren())
        if (dynamic_cast<CSymbolListView*>(child) || HoldsWatchList(child))
            return true;
    return false;
}

TEST(QorlanBuildPane, AStartWithoutAProjectMakesNoBuildPaneControls) {
    test::QorlanInProcess qorlan("build-pane-none");
    std::string why;
    if (!qorlan.Start({}, why))
        GTEST_SKIP() << why;
    qorlan.Settle();
    EXPECT_EQ(BuildPaneTabs(&qorlan.Frame()), nullptr);
    EXPECT_FALSE(HoldsWatchList(&qorlan.Frame()));
    qorlan.Close(true);
}

TEST(QorlanTraceTab, AProjectWithTraceOnShowsTheBuildPanesTraceTab) {
    const std::string folder = test::ScratchFolder("traced");
    std::filesystem::copy(test::FixturePath("traced"), folder, std::filesystem::copy_options::recursive);
    test::WriteFileBytes(folder + "main.s", "\tPUBLIC\t_main\r\n\tSEGMENT\tCODE\r\n_main\tSJMP\t_main\r\n");
    test::QorlanInProcess qorlan("trace-tab");
    std::string why;
    if (!qorlan.Start({folder + "traced.dcp"}, why))
        GTEST_SKIP() << why;
    wxBookCtrlBase* tabs = nullptr;
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        tabs = BuildPaneTabs(&qorlan.Frame());
        return tabs && tabs->GetPageCount() == 7;
    })) << qorlan.Shown();
    EXPECT_TRUE(tabs->IsShownOnScreen());
    EXPECT_TRUE(HoldsWatchList(tabs->GetPage(2)));
    EXPECT_EQ(tabs->GetPageText(6), "Trace");
    // The page holds the boxes of the trace engine: the enable box (1277) and the list (3102).
    wxWindow* page = tabs->GetPage(6);
    EXPECT_NE(page->FindWindow(1277), nullptr);
    EXPECT_NE(page->FindWindow(3102), nullptr);
    qorlan.Close(true);
}

} // namespace
} // namespace qor

// Trace from the TRACE statement to the screen: a project with TRACE statements in an assembler
// source and in a C source, built headless with qorbuild, opened in the running program and run
// on the simulated chip to a breakpoint behind the last statement. Every record the program wrote
// is a row of the build pane's Trace tab with the values the program traced, in the order they
// were written; "Save trace to file..." of the tab's menu writes the same rows as a page.
#include "ProjectSession.h"
#include "SessionEnd.h"

#include "debugviews/wx/TracePane.h"
#include "platform/wx/WxCommandIds.h"
#include "shell/buildpane/TraceFilterMenu.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>

namespace qor {
namespace {

// main.s, 0-based: the loop behind the last statement.
constexpr int TracedLoopLine = 11;

struct TraceRow {
    std::string source, variable, text, values;
};

// The Trace tab's rows: the source, variable, text and value columns.
std::vector<TraceRow> TraceRowsOf(wxListCtrl& list) {
    std::vector<TraceRow> rows;
    for (long row = 0; row < list.GetItemCount(); ++row)
        rows.push_back({list.GetItemText(row, 0).ToStdString(), list.GetItemText(row, 2).ToStdString(),
                        list.GetItemText(row, 3).ToStdString(), list.GetItemText(row, 4).ToStdString()});
    return rows;
}

std::string DescribeTraceRows(const std::vector<TraceRow>& rows) {
    std::string text;
    for (const TraceRow& row : rows)
        text += row.source + " | " + row.variable + " | " + row.text + " | " + row.values + "\n";
    return text;
}

TEST(QorlanTraceEndToEnd, RecordsOfAssemblerAndCReachTheTraceTabAndItsPage) {
    const std::string folder = test::BuildFixtureProject("tracerun", "trace-e2e");
    if (HasFailure())
        return;
    test::QorlanInProcess qorlan("trace-e2e");
    test::KyvSimProcess sim;
    test::StartProjectSession(qorlan, sim, folder + "tracerun.dcp", {"--chip", "QORC231", "--board", "usb3"});
    if (IsSkipped() || HasFatalFailure())
        return;

    // The Trace tab, its "ON" box checked as the user checks it while the core is halted.
    auto* list = dynamic_cast<wxListCtrl*>(qorlan.Frame().FindWindow(TracePane::ListId));
    ASSERT_NE(list, nullptr) << qorlan.Shown();
    test::ChooseTabOf(qorlan, list);
    auto* enable = dynamic_cast<wxCheckBox*>(qorlan.Frame().FindWindow(TracePane::EnableId));
    ASSERT_NE(enable, nullptr);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return enable->IsEnabled(); })) << qorlan.Shown();
    if (!enable->GetValue()) {
        enable->SetValue(true);
        wxCommandEvent click(wxEVT_CHECKBOX, enable->GetId());
        click.SetEventObject(enable);
        click.SetInt(1);
        enable->ProcessWindowEvent(click);
    }

    // A breakpoint on the loop, and Go: the program traced four values on its way there.
    const std::string main = folder + "main.s";
    ASSERT_TRUE(qorlan.Frame().OpenFile(main));
    ASSERT_TRUE(qorlan.WaitUntil(
        [&] { return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Path().ends_with("main.s"); }));
    qorlan.ActiveEditor()->GotoLine(TracedLoopLine);
    qorlan.Command(FrameCommandId::ToggleBreakpoint);
    qorlan.Command(FrameCommandId::Go);
    ASSERT_TRUE(qorlan.WaitUntil(
        [&] { return test::ProjectSessionHalted(qorlan) && test::ExecutionMarkLine(qorlan) == TracedLoopLine; },
        std::chrono::seconds(60)))
        << test::ExecutionMarkLine(qorlan) << "\n"
        << qorlan.Shown();
    qorlan.WaitUntil([&] { return list->GetItemCount() >= 4; }, std::chrono::seconds(10));
    const std::vector<TraceRow> rows = TraceRowsOf(*list);
    ASSERT_EQ(rows.size(), 4u) << DescribeTraceRows(rows) << qorlan.Shown();
    const TraceRow expected[] = {
        {"main.s(8)", "r5", "start=1234", "1234"},
        {"values.c(8)", "n", "n=42", "42"},
        {"values.c(10)", "level", "level=9", "9"},
        {"main.s(11)", "r5", "end=77", "77"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(DescribeTraceRows({rows[i]}));
        EXPECT_TRUE(rows[i].source.ends_with(expected[i].source));
        EXPECT_EQ(rows[i].variable, expected[i].variable);
        EXPECT_EQ(rows[i].text, expected[i].text);
        EXPECT_EQ(rows[i].values, expected[i].values);
    }

    // "Save trace to file..." from the list's menu: the page holds each row's cells.
    // The chooser offers the project's folder and name; the user takes them.
    const std::string page = folder + "tracerun.html";
    qorlan.Dialogs().ChooseFile("", page);
    wxCommandEvent save(wxEVT_MENU, ToWxId(TraceMenuId::SaveTrace));
    list->ProcessWindowEvent(save);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return std::filesystem::exists(page); }, std::chrono::seconds(60)))
        << qorlan.Shown();
    const std::string html = test::ReadFileBytes(page);
    size_t at = 0;
    for (const TraceRow& row : rows)
        for (const std::string& cell : {row.source, row.variable, row.text, row.values}) {
            const size_t found = html.find("<TD>" + cell + "</TD>", at);
            ASSERT_NE(found, std::string::npos) << cell << " after " << at << "\n" << html;
            at = found;
        }

    test::EndSessionAndClose(qorlan, sim);
}

} // namespace
} // namespace qor

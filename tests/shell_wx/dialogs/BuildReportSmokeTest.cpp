// The Build Report window on a real display: the list with its headings and rows, the stack and
// map controls only with a project, and "Detailed MAP" handing the map's path (blanks and all)
// to the IDE's editor. A picture of the report is kept.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "shell/wx/dialogs/BuildReportDialog.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>

using namespace qor;

TEST(BuildReportSmoke, ProjectReportOpensTheMapInTheEditor) {
    QOR_REQUIRE_WX();
    BuildReportRows rows;
    rows.withProject = true;
    rows.stackTop = "0400:0074";
    rows.mapPath = "/work/my project/out/prog.mp";
    rows.Add(ReportSection::Rom, ReportAddressRow("CODE", 0x400, 0x200));
    rows.Add(ReportSection::Ram, ReportAddressRow("XDATA", 0x04000100, 0x40));
    rows.Add(ReportSection::Iram, ReportShortRow("IDATA", 0x20, 0x10));
    rows.Add(ReportSection::FastRam, ReportAddressRow("FASTDATA", 0x08E80100, 0x20));
    std::string opened;
    auto* dialog = new CReport(nullptr, rows, [&opened](const std::string& path) { opened = path; });
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->Show();
    auto* list = dynamic_cast<wxListCtrl*>(dialog->Item(CReport::IdList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 11);
    EXPECT_EQ(FromWx(list->GetItemText(10, 1)), "08E8:0100");
    EXPECT_TRUE(dialog->Item(CReport::IdDetailedMap)->IsShown());

    wxCommandEvent click(wxEVT_BUTTON, CReport::IdDetailedMap);
    click.SetEventObject(dialog->Item(CReport::IdDetailedMap));
    dialog->Item(CReport::IdDetailedMap)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(opened, "/work/my project/out/prog.mp");

    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchRoot() + "build-report.png", error)) << error;
    dialog->Destroy();
    test::SettleWx(100);
}

TEST(BuildReportSmoke, WithoutAProjectTheStackAndMapAreHidden) {
    QOR_REQUIRE_WX();
    BuildReportRows rows;
    rows.Add(ReportSection::Rom, ReportRelocatableRow("text", 0x120));
    auto* dialog = new CReport(nullptr, rows, {});
    for (uint32_t id : {CReport::IdStackLabel, CReport::IdStackTop, CReport::IdDetailedMap})
        EXPECT_FALSE(dialog->Item(id)->IsShown()) << id;
    dialog->Destroy();
    test::SettleWx(100);
}

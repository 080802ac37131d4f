// The build pane's Trace page on a real display: drained records appear as rows with their six
// columns, and a click on a row opens the statement's source with its whole line selected (an
// LF file, whose line ends are one character). A picture of the pane is saved.
#include "WxTestApp.h"

#include "debugviews/wx/TracePane.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/buildpane/TraceSourceLine.h"
#include "shell/wx/editor/WxEditorControl.h"
#include "tests/debug/support/TraceRig.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <fstream>

namespace qor {
namespace {

TEST(TracePaneGui, RowsShowAndAClickSelectsTheSourceLine) {
    QOR_REQUIRE_WX();
    const std::string folder = test::ScratchFolder(); // ends with a separator
    {
        std::ofstream source(folder + "main.c", std::ios::binary);
        source << "    TRACE(\"v=%d\", v);\n    TRACE(\"w=%u\", w);\n    TRACE(\"+ and %d\", v);\n";
    }
    test::CTraceRig rig;
    TraceProgram program = rig.trace.Program();
    program.projectFolder = folder;
    rig.trace.SetProgram(program);
    ASSERT_TRUE(rig.Load({{"v", "C", 1, "v=%d"}, {"w", "C", 1, "w=%u"}, {"v", "C", 1, "+ and %d"}}));
    // Records of statements 0 and 1 (lines 1 and 2), the second continued by statement 2.
    for (uint8_t byte : {0x00, 0x05, 0x01, 0x07, 0x02, 0x09})
        rig.trace.PutByte(byte, 1500);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "trace", wxDefaultPosition, wxSize(900, 420));
    auto* pane = new TracePane(frame, rig.trace);
    WxEditorControl editor;
    ASSERT_TRUE(editor.Create(frame, wxID_ANY, wxDefaultPosition, wxSize(900, 160)));
    editor.Init();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane, 1, wxEXPAND);
    sizer->Add(editor.Control(), 0, wxEXPAND);
    frame->SetSizer(sizer);
    std::vector<std::pair<std::string, int32_t>> opened;
    pane->List().openSourceLine = [&](const std::string& path, int32_t line) {
        opened.emplace_back(path, line);
        ASSERT_TRUE(editor.LoadFile(path));
        SelectWholeSourceLine(editor, line);
    };
    frame->Show();
    test::SettleWx(50);

    TraceListView& list = pane->List();
    EXPECT_TRUE(list.Drain());
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetColumnCount(), 6);
    const char* const first[] = {"main.c(1)", "1.500    ", "v", "v=5", "5", "%d"};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(list.GetItemText(0, column).utf8_string(), first[column]) << column;
    EXPECT_EQ(list.GetItemText(1, 3).utf8_string(), "w=7 and 9");
    EXPECT_FALSE(list.Drain());

    wxListEvent click(wxEVT_LIST_ITEM_SELECTED, list.GetId());
    click.m_itemIndex = 1;
    click.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(click);
    test::SettleWx(50);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, folder + "main.c");
    EXPECT_EQ(opened[0].second, 1);
    EXPECT_EQ(editor.GetSelectedText(), "    TRACE(\"w=%u\", w);");

    list.Refresh();
    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "trace-pane.png", error)) << error;
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace
} // namespace qor

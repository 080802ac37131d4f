// The watch list on a real display: a structure expanded and collapsed with the keyboard, a
// dropped text that becomes a row, a value changed by a stop drawn in the changed colour, and a
// picture of the list.
#include "WxTestApp.h"

#include "debug/target/CoreRegisters.h"
#include "debugviews/wx/CSymbolListView.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

using namespace qor;

namespace {

TEST(WatchListGui, ExpandsWithTheKeyboardAndTakesDroppedText) {
    QOR_REQUIRE_WX();
    DebugInfo info;
    bool iram = false;
    ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
    info.OpenTag("tagPOINT", 2, false);
    info.AddMember("x", 0, info.ParseTypeSpec(iram, "I", false));
    info.AddMember("y", 1, info.ParseTypeSpec(iram, "I", false));
    info.CloseTag();
    info.AddGlobal("pt", 0x120, info.ParseTypeSpec(iram, "S[tagPOINT]", false), false, true);
    info.AddGlobal("count", 0x100, info.ParseTypeSpec(iram, "I", false), false, true);
    info.FinishTypes();
    test::RecordingTargetAccess target;
    target.SetRunState(ITargetAccess::RunStateHalted);
    for (int index = 0; index < CoreRegister::Count; ++index)
        target.SetRegister(index, 0);
    target.SetMemory(0x120, 3);
    target.SetMemory(0x121, 4);
    target.SetMemory(0x100, 0x2A);

    WatchEnvironment env(info);
    env.target = &target;
    WatchTreeModel model(env, true);
    ASSERT_TRUE(model.AddExpression("pt"));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Watch");
    auto* list = new CSymbolListView(frame, wxID_ANY, model);
    frame->SetClientSize(520, 200);
    frame->Show();
    test::SettleWx(100);
    list->SetFocus();
    list->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    test::SettleWx(50);

    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    test::SettleWx(100);
    EXPECT_EQ(list->GetItemCount(), 4) << "pt, x, y and <new>";
    EXPECT_EQ(list->GetItemText(1, 0), "  x");
    EXPECT_EQ(list->GetItemText(1, 1), "3");

    sim.Char(WXK_LEFT);
    test::SettleWx(100);
    EXPECT_EQ(list->GetItemCount(), 2);

    // What a drop hands the list's drop target.
    auto* drop = dynamic_cast<wxTextDropTarget*>(list->GetDropTarget());
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->OnDropText(10, 10, "count"));
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 0), "count");
    EXPECT_EQ(list->GetItemText(1, 1), "42");

    sim.Char(WXK_RIGHT);
    test::SettleWx(200);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "watch-list.png", error)) << error;
    frame->Destroy();
    test::SettleWx(50);
}

// The colour the list draws a row's text in, as the toolkit's list takes it for painting.
wxColour DrawnColour(CSymbolListView& list, long row) {
    return list.GetItemTextColour(row);
}

TEST(WatchListGui, AValueChangedByAStopIsDrawnInTheChangedColour) {
    QOR_REQUIRE_WX();
    DebugInfo info;
    bool iram = false;
    ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
    info.AddGlobal("count", 0x100, info.ParseTypeSpec(iram, "I", false), false, true);
    info.AddGlobal("limit", 0x101, info.ParseTypeSpec(iram, "I", false), false, true);
    info.FinishTypes();
    test::RecordingTargetAccess target;
    target.SetRunState(ITargetAccess::RunStateHalted);
    for (int index = 0; index < CoreRegister::Count; ++index)
        target.SetRegister(index, 0);
    target.SetMemory(0x100, 1);
    target.SetMemory(0x101, 9);

    WatchEnvironment env(info);
    env.target = &target;
    WatchTreeModel model(env, true);
    ASSERT_TRUE(model.AddExpression("count"));
    ASSERT_TRUE(model.AddExpression("limit"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Watch");
    auto* list = new CSymbolListView(frame, wxID_ANY, model);
    frame->SetClientSize(520, 200);
    frame->Show();
    test::SettleWx(100);
    list->UpdateValues(WatchFormat::Default);
    test::SettleWx(100);
    EXPECT_EQ(list->GetItemText(0, 1), "1");
    EXPECT_NE(DrawnColour(*list, 0), wxColour(200, 0, 0));

    // The core stops again with count changed and limit as it was; the list is refreshed as
    // after every stop, and painted.
    target.SetMemory(0x100, 2);
    list->UpdateValues(WatchFormat::Default);
    test::SettleWx(200);
    EXPECT_EQ(list->GetItemText(0, 1), "2");
    EXPECT_EQ(DrawnColour(*list, 0), wxColour(200, 0, 0));
    EXPECT_EQ(list->GetItemText(1, 1), "9");
    EXPECT_NE(DrawnColour(*list, 1), wxColour(200, 0, 0));
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "watch-list-changed.png", error)) << error;

    // The next stop leaves it as it was: black again.
    list->UpdateValues(WatchFormat::Default);
    test::SettleWx(200);
    EXPECT_EQ(list->GetItemText(0, 1), "2");
    EXPECT_NE(DrawnColour(*list, 0), wxColour(200, 0, 0));
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace

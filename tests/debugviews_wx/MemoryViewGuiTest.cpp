// The memory view on a real display: it opens on an expression, shows its words in columns wide
// enough for them, evaluates a typed expression after the typing delay, and a picture of it is
// saved.
#include "WxTestApp.h"

#include "debug/target/CoreRegisters.h"
#include "debugviews/wx/CMemoryView.h"
#include "platform/FileChooser.h"
#include "platform/LruList.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/stopwatch.h>

using namespace qor;

namespace {

TEST(MemoryViewGui, OpensOnAnExpressionAndShowsWords) {
    QOR_REQUIRE_WX();
    DebugInfo info;
    bool iram = false;
    ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
    info.AddGlobal("table", 0x200, info.ParseTypeSpec(iram, "A[40:20]I", false), false, true);
    info.AddGlobal("big", 0x300, info.ParseTypeSpec(iram, "L", false), false, true);
    info.FinishTypes();
    test::RecordingTargetAccess target;
    target.SetRunState(ITargetAccess::RunStateHalted);
    for (int index = 0; index < CoreRegister::Count; ++index)
        target.SetRegister(index, 0);
    for (uint16_t i = 0; i < 20; ++i)
        target.SetMemory(0x200 + i, static_cast<uint16_t>(0x4100 + 0x41 + i));
    WatchEnvironment env(info);
    env.target = &target;
    MonotonicClock clock;
    LruList history("LRU-QUICKWATCH", 2);
    history.Touch("table")->numbers[0] = 20;
    test::ScriptedFileChooser files;

    auto* view = new CMemoryView(nullptr, env, clock, history, files, "Demo", test::ScratchRoot());
    view->Show();
    view->SetExpression(nullptr, 0);
    test::SettleWx(100);
    auto* list = dynamic_cast<wxListCtrl*>(view->FindWindow(CMemoryView::ListId));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetColumnCount(), 10);
    EXPECT_EQ(list->GetItemText(0, 1), "4141");
    EXPECT_EQ(list->GetItemText(2, 5), "----");
    EXPECT_EQ(list->GetItemText(0, 9), "AABACADAEAFAGAHA");
    // Every column is wide enough for what it shows in the list's font with the cell's padding
    // (a character's width): the address whole, not "0000:0...".
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        const int text = list->GetTextExtent(list->GetItemText(0, column)).x + list->GetCharWidth();
        EXPECT_GE(list->GetColumnWidth(column), text) << column << " " << list->GetItemText(0, column);
    }

    // Typed text is evaluated once the typing delay has passed.
    auto* box = dynamic_cast<wxComboBox*>(view->FindWindow(CMemoryView::ExpressionId));
    ASSERT_NE(box, nullptr);
    box->SetValue("big");
    wxStopWatch watch;
    while (list->GetItemCount() != 1 && watch.Time() < 3000)
        test::SettleWx(50);
    EXPECT_EQ(list->GetItemCount(), 1) << view->Model().TypingPending() << " " << view->Model().CurrentText();
    EXPECT_EQ(view->Model().CurrentText(), "big");

    view->SetExpression(nullptr, 0);
    test::SettleWx(200);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(view, test::ScratchRoot() + "memory-view.png", error)) << error;
    view->Destroy();
    test::SettleWx(50);
}

} // namespace

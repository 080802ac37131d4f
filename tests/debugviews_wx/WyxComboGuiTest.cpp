// The debug bar's core combo on a real display: one entry per Wyx core of a QORC242, each drawn
// with its text and a disc in its state's colour while a session runs, and a picture of the list.
#include "WxTestApp.h"

#include "tests/debugviews_wx/support/DebugBarWindow.h"

#include "debug/wyx/WyxCoreCombo.h"
#include "debugviews/wx/CDebugWyx.h"
#include "debugviews/wx/WyxCoreComboBox.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using namespace qor;

namespace {

// Puts the first seven core slots of the model's store into chosen states, then checks the combo's
// texts and the pixels it paints against that store. The combo is filled before the store is set
// up and not filled again, so the texts checked afterwards must come from the slots' current
// contents. The rows are painted into a bitmap, which makes each disc's colour readable without
// opening the list.
TEST(WyxComboGui, DrawsTheCoresInTheirStateColours) {
    QOR_REQUIRE_WX();
    test::DebugBarWindow window("QORC242", "Qorlan Wyx cores");
    ASSERT_TRUE(window.parsed);
    TargetProfile& profile = window.profile;
    DebugBarModel& model = *window.model;
    CDebugWyx* bar = window.bar;
    wxFrame* frame = window.frame;
    frame->Show();
    model.ResetDebugState();
    model.SetRunState(DebugBarModel::Halted);

    auto* combo = dynamic_cast<WyxCoreComboBox*>(bar->Control(10301));
    ASSERT_NE(combo, nullptr);
    wyx::FillWyxCoreCombo(*combo, profile.Cpu().flags);
    ASSERT_EQ(combo->GetCount(), 16u);
    EXPECT_EQ(combo->GetSelection(), 0);

    wyx::WyxBreakpointStore& store = model.Store();
    store.SetProgram("ALGO", "", 0, 0, -1, 0);
    // Slot 0 keeps this state; the others are overwritten below, so the seven rows cover different
    // cases.
    for (int slot = 0; slot <= 6; ++slot)
        store.Slot(slot).SetState(wyx::WyxCoreSlot::NoProgram);
    for (int slot = 1; slot <= 4; ++slot) {
        // FindProgram relies on the SetProgram call above having registered ALGO.
        store.Slot(slot).AttachProgram(store.FindProgram("ALGO"), nullptr);
        store.Slot(slot).SetState(slot);
    }
    store.Slot(5).SetState(wyx::WyxCoreSlot::UnknownProgram);
    store.Slot(6).SetState(wyx::WyxCoreSlot::Unexamined);
    // Entries count down from the top core: entry 5 is 63 - 5 = 58 at 83Fh - 5 = 83Ah.
    EXPECT_EQ(combo->ItemText(0), "#63 (83Fh)");
    EXPECT_EQ(combo->ItemText(1), "#62 (83Eh, ALGO)");
    EXPECT_EQ(combo->ItemText(5), "#58 (83Ah, <unknown>)");

    // The open list drawn into a picture: the disc of each entry in its state's colour.
    const int rowHeight = 20, width = 200, rows = 7;
    wxBitmap picture(width, rowHeight * rows);
    {
        // The block ends the DC's hold on the bitmap before it is converted; clearing comes first
        // because a new bitmap's contents are undefined.
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        for (int item = 0; item < rows; ++item)
            combo->PaintItem(dc, wxRect(0, item * rowHeight, width, rowHeight), item, false);
    }
    const wxImage image = picture.ConvertToImage();
    for (int item = 0; item < rows; ++item) {
        const uint32_t expected = wyx::WyxCoreStateColour(store.Slot(item).State());
        // The sample is the middle of a square at the row's left end: row 3 gives x = 10, y = 70.
        const int x = rowHeight / 2, y = item * rowHeight + rowHeight / 2;
        // The state colour holds red in its lowest byte, then green, then blue.
        EXPECT_EQ(image.GetRed(x, y), expected & 0xFF) << item;
        EXPECT_EQ(image.GetGreen(x, y), (expected >> 8) & 0xFF) << item;
        EXPECT_EQ(image.GetBlue(x, y), (expected >> 16) & 0xFF) << item;
    }
    EXPECT_TRUE(image.SaveFile(test::ScratchRoot() + "wyx-core-combo-list.png", wxBITMAP_TYPE_PNG));

    combo->Refresh();
    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "wyx-core-combo.png", error)) << error;
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace

// The register fields on a real display: the Kyv page of a QORC242 with R0 and R1 shown as the DR0
// pair after "Double Register", a format chosen from a field's menu, and the menu of an empty
// field with its clipboard items grayed; a picture of the page.
#include "WxTestApp.h"

#include "tests/debugviews_wx/support/DebugBarWindow.h"

#include "debugviews/RegisterFormat.h"
#include "debugviews/wx/CDebugWyx.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

using namespace qor;

namespace {

// Drives the fields through their own BuildMenu and RunMenuCommand instead of popping a menu up,
// which would wait for input. The first two steps fill a local menu, look an item up by its label
// and run its id, then check the field's text and look; the last step only inspects the menu. The
// lookup compares labels without mnemonics or accelerators, skips separators, does not enter
// submenus and gives null when nothing matches.
wxMenuItem* ItemLabelled(wxMenu& menu, const std::string& label) {
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator() && item->GetItemLabelText() == label)
            return item;
    return nullptr;
}

TEST(RegisterFieldsGui, KyvPairAndFormatMenus) {
    QOR_REQUIRE_WX();
    test::DebugBarWindow window("QORC242", "Qorlan register fields");
    ASSERT_TRUE(window.parsed);
    DebugBarModel& model = *window.model;
    CDebugWyx* bar = window.bar;
    wxFrame* frame = window.frame;
    frame->Show();
    model.ResetDebugState();
    model.SetRunState(DebugBarModel::Halted);
    model.kyvRegistersValid = true;
    model.UpdateControlStates(0);
    test::SettleWx(100);

    // A missing control or one of another class casts to null, so the assertion below ends the
    // test before a field is used.
    auto* r0 = dynamic_cast<QorDebugKyvEditReven*>(bar->Control(10103));
    auto* r2 = dynamic_cast<QorDebugEdit*>(bar->Control(10105));
    auto* r3 = dynamic_cast<QorDebugEdit*>(bar->Control(10106));
    ASSERT_TRUE(r0 && r2 && r3);
    // The third argument is the pair's upper word: the single view shows 5678 alone, the doubled
    // one 0x1234 over 0x5678, 12345678.
    ASSERT_TRUE(bar->SetFieldValue(10103, 0x5678, 0x1234, false));
    ASSERT_TRUE(bar->SetFieldValue(10104, 0x1234, 0, false));
    ASSERT_TRUE(bar->SetFieldValue(10105, 0xFFFB, 0, false));
    EXPECT_EQ(r0->GetValue(), "5678");

    {
        wxMenu menu;
        r0->BuildMenu(menu);
        wxMenuItem* pair = ItemLabelled(menu, "Double Register");
        ASSERT_NE(pair, nullptr);
        EXPECT_FALSE(pair->IsChecked());
        ASSERT_TRUE(r0->RunMenuCommand(pair->GetId()));
    }
    EXPECT_EQ(r0->GetValue(), "12345678");
    EXPECT_EQ(bar->ControlText(10112), "DR0");
    EXPECT_FALSE(bar->Control(10104)->IsShown());
    EXPECT_FALSE(bar->Control(10113)->IsShown());
    EXPECT_GT(r0->GetSize().x, bar->Control(10105)->GetSize().x);

    {
        wxMenu menu;
        r2->BuildMenu(menu);
        wxMenuItem* decimal = ItemLabelled(menu, "Decimal");
        ASSERT_NE(decimal, nullptr);
        ASSERT_TRUE(r2->RunMenuCommand(decimal->GetId()));
    }
    // 0xFFFB is shown as a signed 16-bit number: 65531 - 65536 = -5.
    EXPECT_EQ(r2->GetValue(), "-5");
    EXPECT_EQ(r2->BackgroundRef(), RegisterFormatBackground(RegisterFormatId::Decimal));

    {
        // ChangeValue, unlike SetValue, sends no text event.
        r3->ChangeValue("");
        wxMenu menu;
        r3->BuildMenu(menu);
        for (const char* grayed : {"Copy", "Cut", "Delete", "Select All"}) {
            wxMenuItem* item = ItemLabelled(menu, grayed);
            ASSERT_NE(item, nullptr) << grayed;
            EXPECT_FALSE(item->IsEnabled()) << grayed;
        }
        EXPECT_NE(ItemLabelled(menu, "Hex"), nullptr);
    }

    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "register-fields.png", error)) << error;
    // Destroy only queues a top-level window for deletion; settling lets it go while the model its
    // bar refers to still exists.
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace

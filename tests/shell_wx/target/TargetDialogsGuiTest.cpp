// The halted target's tool windows on a real display against the simulated chip: the trap
// configuration as the frame's command runs it (Abort still programs the chip, OK stores the
// fields first), the ROM region verification with its list and log, and the algorithm memory
// with its fields acting on focus loss. Each takes a screenshot.
#include "WxTestApp.h"

#include "buildsys/MapFileReader.h"
#include "buildsys/ProgramImage.h"
#include "common/Numbers.h"
#include "debugviews/wx/CEditAlg.h"
#include "debugviews/wx/TrapCxxx.h"
#include "debugviews/wx/VerifyFirmware.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/wx/target/WxTargetToolWindows.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support_wx/DialogButtons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

using namespace qor;
using test::HaltedTarget;

namespace {

template <typename Dialog>
Dialog* ShownDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

template <typename Dialog>
void WhenShown(const std::function<void(Dialog*)>& drive) {
    wxTheApp->CallAfter([drive] {
        Dialog* dialog = ShownDialog<Dialog>();
        ASSERT_NE(dialog, nullptr);
        drive(dialog);
    });
}

using qor::test::Click;

std::string FieldText(QorDialog* dialog, uint32_t id) {
    auto* edit = wxDynamicCast(dialog->Item(id), wxTextCtrl);
    EXPECT_NE(edit, nullptr) << id;
    return edit ? std::string(edit->GetValue().ToAscii()) : std::string();
}

void SetFieldText(QorDialog* dialog, uint32_t id, const char* text) {
    auto* edit = wxDynamicCast(dialog->Item(id), wxTextCtrl);
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(text);
}

// Without a window manager a window is mapped and painted a little after it was shown.
void Screenshot(wxWindow* window, const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        window->Raise();
        window->Refresh();
        window->Update();
        test::SettleWx(300);
    }
    std::string error;
    const std::string shot = test::ScratchFolder("shots") + name;
    EXPECT_TRUE(SaveWindowScreenshot(window, shot, error)) << error;
}

} // namespace

TEST(TargetDialogsGui, TrapWindowEditsTheSettingsAndTheCommandProgramsTheChip) {
    QOR_REQUIRE_WX();
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    TrapSettings traps;
    traps[TrapSettings::IoPort] = {2, 0, 0x3F, 0x1234, 0xFFFF};
    WxTargetToolWindows windows(nullptr);
    TargetToolCommands commands(traps, windows);

    // Abort keeps the settings, and the halted chip is programmed with them all the same.
    WhenShown<TrapCxxx>([](TrapCxxx* dialog) {
        EXPECT_EQ(dialog->Error(), "");
        EXPECT_EQ(dialog->GetTitle(), "Kyv Trap configuration");
        EXPECT_EQ(FieldText(dialog, 1652), "3F");
        EXPECT_EQ(FieldText(dialog, 1656), "FFFF");
        EXPECT_EQ(FieldText(dialog, 1662), "00000000");
        EXPECT_EQ(FieldText(dialog, 1678), "00000");
        auto* type = wxDynamicCast(dialog->Item(1650), wxComboBox);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetStringSelection(), "WRITE");
        auto* range = wxDynamicCast(dialog->Item(1674), wxComboBox);
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->GetCount(), 7u);
        Screenshot(dialog, "trap-configuration.png");
        SetFieldText(dialog, 1652, "41");
        Click(dialog, QorDialog::IdCancel);
    });
    EXPECT_TRUE(commands.RunTrapConfiguration(&t.Access()));
    EXPECT_EQ(traps[TrapSettings::IoPort].address, 0x3Fu);
    EXPECT_EQ(t.Dump("io B1"), "003F");

    // OK stores the fields; the IRAM trap's range is the combo's index.
    WhenShown<TrapCxxx>([](TrapCxxx* dialog) {
        SetFieldText(dialog, 1652, "0x41");
        SetFieldText(dialog, 1672, "3FF");
        wxDynamicCast(dialog->Item(1670), wxComboBox)->SetSelection(1);
        wxDynamicCast(dialog->Item(1674), wxComboBox)->SetSelection(3);
        Click(dialog, QorDialog::IdOk);
    });
    EXPECT_TRUE(commands.RunTrapConfiguration(&t.Access()));
    EXPECT_EQ((traps[TrapSettings::IoPort]), (TrapEntry{2, 0, 0x41, 0x1234, 0xFFFF}));
    EXPECT_EQ((traps[TrapSettings::Iram]), (TrapEntry{1, 3, 0x3FF, 0, 0}));
    EXPECT_EQ(t.Dump("io B1"), "0041");
    EXPECT_EQ(t.Dump("io BC"), "1FFF"); // range mask 7 in bits 10-15, address 3FF

    // Without a halted core the window still edits the settings but nothing is programmed.
    t.Access().SetRunState(static_cast<int>(RunState::Running));
    WhenShown<TrapCxxx>([](TrapCxxx* dialog) { Click(dialog, QorDialog::IdCancel); });
    EXPECT_FALSE(commands.RunTrapConfiguration(&t.Access()));
    WhenShown<TrapCxxx>([](TrapCxxx* dialog) { Click(dialog, QorDialog::IdCancel); });
    EXPECT_FALSE(commands.RunTrapConfiguration(nullptr));
}

TEST(TargetDialogsGui, VerifyWindowListsTheRegionsAndLogsTheDifferences) {
    QOR_REQUIRE_WX();
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    const std::string mapPath = test::ScratchFolder() + "app.mp";
    std::string text = "Note: areas only\n\n";
    for (const auto& [name, start, size] : {std::tuple{"text", 0x100, 0x40}, std::tuple{"const", 0x200, 0x10}}) {
        text += "Area               Addr   Size   Decimal Units (Attributes)\n";
        text += "----------------   ----   ----   ------- ----- ------------\n";
        text += std::string("   ") + name + "   " + HexToString(start) + "   " + HexToString(size) + "   " +
                std::to_string(size) + " words (CON,REL,ROM)\n\n";
    }
    test::WriteFileBytes(mapPath, text);
    MapFileReader map;
    ASSERT_TRUE(map.Read(mapPath));
    ProgramImage image;
    image.SetSize(0x210);
    ASSERT_EQ(t.Ask("set-mem 120 1234"), "ok");

    auto& dialog = *new VerifyFirmware(t.Access(), &image, map, nullptr);
    ASSERT_EQ(dialog.Error(), "");
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Verify ROM Regions");
    wxListCtrl* list = dialog.Regions();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), "text");
    EXPECT_EQ(list->GetItemText(0, 2), "00140");
    EXPECT_EQ(list->GetItemText(1, 3), "0010");
    EXPECT_EQ(list->GetItemText(1, 4), "-");
    EXPECT_TRUE(dialog.Item(VerifyFirmware::IdVerify)->IsEnabled());

    Click(&dialog, VerifyFirmware::IdVerify);
    EXPECT_EQ(list->GetItemText(0, 4), "1 Error(s)");
    EXPECT_EQ(list->GetItemText(1, 4), "OK");
    wxListBox* log = dialog.Log();
    ASSERT_EQ(log->GetCount(), 3u);
    EXPECT_EQ(log->GetString(0), "00120 [text]: Read 1234 expected FFFF");
    EXPECT_EQ(log->GetString(2), "const: OK");
    Screenshot(&dialog, "verify-rom-regions.png");

    // Without an application image there is nothing to compare with.
    VerifyFirmware noImage(t.Access(), nullptr, map, nullptr);
    EXPECT_FALSE(noImage.Item(VerifyFirmware::IdVerify)->IsEnabled());
    dialog.Destroy();
    test::SettleWx(100);
}

TEST(TargetDialogsGui, AlgorithmWindowSelectsAndWritesOnFocusLoss) {
    QOR_REQUIRE_WX();
    HaltedTarget t("QORA430");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-dsp 7F0 1234"), "ok"); // algorithm 31, word 0

    auto& dialog = *new CEditAlg(t.Access(), 4, nullptr);
    ASSERT_EQ(dialog.Error(), "");
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Algorithm Memory (MP)");
    EXPECT_EQ(FieldText(&dialog, CEditAlg::IdAlgorithm), "04");

    SetFieldText(&dialog, CEditAlg::IdAlgorithm, "1F");
    dialog.FieldLeft(CEditAlg::IdAlgorithm);
    EXPECT_EQ(dialog.Algorithm(), 31);
    EXPECT_EQ(FieldText(&dialog, CEditAlg::IdFirstWord), "00001234");

    SetFieldText(&dialog, CEditAlg::IdAlgorithm, "20");
    dialog.FieldLeft(CEditAlg::IdAlgorithm);
    EXPECT_EQ(FieldText(&dialog, CEditAlg::IdAlgorithm), "1F");

    // A word field writes its word when the focus leaves it, and shows what the unit holds.
    SetFieldText(&dialog, CEditAlg::IdFirstWord + 2, "5678");
    wxFocusEvent leave(wxEVT_KILL_FOCUS, static_cast<int>(CEditAlg::IdFirstWord + 2));
    leave.SetEventObject(dialog.Item(CEditAlg::IdFirstWord + 2));
    dialog.Item(CEditAlg::IdFirstWord + 2)->GetEventHandler()->ProcessEvent(leave);
    t.sim.Settle();
    const std::vector<std::string> transcript = t.sim.Transcript();
    EXPECT_NE(std::find(transcript.begin(), transcript.end(), "WDsp a=07F2 v=005678 -> AC"), transcript.end());
    EXPECT_EQ(FieldText(&dialog, CEditAlg::IdFirstWord + 2), "00005678");

    // Text that is no number writes nothing; the field shows the word again.
    SetFieldText(&dialog, CEditAlg::IdFirstWord + 2, "zz");
    dialog.FieldLeft(CEditAlg::IdFirstWord + 2);
    EXPECT_EQ(FieldText(&dialog, CEditAlg::IdFirstWord + 2), "00005678");
    Screenshot(&dialog, "algorithm-memory.png");
    dialog.Destroy();
    test::SettleWx(100);
}

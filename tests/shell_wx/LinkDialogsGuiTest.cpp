// The link test window on a real display against the simulated chip: a typed command is decoded
// as it is typed, Enter sends it as it is and the reply's bytes are logged; a screenshot.
#include "WxTestApp.h"

#include "debugviews/wx/CComSelect.h"
#include "debugviews/wx/CommTestDialog.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

// Without a window manager a window is mapped and painted a little after it was shown.
void Shoot(wxWindow& window, const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        window.Raise();
        window.Refresh();
        window.Update();
        test::SettleWx(300);
    }
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(&window, test::ScratchFolder("shots") + name, error)) << error;
}

} // namespace

TEST(LinkDialogsGui, CommTestSendsTheTypedCommandAndLogsTheReply) {
    QOR_REQUIRE_WX();
    test::HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-io F 1234"), "ok");

    auto& dialog = *new CommTestDialog(nullptr, t.Link());
    ASSERT_EQ(dialog.Error(), "");
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "QOR Communication Test");
    auto* command = wxDynamicCast(dialog.Item(CommTestDialog::IdCommand), wxTextCtrl);
    auto* decoded = wxDynamicCast(dialog.Item(CommTestDialog::IdDecoded), wxStaticText);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(decoded, nullptr);

    command->SetValue("04");
    EXPECT_EQ(decoded->GetLabel(), "RdIo[04] ??");
    EXPECT_FALSE(dialog.SendCommand());
    command->SetValue("04 0F");
    EXPECT_EQ(decoded->GetLabel(), "RdIo[04] 0F");
    // Enter reaches the hidden default button: the command goes out and the window stays.
    wxCommandEvent enter(wxEVT_BUTTON, QorDialog::IdOk);
    enter.SetEventObject(dialog.Item(QorDialog::IdOk));
    dialog.Item(QorDialog::IdOk)->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(dialog.IsShown());

    // The reply: the register's two bytes, low first.
    for (int i = 0; i < 40 && dialog.LogText().find("12") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dialog.DrainReceived();
    }
    EXPECT_EQ(dialog.LogText(), "> RdIo[04] 0F\r\n 34 12");
    Shoot(dialog, "comm-test.png");
    dialog.Destroy();
    test::SettleWx(100);
}

TEST(LinkDialogsGui, ComSelectListsScansAndStoresThePort) {
    QOR_REQUIRE_WX();
    std::vector<SerialPortEntry> ports = {{6, "/dev/ttyS5", ""}, {33, "/dev/ttyUSB0", "Maker Debug Board"}};
    std::vector<unsigned> asked;
    auto& dialog = *new CComSelect(nullptr, ports, 4, true, [&asked](unsigned port) {
        asked.push_back(port);
        return port == 33 ? std::string("QORB621") : std::string();
    });
    ASSERT_EQ(dialog.Error(), "");
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "COM Port Select");
    auto* list = wxDynamicCast(dialog.Item(CComSelect::IdPorts), wxComboBox);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetStringSelection(), "COM5: (unavailable)");
    EXPECT_TRUE(wxDynamicCast(dialog.Item(CComSelect::IdHighBaud), wxCheckBox)->GetValue());

    dialog.Scan();
    EXPECT_EQ(asked, (std::vector<unsigned>{5, 6, 33}));
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetString(0), "COM5: (unavailable) (n/a)");
    EXPECT_EQ(list->GetString(2), "COM33: Maker Debug Board (QORB621)");
    EXPECT_EQ(list->GetSelection(), 0);
    Shoot(dialog, "com-port-select.png");

    list->SetSelection(2);
    wxDynamicCast(dialog.Item(CComSelect::IdHighBaud), wxCheckBox)->SetValue(false);
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.Index(), 32);
    EXPECT_FALSE(dialog.HighBaud());
    dialog.Destroy();
    test::SettleWx(100);
}

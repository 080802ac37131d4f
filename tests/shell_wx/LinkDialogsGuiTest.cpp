// The link windows on a real display against the simulated chip: the link test decodes a
// command as it is typed, sends it with Enter as it is (a fuse command only once confirmed) and
// logs the reply's bytes; the COM port window lists the ports, scans simulated targets and a
// silent port, and stores the choice. Screenshots of both.
#include "WxTestApp.h"

#include "debug/link/ComPortScan.h"
#include "debugviews/wx/CComSelect.h"
#include "debugviews/wx/CommTestDialog.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/ScanPortsOnKyvSim.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support_wx/DialogButtons.h"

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

// Destroying waits for the idle time that the test never gives: hidden now, the window cannot
// cover the windows of the tests after it.
void Close(wxWindow& window) {
    window.Hide();
    window.Destroy();
    test::SettleWx(100);
}

using qor::test::Click;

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
    qor::test::WaitUntil([&] {
        dialog.DrainReceived();
        return dialog.LogText().find("12") != std::string::npos;
    });
    EXPECT_EQ(dialog.LogText(), "> RdIo[04] 0F\r\n 34 12");
    Shoot(dialog, "comm-test.png");
    Close(dialog);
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
    Close(dialog);
}

TEST(LinkDialogsGui, CommTestSendsAFuseCommandOnlyOnceConfirmed) {
    QOR_REQUIRE_WX();
    test::HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    ScriptedPrompt prompt;
    prompt.Answer(PromptNo);
    prompt.Answer(PromptYes);
    auto& dialog = *new CommTestDialog(nullptr, t.Link(), &prompt);
    ASSERT_EQ(dialog.Error(), "");
    dialog.Show();
    auto* command = wxDynamicCast(dialog.Item(CommTestDialog::IdCommand), wxTextCtrl);
    ASSERT_NE(command, nullptr);
    command->SetValue("12");

    EXPECT_FALSE(dialog.SendCommand());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, CommTestDialog::FuseQuestion);
    EXPECT_EQ(dialog.LogText(), "");
    t.sim.Settle();
    const size_t before = t.sim.Transcript().size();

    EXPECT_TRUE(dialog.SendCommand());
    EXPECT_EQ(dialog.LogText(), "> BlowExit[12]\r\n");
    t.sim.Settle();
    EXPECT_EQ(t.sim.Transcript().size(), before + 1);
    // Commands that cannot be undone are the only ones asked about.
    command->SetValue("04 0F");
    EXPECT_TRUE(dialog.SendCommand());
    EXPECT_EQ(prompt.Messages().size(), 2u);
    Close(dialog);
}

TEST(LinkDialogsGui, ComSelectScansSimulatedTargetsAndASilentPort) {
    QOR_REQUIRE_WX();
    test::ScanPortsOnKyvSim ports;
    ASSERT_TRUE(ports.ok);
    ComPortOpener opener(nullptr);
    MonotonicClock clock;
    ComPortScan scan(opener, clock);
    const int stored = static_cast<int>(test::ScanPortsOnKyvSim::QorcPort) - 1;
    auto& dialog = *new CComSelect(nullptr, ports.Ports(), stored, false,
                                   [&scan](unsigned port) { return scan.DetectChip(port); });
    ASSERT_EQ(dialog.Error(), "");
    dialog.Show();
    auto* list = wxDynamicCast(dialog.Item(CComSelect::IdPorts), wxComboBox);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetStringSelection(), "COM42: " + ports.qorc.SlavePath());

    Click(dialog, CComSelect::IdScan);
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetString(0), "COM41: " + ports.qorb.SlavePath() + " (QORB621)");
    EXPECT_EQ(list->GetString(1), "COM42: " + ports.qorc.SlavePath() + " (QORC242)");
    EXPECT_EQ(list->GetString(2), "COM43: " + ports.silent.SlavePath() + " (n/a)");
    EXPECT_EQ(list->GetSelection(), 1); // the scan keeps the selection
    Shoot(dialog, "com-port-scan.png");
    Close(dialog);
}

TEST(LinkDialogsGui, SelectComPortStoresTheChoiceOnOkOnly) {
    QOR_REQUIRE_WX();
    test::ScanPortsOnKyvSim ports;
    ASSERT_TRUE(ports.ok);
    const std::string entry = "COM42: " + ports.qorc.SlavePath();
    // The machine's own ports are listed too: the window is driven without a scan.
    auto choose = [entry](bool ok) {
        wxTheApp->CallAfter([entry, ok] {
            CComSelect* dialog = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* shown = dynamic_cast<CComSelect*>(window); shown && shown->IsShown())
                    dialog = shown;
            ASSERT_NE(dialog, nullptr);
            auto* list = wxDynamicCast(dialog->Item(CComSelect::IdPorts), wxComboBox);
            // No device family reaches COM200: it is listed only because it is stored.
            EXPECT_EQ(list->GetStringSelection(), "COM200: (unavailable)");
            EXPECT_TRUE(list->SetStringSelection(entry));
            wxDynamicCast(dialog->Item(CComSelect::IdHighBaud), wxCheckBox)->SetValue(true);
            Click(*dialog, ok ? QorDialog::IdOk : QorDialog::IdCancel);
        });
    };
    int com = 199;
    bool highBaud = false;
    choose(false);
    EXPECT_FALSE(SelectComPort(nullptr, nullptr, nullptr, com, highBaud));
    EXPECT_EQ(com, 199);
    EXPECT_FALSE(highBaud);
    choose(true);
    EXPECT_TRUE(SelectComPort(nullptr, nullptr, nullptr, com, highBaud));
    EXPECT_EQ(com, 41);
    EXPECT_TRUE(highBaud);
}

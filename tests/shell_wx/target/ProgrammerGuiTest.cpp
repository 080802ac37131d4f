// The device programmer dialog on a real display against a simulated Cxxx board with a QSPI
// flash: an image dropped on the dialog, PROGRAM!, and the result line with its colour; a page
// that does not keep its data fails the verification in red; ESC during programming asks
// whether to stop and No lets it go on. Screenshots land in the test's scratch folder.
#include "LayoutCheck.h"
#include "WxTestApp.h"

#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "platform/wx/WxScreenshot.h"
#include "programmer/FlashIf.h"
#include "shell/wx/target/CFlash.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace qor;

namespace {

const std::string ProgrammerFixtures = QOR_PROGRAMMER_FIXTURES;

// The dialog with its message boxes recorded (stopping answered No, the rest Yes), and ESC pressed on the first
// progress steps of an operation when asked.
class ScriptedFlash : public CFlash {
public:
    using CFlash::CFlash;
    int MessageBox(std::string_view text, std::string_view, PromptButtons) override {
        boxes.emplace_back(text);
        // The part's quad mode is configured when the driver asks; the operation never stops.
        return text == StopQuestion ? PromptNo : PromptYes;
    }
    void SetProgressPosition(int position) override {
        CFlash::SetProgressPosition(position);
        if (pressEscape && !Asked() && presses < 40) {
            ++presses;
            Raise();
            wxUIActionSimulator sim;
            sim.Char(WXK_ESCAPE);
        }
    }
    bool Asked() const { return std::find(boxes.begin(), boxes.end(), StopQuestion) != boxes.end(); }
    std::vector<std::string> boxes;
    bool pressEscape = false;
    int presses = 0;
};

struct Board {
    test::LinkOnKyvSim sim;
    bool ok = false;
    TargetProfile profile;
    SettingsStore settings;
    ManualClock timerClock;
    QueuedTimerHost timers{timerClock};
    std::unique_ptr<ProgrammerModel> model;

    Board() {
        EXPECT_FALSE(ParseTargetProfile(profile, "QORC220").has_value());
        profile.kindB = MemoryKind::QspiNor;
        std::string error;
        ok = sim.Start({"--scenario", ProgrammerFixtures + "/serialflash/kyvsim/qspi16m.ini"}, TargetLinkTraits{},
                       error);
        EXPECT_TRUE(ok) << error;
        sim.Link().UseProfile(profile);
        ProgrammerInputs inputs;
        inputs.link = &sim.Link();
        inputs.profile = profile;
        inputs.driverFolder = ProgrammerFixtures + "/serialflash/tdf";
        settings.SetString(ProgrammerSection, "ManufacturerQspi", "Winbond");
        settings.SetString(ProgrammerSection, "DeviceQspi", "W25Q128");
        model = std::make_unique<ProgrammerModel>(std::move(inputs), settings, timers);
    }
};

std::string WriteImage(size_t words) {
    std::string bytes;
    for (size_t i = 0; i < words; ++i) {
        bytes.push_back(static_cast<char>(i * 5));
        bytes.push_back(static_cast<char>(0x40 + (i >> 8)));
    }
    const std::string path = test::ScratchFolder() + "image.bin";
    test::WriteFileBytes(path, bytes);
    return path;
}

void Drop(CFlash* dialog, const std::string& path) {
    // The event owns the array and deletes it.
    auto* files = new wxString[1]{wxString::FromUTF8(path)};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    dialog->GetEventHandler()->ProcessEvent(drop);
}

void Click(CFlash* dialog, uint32_t id) {
    wxCommandEvent click(wxEVT_BUTTON, WxControlFactory::WxIdOf(id));
    click.SetEventObject(dialog->Item(id));
    dialog->Item(id)->GetEventHandler()->ProcessEvent(click);
}

std::string ResultLine(CFlash* dialog) {
    auto* line = dynamic_cast<wxTextCtrl*>(dialog->Item(1002));
    return line ? line->GetValue().ToStdString() : std::string();
}

void Screenshot(CFlash* dialog, const std::string& name) {
    test::SettleWx(100);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchFolder() + name, error)) << error;
}

} // namespace

TEST(ProgrammerGui, ProgramQspiShowsSuccessInGreen) {
    QOR_REQUIRE_WX();
    Board board;
    ASSERT_TRUE(board.ok);
    auto* dialog = new ScriptedFlash(nullptr, *board.model);
    ASSERT_EQ(dialog->Error(), "");
    EXPECT_EQ(dialog->GetTitle(), "Qorlan Device Programmer");
    dialog->Show();
    Drop(dialog, WriteImage(1024));
    ASSERT_TRUE(dialog->Item(1133)->IsEnabled());
    Click(dialog, 1133);
    EXPECT_EQ(ResultLine(dialog), "QSPI Flash: Program and Verify Success") << testing::PrintToString(dialog->boxes);
    EXPECT_EQ(dialog->Item(1002)->GetBackgroundColour(), wxColour(0, 0xFF, 0));
    Screenshot(dialog, "programmer-success.png");
    // The image's path (1132) scrolls in its field.
    const std::vector<std::string> faults = test::LayoutFaults(dialog, {WxControlFactory::WxIdOf(1132)});
    EXPECT_TRUE(faults.empty()) << test::LayoutFaultText(faults);
    dialog->Destroy();
    test::SettleWx();
}

TEST(ProgrammerGui, StuckPageFailsTheVerificationInRed) {
    QOR_REQUIRE_WX();
    Board board;
    ASSERT_TRUE(board.ok);
    ASSERT_EQ(board.sim.Control().Ask("qspi stuck-page 200"), "ok");
    auto* dialog = new ScriptedFlash(nullptr, *board.model);
    dialog->Show();
    Drop(dialog, WriteImage(1024));
    Click(dialog, 1133);
    EXPECT_EQ(ResultLine(dialog).rfind("QSPI Flash: Verify FAILED at ", 0), 0u) << ResultLine(dialog);
    EXPECT_EQ(dialog->Item(1002)->GetBackgroundColour(), wxColour(0xFF, 0, 0));
    Screenshot(dialog, "programmer-failed.png");
    dialog->Destroy();
    test::SettleWx();
}

TEST(ProgrammerGui, EscapeAsksAndNoGoesOn) {
    QOR_REQUIRE_WX();
    Board board;
    ASSERT_TRUE(board.ok);
    auto* dialog = new ScriptedFlash(nullptr, *board.model);
    dialog->Show();
    dialog->Raise();
    test::SettleWx(200);
    Drop(dialog, WriteImage(0x4000));
    dialog->pressEscape = true;
    Click(dialog, 1133);
    EXPECT_TRUE(dialog->Asked()) << "ESC was never seen";
    EXPECT_EQ(ResultLine(dialog), "QSPI Flash: Program and Verify Success");
    Screenshot(dialog, "programmer-escape.png");
    dialog->Destroy();
    test::SettleWx();
}

// The board-definition writer's dialog on a real display over a board detected on a simulated
// Cxxx: the preview shows the file of the detected devices as the title is typed, Save&Close
// writes it to the chosen file, and a title that cannot name a board is refused in a box.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "programmer/AutoDetectBoard.h"
#include "shell/wx/target/CMakeBDL.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/RecordingComIf.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <wx/textctrl.h>

using namespace qor;

namespace {

// Configures a simulated target, lets AutoDetectBoard build a composer from what it finds, and
// opens the dialog on that composer. Typing a title changes the composer, and the preview and the
// saved file both come from its text. The target must be set up before detection, and the composer
// must outlive the dialog.
const std::string BdlFixtures = QOR_PROGRAMMER_FIXTURES;

void Press(CMakeBDL* dialog, uint32_t id) {
    // Controls are looked up by their template id, but the event must carry the id wx uses for it,
    // hence the conversion.
    wxCommandEvent click(wxEVT_BUTTON, WxControlFactory::WxIdOf(id));
    click.SetEventObject(dialog->Item(id));
    dialog->Item(id)->GetEventHandler()->ProcessEvent(click);
}

std::string Text(CMakeBDL* dialog, uint32_t id) {
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->Item(id));
    // A control that is no text field yields an empty string, so the comparison fails instead of
    // crashing.
    return edit ? edit->GetValue().ToStdString() : std::string();
}

} // namespace

TEST(BdlWriterGui, DetectedBoardPreviewAndSave) {
    QOR_REQUIRE_WX();
    test::LinkOnKyvSim sim;
    std::string error;
    ASSERT_TRUE(sim.StartTarget({"--board", "cboard", "--chip", "QORC210"}, error)) << error;
    // These settings decide what detection finds: "dual yes" returns as DualQSPI=Yes, and the two
    // id commands lead to the two device lines in the preview.
    for (const char* command : {"set-io 15 0000", "qspi dual yes", "qspi size 800000", "qspi id EF 40 17",
                                "mpqspi size 100000", "mpqspi id EF 40 14"})
        ASSERT_EQ(sim.Control().Ask(command), "ok") << command;
    ScriptedPrompt frame;
    test::RecordingComIf comIf;
    FlashDriverSet drivers;
    BoardDetectionInputs inputs;
    // The inputs only point at the link, prompt and recorder, which must live until detection is
    // done.
    inputs.link = &sim.Link();
    inputs.frame = &frame;
    inputs.comIf = &comIf;
    inputs.port = {test::LinkOnKyvSim::PortNumber, false, 0};
    inputs.driverFolder = BdlFixtures + "/detection";
    std::unique_ptr<BdlComposer> composer = AutoDetectBoard(inputs, drivers);
    ASSERT_NE(composer, nullptr);

    auto* dialog = new CMakeBDL(nullptr, *composer, test::ScratchFolder(), frame);
    ASSERT_EQ(dialog->Error(), "");
    EXPECT_EQ(dialog->GetTitle(), "Create BDL from Autodetect and current Configuration");
    dialog->Show();
    // SetValue sends a text event, so the preview is already rebuilt on the next line without
    // settling.
    dynamic_cast<wxTextCtrl*>(dialog->Item(3501))->SetValue("EVB210/Q");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Text(dialog, 3530).rfind("[EVB210/Q]; Detected: A:<none> B:QSPI-NOR", 0), 0u) << Text(dialog, 3530);
    EXPECT_NE(Text(dialog, 3530).find("QspiDevice=Winbond:W25Q64"), std::string::npos);
    EXPECT_NE(Text(dialog, 3530).find("DualQSPI=Yes"), std::string::npos);
    EXPECT_NE(Text(dialog, 3530).find("MpQspiDevice=Winbond:W25Q80"), std::string::npos);

    // '/' would put the file into another folder: refused, nothing chosen or written.
    std::string chosen;
    // Stands in for the file chooser and records its answer. If chosen is still empty after a
    // press, the title was refused before a file was asked for.
    dialog->chooseFile = [&](const std::string& folder, const std::string& name) {
        chosen = folder + "/" + name;
        return chosen;
    };
    Press(dialog, 1);
    ASSERT_EQ(frame.Messages().size(), 1u);
    EXPECT_NE(frame.Messages()[0].text.find("must not contain"), std::string::npos);
    EXPECT_EQ(chosen, "");
    EXPECT_TRUE(dialog->IsShown());

    dynamic_cast<wxTextCtrl*>(dialog->Item(3501))->SetValue("EVB210Q");
    test::SettleWx(100);
    std::string shot;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchFolder() + "bdl-writer.png", shot)) << shot;
    std::string text;
    // Composed before saving, so the file can be compared with the text for the same title. The
    // file holds one more line end than this text.
    ASSERT_TRUE(composer->ComposeBdlText(text));
    Press(dialog, 1);
    EXPECT_EQ(dialog->WrittenPath(), chosen);
    EXPECT_EQ(test::ReadFileBytes(chosen), text + "\r\n");
    EXPECT_EQ(text.rfind("[EVB210Q]", 0), 0u);
    // The dialog uses composer and frame, so it is destroyed and settled before those locals go.
    dialog->Destroy();
    test::SettleWx();
}

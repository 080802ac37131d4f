// The "Descriptor Preview" window on a real display: the C array of a fixture configuration in
// its text box, copied to the clipboard, saved through "Save as File" into a file equal to what
// portscribe-export writes for the same configuration, and a picture of the window.
#include "WxTestApp.h"

#include "common/TextHelpers.h"
#include "common/VersionInfo.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/UcfFile.h"
#include "portscribe/wx/ExportPreviewWindow.h"
#include "portscribe/wx/WxClipboard.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

namespace qor::portscribe::test {
namespace {

// Drives a real preview window by sending button events straight to their handlers, while a
// scripted prompt and file chooser take the place of the dialogs and record what they were asked.
// The test reads a fixture, builds the descriptor set and export text from it, then copies, saves
// and compares the saved file with the output of the export program. Resizing and the picture come
// last, before the window is destroyed.
void Press(wxWindow* window, int id) {
    auto* button = wxDynamicCast(window->FindWindow(id), wxButton);
    // A fatal assertion in a helper leaves only the helper, so the test goes on and its checks
    // after the press fail too.
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // The handler runs inside this call, so its messages and file requests are recorded by the
    // time it returns.
    button->GetEventHandler()->ProcessEvent(event);
    ::qor::test::SettleWx(20);
}

TEST(ExportPreviewSmoke, ShowsTheCArrayCopiesItAndSavesWhatTheDriverWrites) {
    QOR_REQUIRE_WX();
    const std::string config = std::string(PORTSCRIBE_FIXTURES) + "/hs_full.ucf";
    const UcfFileRead read = ReadConfigFile(config);
    ASSERT_EQ(read.status, UcfFileStatus::Loaded);
    ScriptedPrompt prompt;
    auto set = BuildDescriptorSet(read.content.record, prompt);
    ASSERT_NE(set, nullptr);

    const std::string folder = qor::test::ScratchFolder();
    ::qor::test::ScriptedFileChooser chooser;
    // Set before the press, because the chooser is asked while the button's handler runs.
    chooser.answer = folder + "saved.c";
    SettingsStore settings;
    ExportSaveContext save{chooser, prompt, settings};
    WxClipboard clipboard;
    const std::string baseName = ExportBaseName(config);
    auto* window = new ExportPreviewWindow(nullptr,
                                           BuildExportText(*set, ExportKind::CArray, baseName,
                                                           ExportSymbolName(read.content.record.SymbolName),
                                                           GetProgramVersionText()),
                                           baseName, {save, clipboard});
    window->Show();
    ::qor::test::SettleWx(100);

    const std::string shown = FromWx(window->TextBox()->GetValue());
    // The export text is brought to bare LF before comparing, since the text box returns its lines
    // with LF.
    EXPECT_EQ(shown, CrLfToLf(window->Output().text));
    EXPECT_NE(shown.find("const unsigned short UsbDescriptorInfo["), std::string::npos);
    // Focus is required only if the box can be edited; a read-only box passes without it.
    EXPECT_TRUE(window->TextBox()->HasFocus() || !window->TextBox()->IsEditable());

    Press(window, PreviewCopyId);
    // The same prompt was given to BuildDescriptorSet, so a count of one also shows that building
    // and opening raised no message.
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].caption, "Success!");

    Press(window, PreviewSaveId);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, "Save to C-File...");
    // The suggested name is the configuration's base name, with neither folder nor extension.
    EXPECT_EQ(chooser.requests[0].fileName, "hs_full");

    qor::test::ProgramRequest request;
    // The program gets the same configuration file, so any difference comes from the way the
    // window produces or saves its text.
    request.argv = {PORTSCRIBE_EXPORT_PROGRAM, "--kind", "c", config, "-o", folder + "driver.c"};
    const auto result = qor::test::RunProgram(request);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string saved = qor::test::ReadFileBytes(folder + "saved.c");
    // Two empty results would compare equal below, so an empty one is ruled out first.
    EXPECT_FALSE(saved.empty());
    // Compared as bytes, so line ends have to match as well.
    EXPECT_EQ(saved, qor::test::ReadFileBytes(folder + "driver.c"));

    window->SetSize(900, 600);
    ::qor::test::SettleWx(50);
    // Of the 900 set as width, less than 100 may go to borders and margins.
    EXPECT_GT(window->TextBox()->GetSize().GetWidth(), 800) << "the box follows the window";
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(window, qor::test::ScratchRoot() + "ExportPreview.png", error)) << error;
    // Destroy on a top-level window defers the deletion, so the event loop gets a turn before the
    // test ends.
    window->Destroy();
    ::qor::test::SettleWx(20);
}

} // namespace
} // namespace qor::portscribe::test

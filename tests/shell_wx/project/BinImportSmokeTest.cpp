// The Import Binary File dialog on a real display, run by the project command (Project > Import
// other Files > Import Binary File...): Cancel leaves the project alone; a chosen file fills the
// fields, a bad symbol keeps the dialog open with its message, and Import writes the source and
// the command adds it to the project. It takes no picture: under GTK 3 a later picture in the
// same test program was seen to repeat an earlier one, which the editor's picture test would
// then read.
#include "WxTestApp.h"

#include "platform/wx/WxText.h"
#include "project/ProjectModel.h"
#include "shell/wx/project/WxBinImport.h"
#include "shell/wx/project/WxProjectDialogs.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

// The dialog the command has open.
WxBinImport* OpenBinImportDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<WxBinImport*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

void Click(WxBinImport* dialog, uint32_t id) {
    wxCommandEvent click(wxEVT_BUTTON, static_cast<int>(id));
    click.SetEventObject(dialog->Item(id));
    dialog->Item(id)->GetEventHandler()->ProcessEvent(click);
}

std::string TextOf(WxBinImport* dialog, uint32_t id) {
    if (auto* field = dynamic_cast<wxTextCtrl*>(dialog->Item(id)))
        return FromWx(field->GetValue());
    if (auto* label = dynamic_cast<wxStaticText*>(dialog->Item(id)))
        return FromWx(label->GetLabelText());
    return "(none)";
}

// Runs `drive` on the dialog once the command has shown it; when the dialog never shows, the
// test fails and nothing is left waiting.
void WhenShown(const std::function<void(WxBinImport*)>& drive) {
    wxTheApp->CallAfter([drive] {
        WxBinImport* dialog = OpenBinImportDialog();
        ASSERT_NE(dialog, nullptr);
        drive(dialog);
    });
}

} // namespace

TEST(BinImportSmoke, CancelLeavesTheProjectAndImportAddsTheSource) {
    QOR_REQUIRE_WX();
    const std::string projectFolder = test::ScratchFolder("project");
    const std::string binary = test::ScratchFolder("data") + "my-data.bin";
    test::WriteFileBytes(binary, "\x01\x02\x03");
    ProjectModel project;
    project.SetProjectFile(projectFolder + "demo.dcp");
    project.SetProjectName("demo");
    ASSERT_EQ(project.State().ProjectDir, projectFolder);
    project.State().ProjectOpen = true;
    ScriptedPrompt prompt;
    test::FakeProjectServices fakes(prompt);
    FrameProject frame(project);
    frame.AttachServices(fakes.services);
    FakeBuildService build;
    SettingsStore profile;
    int32_t noAsk = 0;
    WxProjectDialogs dialogs(nullptr, prompt, profile, noAsk);
    ProjectCommands commands(ProjectCommandsParts{project, frame, fakes.services, build, dialogs, profile, nullptr,
                                                  nullptr, nullptr, nullptr});

    WhenShown([](WxBinImport* dialog) {
        EXPECT_EQ(dialog->Error(), "");
        EXPECT_EQ(dialog->GetTitle(), "Import Binary File");
        EXPECT_FALSE(dialog->Item(BinImport::IdImport)->IsEnabled());
        auto* segments = dynamic_cast<wxComboBox*>(dialog->Item(BinImport::IdSegment));
        ASSERT_NE(segments, nullptr);
        EXPECT_EQ(segments->GetCount(), 3u);
        EXPECT_EQ(segments->GetStringSelection(), "CONSTUPPER");
        Click(dialog, BinImport::IdCancel);
    });
    commands.OnImportBinary();
    EXPECT_EQ(project.State().ProjectFiles.Size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(projectFolder + "demo.dcp"));

    // Answers with the binary file and keeps what it was asked.
    struct Chooser : FileChooserIf {
        std::string answer;
        FileChooserRequest asked;
        std::optional<std::string> ChooseFile(const FileChooserRequest& request) override {
            asked = request;
            return answer;
        }
    } chooser;
    chooser.answer = binary;
    bool stayedOpen = false;
    WhenShown([&](WxBinImport* dialog) {
        dialog->SetFileChooser(chooser);
        Click(dialog, BinImport::IdSelect);
        EXPECT_TRUE(dialog->Item(BinImport::IdImport)->IsEnabled());
        EXPECT_EQ(TextOf(dialog, BinImport::IdSourcePath), binary);
        EXPECT_EQ(TextOf(dialog, BinImport::IdDestination), "my-data.s");
        EXPECT_EQ(TextOf(dialog, BinImport::IdSymbol), "my_data");

        dynamic_cast<wxTextCtrl*>(dialog->Item(BinImport::IdSymbol))->SetValue("my-data");
        Click(dialog, BinImport::IdImport);
        stayedOpen = dialog->IsShown() && dialog->IsModal();
        EXPECT_EQ(TextOf(dialog, BinImport::IdMessage), "Please enter a valid Symbol Name");

        dynamic_cast<wxTextCtrl*>(dialog->Item(BinImport::IdSymbol))->SetValue("my_data");
        dynamic_cast<wxComboBox*>(dialog->Item(BinImport::IdSegment))->SetSelection(2);
        Click(dialog, BinImport::IdImport);
    });
    commands.OnImportBinary();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(chooser.asked.mode, FileChooserRequest::Mode::Open);
    EXPECT_EQ(chooser.asked.defaultExtension, "bin");
    ASSERT_EQ(project.State().ProjectFiles.Size(), 1u);
    EXPECT_EQ(project.State().ProjectFiles[0].path, projectFolder + "my-data.s");
    EXPECT_NE(test::ReadFileBytes(projectFolder + "demo.dcp").find("\r\nmy-data.s\r\n"), std::string::npos);
    const std::string text = test::ReadFileBytes(projectFolder + "my-data.s");
    EXPECT_NE(text.find("\tSEGMENT\tCONSTHIGH\r\n_my_data:\r\n\tPUBLIC _my_data\r\n\tdw\t0x0201, 0x0003\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(prompt.Messages().empty());
}

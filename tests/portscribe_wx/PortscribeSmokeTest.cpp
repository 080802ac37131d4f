// Portscribe's main window on a display, opened on a configuration file as the program opens
// the one it is given: the eight tabs visited, the configuration saved and loaded back
// unchanged, the binary export equal to what portscribe-export writes, a MIDI port name edited
// in place with the editor moving on by Down; pictures of the first two tabs; and a damaged file
// that opens an empty configuration and writes nothing.
#include "WxTestApp.h"

#include "common/VersionInfo.h"
#include "platform/wx/WxScreenshot.h"
#include "portscribe/UcfFile.h"
#include "portscribe/wx/ExportPreviewWindow.h"
#include "portscribe/wx/PortscribeFrame.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace qor::portscribe::test {
namespace {

namespace fs = std::filesystem;

struct OpenWindow {
    ScriptedPrompt prompt;
    ::qor::test::ScriptedFileChooser chooser;
    PortscribeFrame* frame = nullptr;

    explicit OpenWindow(const std::string& file) {
        PortscribeWindowSetup setup;
        setup.commandLineFile = file;
        setup.settingsPath = qor::test::ScratchFolder("settings") + "Portscribe.ini";
        setup.prompt = &prompt;
        setup.chooser = &chooser;
        frame = new PortscribeFrame(setup);
        frame->Show();
        ::qor::test::SettleWx(100);
    }

    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
        ::qor::test::SettleWx(20);
    }

    void PressButton(int id) {
        auto* button = wxDynamicCast(frame->Panel()->FindWindow(id), wxButton);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        ::qor::test::SettleWx(20);
    }

    bool Shown(int id) const {
        wxWindow* window = frame->Panel()->FindWindow(id);
        return window != nullptr && window->IsShown();
    }
};

void SendKey(wxWindow* window, int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// While the preview runs modally: "Save as File", then "CLOSE".
void SaveAndCloseThePreviewOnceShown(int triesLeft, bool& saved) {
    wxTheApp->CallAfter([triesLeft, &saved] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* preview = dynamic_cast<ExportPreviewWindow*>(window);
            if (preview == nullptr || !preview->IsModal())
                continue;
            wxCommandEvent save(wxEVT_BUTTON, PreviewSaveId);
            preview->FindWindow(PreviewSaveId)->GetEventHandler()->ProcessEvent(save);
            saved = true;
            preview->EndModal(PreviewCloseId);
            return;
        }
        if (triesLeft > 0)
            SaveAndCloseThePreviewOnceShown(triesLeft - 1, saved);
    });
}

TEST(PortscribeSmoke, VisitsSavesReloadsExportsAndEditsAPortName) {
    QOR_REQUIRE_WX();
    const std::string folder = qor::test::ScratchFolder("files");
    const std::string input = folder + "hs_full.ucf";
    fs::copy_file(std::string(PORTSCRIBE_FIXTURES) + "/hs_full.ucf", input, fs::copy_options::overwrite_existing);
    OpenWindow w(input);
    EXPECT_EQ(w.frame->BuildProblem(), "");
    EXPECT_EQ(w.frame->GetTitle(), "KELVO USB Descriptor Tool - hs_full");
    EXPECT_TRUE(w.prompt.Messages().empty());

    // Each tab shows its own controls and help box, and no other page's.
    const std::array<int, PageTable.size()> firstControls = {2002, 4002, 3001, 1051, 5002, 6001, 6501, 9004};
    for (int page = 0; page < static_cast<int>(PageTable.size()); ++page) {
        w.frame->ClickTab(page);
        ::qor::test::SettleWx(20);
        EXPECT_EQ(w.frame->Model().CurrentPage(), page);
        for (int other = 0; other < static_cast<int>(PageTable.size()); ++other) {
            EXPECT_EQ(w.Shown(firstControls[other]), other == page) << page << " " << other;
            EXPECT_EQ(w.Shown(static_cast<int>(PageTable[other].helpBoxId)), other == page) << page << " " << other;
        }
        auto* help = dynamic_cast<wxHtmlWindow*>(w.frame->Panel()->FindWindow(PageTable[page].helpBoxId));
        ASSERT_NE(help, nullptr);
        EXPECT_FALSE(help->ToText().empty()) << page;
    }
    EXPECT_FALSE(w.Shown(6503)) << "the RPC over vendor requests is never made";
    EXPECT_FALSE(w.Shown(9002));

    // Saved under another name: the same lines under the new section name; loaded back: the
    // same record.
    const std::string saved = folder + "saved.ucf";
    w.chooser.answer = saved;
    w.Command(MenuSaveConfigurationAs);
    EXPECT_EQ(w.frame->GetTitle(), "KELVO USB Descriptor Tool - saved");
    std::string expected = qor::test::ReadFileBytes(input);
    expected.replace(expected.find("[hs_full]"), 9, "[saved]");
    EXPECT_EQ(qor::test::ReadFileBytes(saved), expected);
    w.Command(MenuNewConfiguration);
    EXPECT_EQ(w.frame->GetTitle(), "KELVO USB Descriptor Tool V" + GetProgramVersionText());
    w.Command(MenuLoadConfiguration);
    EXPECT_EQ(w.frame->Model().Edited().record, ReadConfigFile(input).content.record);
    EXPECT_FALSE(w.frame->Model().IsChanged());

    // The binary export through the preview's "Save as File".
    w.frame->ClickTab(7);
    const std::string fromWindow = folder + "window.bin";
    w.chooser.answer = fromWindow;
    bool previewSaved = false;
    SaveAndCloseThePreviewOnceShown(200, previewSaved);
    w.PressButton(static_cast<int>(ExportKind::Binary));
    EXPECT_TRUE(previewSaved);
    qor::test::ProgramRequest request;
    request.argv = {PORTSCRIBE_EXPORT_PROGRAM, "--kind", "bin", saved, "-o", folder + "driver.bin"};
    const qor::test::ProgramResult run = qor::test::RunProgram(request);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_FALSE(qor::test::ReadFileBytes(fromWindow).empty());
    EXPECT_EQ(qor::test::ReadFileBytes(fromWindow), qor::test::ReadFileBytes(folder + "driver.bin"));

    // A MIDI port name edited in place; Down stores it and edits the next port.
    w.frame->ClickTab(4);
    wxListCtrl* list = w.frame->Surface().PortList(MidiPortList);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetItemCount(), 2);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, static_cast<int>(MidiPortList));
    activate.m_itemIndex = 0;
    activate.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(activate);
    wxTextCtrl* editor = w.frame->Surface().NameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(editor->GetValue(), "Synth In");
    editor->ChangeValue("Keys In");
    SendKey(editor, WXK_DOWN);
    ::qor::test::SettleWx(20);
    EXPECT_EQ(list->GetItemText(0, 1), "Keys In");
    EXPECT_EQ(w.frame->Model().NameLists().EditedIndex(), 1);
    EXPECT_EQ(w.frame->Surface().NameEditor(), editor);
    EXPECT_TRUE(w.frame->Model().IsChanged());

    // Closing asks about the change; No ends the window without writing.
    w.prompt.Answer(PromptNo);
    w.frame->Close();
    ::qor::test::SettleWx(50);
    ASSERT_EQ(w.prompt.Messages().size(), 1u);
    EXPECT_EQ(w.prompt.Messages()[0].caption, "Configuration changed!");
    EXPECT_EQ(qor::test::ReadFileBytes(saved), expected);
}

// A picture of the window showing the tab. One per test program run: after the first picture
// the display no longer follows the program's windows.
void PictureOfTab(int page) {
    const std::string input = std::string(PORTSCRIBE_FIXTURES) + "/hs_full.ucf";
    OpenWindow w(input);
    w.frame->ClickTab(page);
    w.frame->Raise();
    w.frame->Refresh();
    w.frame->Update();
    ::qor::test::SettleWx(300);
    const std::string shot = qor::test::ScratchRoot() + "portscribe-tab" + std::to_string(page) + ".png";
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(w.frame, shot, error)) << error;
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(picture.GetSize(), w.frame->GetSize());
    w.frame->Destroy();
    ::qor::test::SettleWx(50);
}

TEST(PortscribeSmoke, PictureOfTheBaseTab) {
    QOR_REQUIRE_WX();
    PictureOfTab(0);
}

TEST(PortscribeSmoke, PictureOfTheFullSpeedAudioTab) {
    QOR_REQUIRE_WX();
    PictureOfTab(1);
}

TEST(PortscribeSmoke, ADamagedFileShowsTheImportErrorAndOpensAnEmptyConfiguration) {
    QOR_REQUIRE_WX();
    const std::string folder = qor::test::ScratchFolder("damaged");
    const std::string damaged = folder + "broken.ucf";
    fs::copy_file(std::string(PORTSCRIBE_FIXTURES) + "/broken.ucf", damaged, fs::copy_options::overwrite_existing);
    const std::string before = qor::test::ReadFileBytes(damaged);
    OpenWindow w(damaged);
    ASSERT_EQ(w.prompt.Messages().size(), 1u);
    EXPECT_EQ(w.prompt.Messages()[0].caption, "Import-Error");
    EXPECT_EQ(w.frame->GetTitle(), "KELVO USB Descriptor Tool V" + GetProgramVersionText());
    EXPECT_FALSE(w.frame->Model().IsChanged());
    w.frame->Close();
    ::qor::test::SettleWx(50);
    EXPECT_EQ(w.prompt.Messages().size(), 1u) << "an unchanged configuration closes without a question";
    EXPECT_EQ(qor::test::ReadFileBytes(damaged), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
} // namespace qor::portscribe::test

// The Style Editor on a real display: an error typed into the configuration shows as an
// annotation under its line once the re-read timer fires, and the assembler sample takes the
// configuration's asm rules. A picture of the dialog is kept.
#include "WxTestApp.h"

#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "shell/wx/dialogs/StyleEditorDialog.h"
#include "shell/wx/editor/WxEditorControl.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stc/stc.h>

using namespace qor;

TEST(StyleEditorSmoke, TypedErrorIsAnnotatedAndTheAsmSampleIsStyled) {
    QOR_REQUIRE_WX();
    ScriptedPrompt prompt;
    test::ScriptedFileChooser chooser;
    ManualClock clock;
    QueuedTimerHost timers(clock);
    auto* dialog = new CSciConfigDialog(nullptr, prompt, timers, &chooser);
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->Open("*Light", test::ScratchFolder());
    EXPECT_EQ(FromWx(dialog->GetTitle()), "Style Editor - [Light Default]");
    dialog->Show();
    test::SettleWx(100);

    wxStyledTextCtrl* text = dialog->TextEditor().Control();
    const std::string before = FromWx(text->GetText());
    std::string lines;
    for (int i = 1; i <= 11; ++i)
        lines += "global.tabwidth=4\n";
    // Typed as the user types: the control reports the change as the user's.
    text->SelectAll();
    text->ReplaceSelection(ToWx(lines + "style.cpp.0=-\n"));
    EXPECT_TRUE(timers.IsTimerSet(&dialog->Model(), StyleEditorReparseTimer));
    clock.Advance(StyleEditorReparseDelay);
    timers.Pump();
    EXPECT_FALSE(dialog->Model().Parsed());
    EXPECT_EQ(FromWx(text->AnnotationGetText(11)), "12 Error: syntax error");

    text->SetText(ToWx(before));
    clock.Advance(StyleEditorReparseDelay);
    timers.Pump();
    ASSERT_TRUE(dialog->Model().Parsed());

    auto* sample = dynamic_cast<wxComboBox*>(dialog->Item(CSciConfigDialog::IdSample));
    ASSERT_NE(sample, nullptr);
    sample->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, sample->GetId());
    chosen.SetInt(1);
    chosen.SetEventObject(sample);
    sample->GetEventHandler()->ProcessEvent(chosen);
    wxStyledTextCtrl* preview = dialog->PreviewEditor().Control();
    EXPECT_EQ(std::string(dialog->PreviewEditor().GetLanguageName()), "asm");
    preview->Colourise(0, -1);
    // The sample's first line is a comment, styled apart from plain text.
    EXPECT_NE(preview->GetStyleAt(0), 0);

    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchRoot() + "style-editor.png", error)) << error;
    dialog->Destroy();
    test::SettleWx(100);
}

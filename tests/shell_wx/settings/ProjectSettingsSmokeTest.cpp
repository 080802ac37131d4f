// Project Settings on a real display over the demo project: every tab clicked with the pointer
// shows its page (a picture of each goes to the test output folder), and a chip chosen in the
// list and applied reaches the project file.
#include "LayoutCheck.h"
#include "WxTestApp.h"

#include "platform/wx/QorTabControl.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/wx/settings/ProjectSettingsDialog.h"
#include "tests/shell/support/SettingsFixture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace qor {
namespace {

using namespace settings;

bool ClickUntil(wxWindow* window, const wxRect& rect, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        wxGetTopLevelParent(window)->Raise();
        ::qor::test::SettleWx(100);
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2)));
        ::qor::test::SettleWx(50);
        mouse.MouseClick();
        wxStopWatch watch;
        while (!done() && watch.Time() < 1000)
            ::qor::test::SettleWx(20);
    }
    return done();
}

// A control that only its page shows.
uint32_t ControlOfPage(int page) {
    const uint32_t controls[] = {IdIncludeFolders, IdPllFast,       2801, IdAesKey, 2402, 2302, IdLibraries,
                                 IdHexFile,        IdLibraryModeBox};
    return controls[page];
}

// The dialog over the demo project (seven tabs), shown.
struct ShownDialog {
    ShownDialog() {
        f.Open();
        dialog = new CSettingN(nullptr, f.settings);
        tabs = dynamic_cast<QorTabControl*>(dialog->Item(IdTabs));
        dialog->Show();
        test::SettleWx(300);
    }
    ~ShownDialog() {
        dialog->Destroy();
        test::SettleWx(50);
    }
    // The screen is read once per test program: under GTK 3 later pictures of one run were
    // seen to repeat the first, so each picture has a test of its own.
    void Picture(const std::string& name) {
        dialog->Raise();
        dialog->Refresh();
        dialog->Update();
        test::SettleWx(400);
        std::string error;
        EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchRoot() + name, error)) << error;
    }
    test::SettingsFixture f;
    CSettingN* dialog = nullptr;
    QorTabControl* tabs = nullptr;
};

class ProjectSettingsSmokeTab : public testing::TestWithParam<int> {};

TEST_P(ProjectSettingsSmokeTab, ClickShowsItsPage) {
    QOR_REQUIRE_WX();
    ShownDialog d;
    ASSERT_EQ(d.dialog->Error(), "");
    ASSERT_EQ(d.dialog->PageError(), "");
    EXPECT_EQ(d.dialog->GetTitle(), "Project Settings - demo");
    ASSERT_NE(d.tabs, nullptr);
    ASSERT_EQ(d.tabs->GetItemCount(), 7);
    const int tab = GetParam();
    const wxRect rect = d.tabs->ItemRect(tab);
    ASSERT_FALSE(rect.IsEmpty());
    EXPECT_TRUE(ClickUntil(d.tabs, rect, [&] { return d.f.settings.CurrentTab() == tab; }));
    const int page = d.f.settings.CurrentPage();
    EXPECT_EQ(d.tabs->GetCurSel(), tab);
    EXPECT_TRUE(d.dialog->Item(ControlOfPage(page))->IsShown());
    for (int other = 0; other < int(Pages.size()); ++other)
        if (other != page) {
            EXPECT_FALSE(d.dialog->Item(ControlOfPage(other))->IsShown()) << other;
        }
    d.Picture("ProjectSettings-" + std::to_string(page) + "-" + d.tabs->GetItemText(tab) + ".png");
    const std::vector<std::string> faults = test::LayoutFaults(d.dialog);
    EXPECT_TRUE(faults.empty()) << test::LayoutFaultText(faults);
}

INSTANTIATE_TEST_SUITE_P(EveryTab, ProjectSettingsSmokeTab, testing::Range(0, 7));

TEST(ProjectSettingsSmoke, ChosenChipIsAppliedToTheProjectFile) {
    QOR_REQUIRE_WX();
    ShownDialog d;
    ASSERT_EQ(d.dialog->Error(), "");
    auto* chips = dynamic_cast<wxComboBox*>(d.dialog->Item(IdChip));
    ASSERT_NE(chips, nullptr);
    const int b740 = chips->FindString("QORB740");
    ASSERT_GE(b740, 0);
    chips->SetSelection(b740);
    wxCommandEvent chosen(wxEVT_COMBOBOX, int(IdChip));
    chosen.SetEventObject(chips);
    chips->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(d.dialog->Item(IdSetDefaults)->IsShown());
    wxCommandEvent apply(wxEVT_BUTTON, int(IdApply));
    apply.SetEventObject(d.dialog->Item(IdApply));
    d.dialog->Item(IdApply)->GetEventHandler()->ProcessEvent(apply);
    EXPECT_NE(d.f.ProjectText().find("[TARGET]\r\nQORB740"), std::string::npos);
    EXPECT_EQ(d.f.model.Configuration().Profile.Cpu().name, "QORB740");
    // The fields show the applied configuration: nothing is left to apply.
    EXPECT_FALSE(d.f.settings.DetectSettingsChanges());
    d.Picture("ProjectSettings-applied-chip.png");
}

// A page's box and an edit leaving its field act through the window: the Link page's "Auto
// Locate" frees the IDATA field, and the Output page's status line turns red for a fill pattern
// that makes no standard image.
TEST(ProjectSettingsSmoke, PageRulesReachTheWindow) {
    QOR_REQUIRE_WX();
    ShownDialog d;
    ASSERT_EQ(d.dialog->Error(), "");
    auto* idataAuto = dynamic_cast<wxCheckBox*>(d.dialog->Item(IdIdataAuto));
    auto* idata = dynamic_cast<wxTextCtrl*>(d.dialog->Item(IdIdata));
    ASSERT_TRUE(idataAuto && idata);
    idataAuto->SetValue(false);
    wxCommandEvent clicked(wxEVT_CHECKBOX, int(IdIdataAuto));
    clicked.SetEventObject(idataAuto);
    idataAuto->GetEventHandler()->ProcessEvent(clicked);
    EXPECT_EQ(idata->GetValue(), "");
    EXPECT_TRUE(idata->IsEnabled());

    d.f.settings.SelectTab(5); // Output
    d.f.form().Select(IdDebugTrace, 1);
    d.f.form().SetText(IdVersion, "1.02");
    d.f.settings.CheckOutputPage();
    d.dialog->ShowForm();
    wxWindow* status = d.dialog->Item(IdOutputStatus);
    EXPECT_EQ(status->GetForegroundColour(), wxColour(0, 128, 0));
    auto* fill = dynamic_cast<wxTextCtrl*>(d.dialog->Item(IdFill));
    ASSERT_NE(fill, nullptr);
    fill->ChangeValue("0");
    wxFocusEvent left(wxEVT_KILL_FOCUS, int(IdFill));
    left.SetEventObject(fill);
    fill->GetEventHandler()->ProcessEvent(left);
    EXPECT_EQ(fill->GetValue(), "0000");
    EXPECT_EQ(d.f.form().Text(IdOutputStatus), "WARNING: NOT A STANDARD BIN FILE");
    EXPECT_EQ(status->GetForegroundColour(), wxColour(255, 0, 0));
    d.Picture("ProjectSettings-output-warning.png");
}

// The Cxxx page of a QORC231 project: a memory configuration chosen in its list changes the
// other lists on the window.
TEST(ProjectSettingsSmoke, CxxxPageOfAQorC231) {
    QOR_REQUIRE_WX();
    ShownDialog d;
    ASSERT_EQ(d.dialog->Error(), "");
    auto choose = [&](uint32_t id, const char* text) {
        auto* list = dynamic_cast<wxComboBox*>(d.dialog->Item(id));
        ASSERT_NE(list, nullptr);
        const int index = list->FindString(text);
        ASSERT_GE(index, 0) << text;
        list->SetSelection(index);
        wxCommandEvent chosen(wxEVT_COMBOBOX, int(id));
        chosen.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(chosen);
    };
    choose(IdChip, "QORC231");
    d.f.settings.SelectTab(1); // Chip-Features
    d.dialog->ShowForm();
    ASSERT_EQ(d.f.settings.CurrentPage(), CxxxPage);
    choose(IdMemoryConfiguration, "A0:SDRAM + B1:NAND Flash");
    auto* clock = dynamic_cast<wxComboBox*>(d.dialog->Item(IdMemoryClock));
    auto* sizeB = dynamic_cast<wxComboBox*>(d.dialog->Item(IdSizeB));
    ASSERT_TRUE(clock && sizeB);
    EXPECT_EQ(clock->GetStringSelection(), "100MHz");
    EXPECT_FALSE(clock->IsEnabled());
    EXPECT_TRUE(d.dialog->Item(IdSdramConfig)->IsEnabled());
    EXPECT_EQ(sizeB->GetString(sizeB->GetCount() - 1), "4Gx16");
    EXPECT_TRUE(d.dialog->Item(IdMemoryConfiguration)->IsShown());
    // A whole key, typed, and its display: every digit of both is read on the page.
    auto* key = dynamic_cast<wxTextCtrl*>(d.dialog->Item(IdAesKey));
    ASSERT_NE(key, nullptr);
    key->SetValue("0123456789ABCDEF0123456789ABCDEF");
    auto* shown = dynamic_cast<wxStaticText*>(d.dialog->Item(2921));
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->GetLabelText().Find("CDEF"), wxNOT_FOUND) << shown->GetLabelText();
    d.Picture("ProjectSettings-QORC231-chip-page.png");
    const std::vector<std::string> faults = test::LayoutFaults(d.dialog);
    EXPECT_TRUE(faults.empty()) << test::LayoutFaultText(faults);
}

// The B7x0 page of the demo project (a QORB710 whose fuses hold PLL Fast): the box shows the
// fuse, each memory list sits on the row of its label, and the page warns about PLL Fast.
TEST(ProjectSettingsSmoke, B7x0PageShowsTheFusesAndItsRows) {
    QOR_REQUIRE_WX();
    ShownDialog d;
    ASSERT_EQ(d.dialog->Error(), "");
    ASSERT_EQ(d.f.model.Configuration().Fuses[0], 1);
    d.f.settings.SelectTab(1); // Chip-Features
    d.dialog->ShowForm();
    ASSERT_EQ(d.f.settings.CurrentPage(), B7x0Page);
    test::SettleWx(200);
    auto* pll = dynamic_cast<wxCheckBox*>(d.dialog->Item(IdPllFast));
    ASSERT_NE(pll, nullptr);
    EXPECT_TRUE(pll->IsShown());
    EXPECT_TRUE(pll->GetValue());

    // A label and its list share a row; the lists follow one another down the group.
    auto labelOf = [&](const wxString& text) -> wxWindow* {
        for (wxWindow* child : d.dialog->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabelText() == text)
                return label;
        return nullptr;
    };
    int above = -1;
    for (auto [id, text] :
         {std::pair{IdCs0Type, "CS0 Type"}, std::pair{IdCs0Time, "CS0 Time"}, std::pair{IdXcsDecode, "XCS Decode"},
          std::pair{IdCs1Type, "CS1 Type"}, std::pair{IdCs1Time, "CS1 Time"}}) {
        wxWindow* list = d.dialog->Item(id);
        wxWindow* label = labelOf(text);
        ASSERT_TRUE(list && label) << text;
        const wxRect row = list->GetRect();
        const int labelMiddle = label->GetRect().y + label->GetRect().height / 2;
        EXPECT_TRUE(labelMiddle >= row.y && labelMiddle <= row.GetBottom()) << text;
        EXPECT_GT(row.y, above) << text;
        EXPECT_GT(row.x, label->GetRect().GetRight()) << text;
        above = row.y;
    }
    wxWindow* warning =
        labelOf("WARNING: PLL fast should be on (checked) for standard firmware development based on KELVO library");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->IsShown());
    d.Picture("ProjectSettings-B7x0-page.png");
}

} // namespace
} // namespace qor

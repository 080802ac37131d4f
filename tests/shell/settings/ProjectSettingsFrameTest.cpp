// The settings dialog's frame on the demo project: the tabs follow the chip family, a tab shows
// its page, the configuration list switches, adds and deletes through the project file, Apply
// then Cancel keeps what Apply saved, the destination folder is made on request, and every
// control the pages need is in the compiled templates.
#include "tests/shell/support/SettingsFixture.h"

#include "common/ChipClasses.h"
#include "platform/Prompt.h"

#include <filesystem>

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

// The expected counts differ by exactly one tab: A42x, B6xx and B630 get six tabs, while A43x,
// B7x0 and Cxxx get a seventh that belongs to the chip. A new fixture per case keeps a chip chosen
// in one round from affecting the next.
TEST(SettingsFrame, TabsFollowTheChipFamily) {
    struct Case {
        int32_t family;
        size_t tabs;
    };
    const Case cases[] = {{FamilyCodeA42x, 6}, {FamilyCodeB6xx, 6}, {FamilyCodeB630, 6},
                          {FamilyCodeA43x, 7}, {FamilyCodeB7x0, 7}, {FamilyCodeCxxx, 7}};
    for (const Case& c : cases) {
        SettingsFixture f;
        f.Open();
        f.ChooseChipOfFamily(c.family);
        EXPECT_EQ(f.settings.Tabs().size(), c.tabs) << std::hex << c.family;
        EXPECT_EQ(f.settings.ChipTabPresent(), c.tabs == 7);
        // "Output" is the fifth tab from the end whatever the chip.
        const int output = int(c.tabs) - 2;
        // The index is counted from the end because the chip tab shifts what follows it: six tabs
        // give 6 - 2 = 4 and seven give 7 - 2 = 5, the last tab but one in both cases. The ASSERT
        // stops the test here if the name differs, as the page checks below would then be about
        // another tab.
        ASSERT_EQ(f.settings.Tabs()[size_t(output)], "Output");
        f.settings.SelectTab(output);
        EXPECT_EQ(f.settings.CurrentPage(), OutputPage);
        EXPECT_TRUE(f.form().Visible(IdHexFile));
        // A control of the General page has to be gone, which shows that selecting a tab hides the
        // page shown before as well as showing the new one.
        EXPECT_FALSE(f.form().Visible(IdIncludeFolders));
    }
}

// For these three families index 1 is the chip tab, and the same index leads to a different page
// for each. CurrentPage and ShownPage agree here because library mode is off; in library mode
// ShownPage can be -1.
TEST(SettingsFrame, ChipTabShowsThePageOfTheFamily) {
    const std::pair<int32_t, int> cases[] = {
        {FamilyCodeB7x0, B7x0Page}, {FamilyCodeA43x, A43xPage}, {FamilyCodeCxxx, CxxxPage}};
    for (auto [family, page] : cases) {
        SettingsFixture f;
        f.Open();
        f.ChooseChipOfFamily(family);
        f.settings.SelectTab(1);
        EXPECT_EQ(f.settings.CurrentPage(), page);
        EXPECT_EQ(f.settings.ShownPage(), page);
    }
}

TEST(SettingsFrame, LosingTheChipTabKeepsTheShownPage) {
    SettingsFixture f;
    f.Open();
    f.settings.SelectTab(4); // "Link" with the chip tab
    ASSERT_EQ(f.settings.CurrentPage(), LinkPage);
    // The chip tab at index 1 goes away, so "Link" moves from index 4 to 3. The dialog has to
    // follow the page and not the old index, which would now stand for "Output". The title is
    // looked up through CurrentTab to prove that index and page still agree.
    f.ChooseChipOfFamily(FamilyCodeA42x);
    EXPECT_EQ(f.settings.CurrentPage(), LinkPage);
    EXPECT_EQ(f.settings.Tabs()[size_t(f.settings.CurrentTab())], "Link");
    f.settings.SelectTab(1);
    f.ChooseChipOfFamily(FamilyCodeCxxx);
    // The tab is selected again because the chip tab has just been inserted at index 1, where
    // another page stood under A42x. Now the chip page itself is showing when B630 takes its tab
    // away, so there is no page to keep and the dialog falls back to General at index 0.
    f.settings.SelectTab(1);
    f.ChooseChipOfFamily(FamilyCodeB630);
    EXPECT_EQ(f.settings.CurrentPage(), GeneralPage);
    EXPECT_EQ(f.settings.CurrentTab(), 0);
}

TEST(SettingsFrame, LibraryModeHidesTheBuildPages) {
    SettingsFixture f;
    f.Open();
    // The box is set without its click handler, so the SelectTab calls below have to take library
    // mode from the box itself.
    f.form().SetChecked(IdLibraryModeBox, true);
    f.settings.SelectTab(4);
    // A page that library mode switches off reports -1 and shows its notice in place of its
    // controls. The chip page at index 1 does the same with its own notice, while Advanced, the
    // last of the seven tabs, stays usable because the library's settings are there.
    EXPECT_EQ(f.settings.ShownPage(), -1);
    EXPECT_TRUE(f.form().Visible(IdLinkLibraryMode));
    EXPECT_FALSE(f.form().Visible(IdLibraries));
    f.settings.SelectTab(1);
    EXPECT_TRUE(f.form().Visible(IdB7x0LibraryMode));
    f.settings.SelectTab(6);
    EXPECT_EQ(f.settings.ShownPage(), AdvancedPage);
    EXPECT_TRUE(f.form().Visible(IdLibraryFile));
    EXPECT_TRUE(f.form().Enabled(IdLibraryFile));
}

// Four configurations: the demo's two and two made with New...
void AddTwoConfigurations(SettingsFixture& f) {
    // The chooser answers are queued before the calls, and the two NewConfiguration calls take
    // them in this order. Both folders lie below the project folder.
    f.choosers.configurations.push_back({"Second", f.dir + "demo/second/"});
    f.choosers.configurations.push_back({"Third", f.dir + "demo/third/"});
    f.settings.NewConfiguration();
    f.settings.NewConfiguration();
    // A failed ASSERT returns from this helper only, so the calling test would still run on. The
    // list is compared as a whole because the tests select configurations by these positions: 0 is
    // <default> and 3 is Third.
    ASSERT_EQ(f.model.State().ConfigurationNames,
              (std::vector<std::string>{"<default>", "Release", "Second", "Third"}));
}

TEST(SettingsFrame, NewConfigurationIsSavedAndCurrent) {
    SettingsFixture f;
    f.Open();
    AddTwoConfigurations(f);
    EXPECT_EQ(f.model.State().CurrentConfigName, "Third");
    EXPECT_EQ(f.form().SelectedText(IdConfigList), "Third");
    // The folder chosen as demo/third/ is shown relative to the project folder and with a
    // backslash.
    EXPECT_EQ(f.form().Text(IdDestination), "third\\");
    // Neither Apply nor Ok has been called, so finding both sections here shows that
    // NewConfiguration writes the project file itself.
    const std::string text = f.ProjectText();
    EXPECT_NE(text.find("[CONFIG]\r\nSecond"), std::string::npos);
    EXPECT_NE(text.find("[CONFIG]\r\nThird"), std::string::npos);
    // The new configurations keep the settings they were made from.
    EXPECT_EQ(f.model.Configuration().Libraries, std::vector<std::string>{"libdsp.a"});
    // Making a configuration from unedited settings asks nothing, even though the current
    // configuration changes twice.
    EXPECT_TRUE(f.prompt.Messages().empty());
}

TEST(SettingsFrame, DeletingTheFirstMakesTheSecondCurrent) {
    SettingsFixture f;
    f.Open();
    AddTwoConfigurations(f);
    // AddTwoConfigurations leaves Third current, and DeleteConfiguration removes the current
    // configuration, so the first one has to be selected beforehand.
    f.settings.SelectConfiguration(0);
    ASSERT_EQ(f.model.State().CurrentConfigName, "<default>");
    // The answer is queued first because DeleteConfiguration asks and acts within one call.
    f.prompt.Answer(PromptYes);
    f.settings.DeleteConfiguration();
    // The first entry has no predecessor, so its successor takes over. The model, the list control
    // and the project file are checked separately, since a deletion that missed one of them would
    // leave the dialog and the project disagreeing.
    EXPECT_EQ(f.model.State().CurrentConfigName, "Release");
    EXPECT_EQ(f.model.State().ConfigurationNames, (std::vector<std::string>{"Release", "Second", "Third"}));
    EXPECT_EQ(f.form().Control(IdConfigList).items, (std::vector<std::string>{"Release", "Second", "Third"}));
    EXPECT_EQ(f.prompt.Messages().back().text, "Configuration <default> will be removed from project\nAre you sure?");
    const std::string text = f.ProjectText();
    EXPECT_EQ(text.find("[CONFIG]\r\n<default>"), std::string::npos);
    EXPECT_NE(text.find("[CURRENTCONFIG]\r\nRelease"), std::string::npos);
}

// Third is current after the helper and stands last, so its predecessor Second takes over. That is
// the rule for an entry with one before it, unlike the first entry, whose place goes to the next.
TEST(SettingsFrame, DeletingAnInnerOneMakesThePreviousCurrent) {
    SettingsFixture f;
    f.Open();
    AddTwoConfigurations(f);
    f.prompt.Answer(PromptYes);
    f.settings.DeleteConfiguration();
    EXPECT_EQ(f.model.State().CurrentConfigName, "Second");
    f.prompt.Answer(PromptNo);
    // Answering no leaves the list alone: four configurations less the one deleted above are
    // three. Without the second answer the test would show nothing about refusing.
    f.settings.DeleteConfiguration();
    EXPECT_EQ(f.model.State().ConfigurationNames.size(), 3u);
}

TEST(SettingsFrame, TheOnlyConfigurationIsNotDeleted) {
    SettingsFixture f;
    f.Open();
    // Release is selected and deleted first, which leaves <default> as the only configuration.
    f.settings.SelectConfiguration(1);
    f.prompt.Answer(PromptYes);
    f.settings.DeleteConfiguration();
    ASSERT_EQ(f.model.State().ConfigurationNames, std::vector<std::string>{"<default>"});
    const std::string before = f.ProjectText();
    // The message count is taken after the first deletion, which did ask. An equal count
    // afterwards proves that the second call returns without asking at all, rather than asking and
    // being refused.
    const size_t messages = f.prompt.Messages().size();
    f.settings.DeleteConfiguration();
    EXPECT_EQ(f.prompt.Messages().size(), messages);
    EXPECT_EQ(f.model.State().ConfigurationNames, std::vector<std::string>{"<default>"});
    EXPECT_EQ(f.ProjectText(), before);
}

// An unedited configuration can be left without a question. The model moves from Third to Second
// while the project text stays byte for byte the same, so a bare switch does not write the new
// current name.
TEST(SettingsFrame, SwitchingUnchangedSettingsNeitherAsksNorSaves) {
    SettingsFixture f;
    f.Open();
    AddTwoConfigurations(f);
    const std::string before = f.ProjectText();
    const size_t messages = f.prompt.Messages().size();
    f.settings.SelectConfiguration(2);
    EXPECT_EQ(f.model.State().CurrentConfigName, "Second");
    EXPECT_EQ(f.prompt.Messages().size(), messages);
    EXPECT_EQ(f.ProjectText(), before);
    // The flag is up although Third was made from Second and nothing was edited since, so it does
    // not mean that the two library lists differ. No result callbacks have been made by this
    // point.
    EXPECT_TRUE(f.settings.LibrariesChanged());
    EXPECT_TRUE(f.results.calls.empty());
}

TEST(SettingsFrame, SwitchingChangedSettingsAsksFirst) {
    SettingsFixture f;
    f.Open();
    AddTwoConfigurations(f);
    // The edit is made in the control alone and no handler is called, so SelectConfiguration has
    // to compare the controls with the stored settings to notice it.
    f.form().SetText(IdFill, "0000");
    f.prompt.Answer(PromptNo);
    f.settings.SelectConfiguration(0);
    EXPECT_EQ(f.prompt.Messages().back().text, "Selected configuration is changed and will be saved.\nContinue?");
    EXPECT_EQ(f.model.State().CurrentConfigName, "Third");
    // After a refusal the list must go back to Third. Otherwise it would name <default> while the
    // controls still held Third's edited values.
    EXPECT_EQ(f.form().SelectedText(IdConfigList), "Third");
    f.prompt.Answer(PromptYes);
    f.settings.SelectConfiguration(0);
    EXPECT_EQ(f.model.State().CurrentConfigName, "<default>");
    // The edited configuration was saved before the switch.
    f.settings.SelectConfiguration(3);
    // Going back to Third needs no answer, as <default> was not edited. The typed "0000" is read
    // as hex and gives 0, which would be missing if the switch had thrown the edit away.
    EXPECT_EQ(f.model.Configuration().FillPattern, 0);
}

TEST(SettingsFrame, ApplyThenCancelKeepsWhatApplySaved) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdVersion, "2.01a");
    f.settings.Apply();
    EXPECT_EQ(f.model.Configuration().FirmwareVersion, "2.01a");
    // Cancel: the dialog ends without another apply; the file holds what Apply wrote.
    ProjectModel reread;
    // The demo's folder lists use $(IncDir) and $(LibDir), so the fresh model gets both variables
    // before it opens the file. Reading into a second model proves what is on disk; the fixture's
    // own model would hold the version even if nothing had been written.
    reread.Variables().Set("IncDir", f.dir + "install/include/", true);
    reread.Variables().Set("LibDir", f.dir + "install/lib/", true);
    ASSERT_EQ(OpenProjectFile(reread, f.fakes.services, f.file), LoadResult::Loaded);
    EXPECT_EQ(reread.Configuration().FirmwareVersion, "2.01a");
}

TEST(SettingsFrame, DestinationWithBlanksIsMadeWithUnderscores) {
    SettingsFixture f;
    f.Open();
    EXPECT_EQ(f.form().Text(IdDestination), "build\\");
    f.form().SetText(IdDestination, "my out");
    f.prompt.Answer(PromptYes);
    f.settings.DestinationFocusLost();
    EXPECT_EQ(f.prompt.Messages().back().text, "my_out\\ does not exist, create?");
    EXPECT_TRUE(std::filesystem::is_directory(f.dir + "demo/my_out"));
    EXPECT_EQ(f.form().Text(IdDestination), "my_out\\");
    // The folder changes at the apply only.
    EXPECT_EQ(f.model.Configuration().TargetDir, f.dir + "demo/build/");
    // Ok turns the field's relative name into a full path in the model, demo/my_out/ with forward
    // slashes, while the project file keeps the relative form with a backslash. Leaving the field
    // has made the folder by then, but has not changed the setting.
    ASSERT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.model.Configuration().TargetDir, f.dir + "demo/my_out/");
    EXPECT_NE(f.ProjectText().find("[TARGETDIR]\r\nmy_out\\"), std::string::npos);
}

// Both a refused folder and an emptied field bring back the stored destination, so the field is
// not left naming a folder that was turned down. The refusal must also leave nothing on disk.
TEST(SettingsFrame, DestinationAnsweredNoIsRestored) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdDestination, "elsewhere");
    f.prompt.Answer(PromptNo);
    f.settings.DestinationFocusLost();
    EXPECT_EQ(f.form().Text(IdDestination), "build\\");
    EXPECT_FALSE(std::filesystem::exists(f.dir + "demo/elsewhere"));
    f.form().SetText(IdDestination, "");
    f.settings.DestinationFocusLost();
    EXPECT_EQ(f.form().Text(IdDestination), "build\\");
}

TEST(SettingsFrame, DestinationChooserShowsTheFolderRelative) {
    SettingsFixture f;
    f.Open();
    f.choosers.folders.push_back(f.dir + "demo/src");
    f.settings.BrowseDestination();
    // The chooser starts in the project folder, not in the current destination build\, and a
    // folder chosen below the project is put into the field relative to it.
    EXPECT_EQ(f.choosers.starts.back(), f.dir + "demo/");
    EXPECT_EQ(f.form().Text(IdDestination), "src\\");
}

TEST(SettingsFrame, TitleNamesTheProject) {
    SettingsFixture f;
    f.Open();
    EXPECT_EQ(f.settings.Title(), "Project Settings - demo");
    EXPECT_EQ(f.form().SelectedText(IdChip), "QORB710");
    EXPECT_FALSE(f.form().Visible(IdOptimDebug));
}

// Every control the pages' rules name, by page, as the templates must hold them.
TEST(SettingsFrame, TemplatesHoldEveryControlOfThePages) {
    // The ids are plain numbers instead of the Id constants, so the check still fails if a
    // template and a constant are renumbered together.
    const std::vector<uint32_t> ids = {
        // frame
        1, 2, 1312, 1313, 1315, 1316, 1317, 1325, 1371, 1462,
        // General
        2202, 2203, 2204, 2205, 2206, 2207, 2210, 2211, 2212, 2213, 2214, 2215, 2216, 2217, 2219, 2220, 2221,
        // B7x0 and A43x
        2701, 2702, 2703, 2704, 2705, 2706, 2710, 2711, 2712, 2713, 2714, 2715, 2716, 2801, 2802, 2803, 2804, 2805,
        // Cxxx
        2901, 2902, 2903, 2904, 2905, 2906, 2907, 2908, 2909, 2910, 2912, 2913, 2920, 2921, 2922, 2923, 2924, 2925,
        2926, 2927, 2928, 2929, 2930, 2931, 1562, 1563,
        // Advanced
        2501, 2503, 2504, 2505, 2506, 2507, 2508, 2509, 2510, 2511, 1535, 1564, 1565, 1566, 1567, 1568,
        // Link
        2602, 2603, 2604, 2605, 2606, 2607, 2608, 2609, 2610, 2611, 2612, 2613, 2614, 2615, 2616, 2617, 2618, 2619,
        2620, 2621, 1399,
        // C and Asm
        2401, 2402, 2403, 2404, 2405, 2407, 2408, 2409, 2410, 2302, 2303, 2304, 2305,
        // Output
        1001, 2101, 2102, 2103, 2104, 2105, 2106, 2107, 2111, 2112, 2115, 2116, 2117, 2125, 2126, 2127, 2128, 2129};
    std::string error;
    std::optional<SettingsForm> form = SettingsForm::FromTemplates(FrameTemplate, PageTemplates(), error);
    ASSERT_TRUE(form) << error;
    // EXPECT is used here so that one run lists every missing id. The ASSERT before it is needed
    // because the form is dereferenced from here on.
    for (uint32_t id : ids)
        EXPECT_TRUE(form->Has(id)) << id;
    // No id stands for two controls.
    std::map<uint32_t, int> seen;
    // The two excluded ids are -1 in 16 and in 32 bits, the usual id for static controls in
    // Windows dialog templates, and may occur many times. The count for another id starts at 0, so
    // its first control gives 1 and a second would give 2 and fail.
    for (const SettingsControl& c : form->Controls())
        if (c.id != 0xFFFF && c.id != 0xFFFFFFFF) {
            EXPECT_EQ(++seen[c.id], 1) << c.id;
        }
    // Each control is on the page its rules expect.
    EXPECT_EQ(form->PageOf(IdIdata), LinkPage);
    EXPECT_EQ(form->PageOf(IdLibraryFile), AdvancedPage);
    EXPECT_EQ(form->PageOf(IdHexFile), OutputPage);
    EXPECT_EQ(form->PageOf(IdAesKey), CxxxPage);
    // A control of the frame belongs to no page, which PageOf reports as -1.
    EXPECT_EQ(form->PageOf(IdConfigList), -1);
}

// The form is used without the dialog logic, so clearing the other buttons of a group is the
// form's own work. Button 2405 is index 3 of the C optimiser group, and clicking 2302 in the
// assembler group must leave it there. Buttons 2618 and 2612 form one pair: the first checks
// IdStackBySize and the second clears it.
TEST(SettingsFrame, RadioClicksFollowTheirGroup) {
    std::string error;
    std::optional<SettingsForm> form = SettingsForm::FromTemplates(FrameTemplate, PageTemplates(), error);
    ASSERT_TRUE(form) << error;
    form->ClickRadio(2405);
    EXPECT_EQ(form->RadioIndex(COptimizerRadios), 3);
    form->ClickRadio(2302);
    EXPECT_EQ(form->RadioIndex(COptimizerRadios), 3);
    EXPECT_EQ(form->RadioIndex(AsmWarningRadios), 0);
    form->ClickRadio(2618);
    EXPECT_TRUE(form->Checked(IdStackBySize));
    form->ClickRadio(2612);
    EXPECT_FALSE(form->Checked(IdStackBySize));
}

} // namespace
} // namespace qor

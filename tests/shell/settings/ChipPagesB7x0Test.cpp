// The B7x0 chip page on the demo project: the memory lists a QORB740 offers and how one chip
// select's type limits the other's and the XCS decode, the wait states, and what an apply stores.
#include "tests/shell/support/SettingsFixture.h"

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

TEST(ChipPagesB7x0, SdramOnCs0FixesItsWaitStatesAndLimitsTheOthers) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORB740");
    // A QORB740 offers all three types on CS0; the demo project's own chip has just the first, as
    // the last but one test of this file shows.
    EXPECT_EQ(f.Items(IdCs0Type), (std::vector<std::string>{"SRAM/FLASH", "SDRAM", "DDR SDRAM"}));
    EXPECT_EQ(f.Items(IdCs0Time).size(), 8u);
    EXPECT_EQ(f.Items(IdCs0Time)[0], "1 WS");

    // Index 1 is SDRAM. Its wait time is set to 7 WS and locked, first on CS1 alone.
    f.form().Select(IdCs1Type, 1);
    f.settings.Cs1TypeChanged();
    EXPECT_EQ(f.form().SelectedText(IdCs1Time), "7 WS");
    EXPECT_FALSE(f.form().Enabled(IdCs1Time));

    // With SDRAM on CS0 the same lock applies there, and CS1 falls back to static memory. Its wait
    // list must open again, or it would stay stuck at the SDRAM state.
    f.form().Select(IdCs0Type, 1); // SDRAM
    f.settings.Cs0TypeChanged();
    EXPECT_EQ(f.form().SelectedText(IdCs0Time), "7 WS");
    EXPECT_FALSE(f.form().Enabled(IdCs0Time));
    EXPECT_EQ(f.form().SelectedText(IdCs1Type), "SRAM/FLASH");
    EXPECT_TRUE(f.form().Enabled(IdCs1Time));
    const std::vector<std::string> xcs = f.Items(IdXcsDecode);
    // "Single WCS0" comes first, then seven sizes that double from 4x4Mib at index 1 to 4x256Mib
    // at index 7, then one last entry with the value 31.
    ASSERT_EQ(xcs.size(), 9u);
    EXPECT_EQ(xcs.front(), "Single WCS0");
    EXPECT_EQ(xcs[1], "4x4Mib");
    EXPECT_EQ(xcs[7], "4x256Mib");
    EXPECT_EQ(f.form().Control(IdXcsDecode).itemData.back(), 31);

    ASSERT_TRUE(f.settings.Ok()) << (f.prompt.Messages().empty() ? "" : f.prompt.Messages().back().text);
    // The stored type is not the list index: SDRAM was picked at index 1 and is stored as 2.
    EXPECT_EQ(f.model.Configuration().Profile.kindA, 2);
    EXPECT_EQ(f.model.Configuration().Profile.sizeA, 1);
}

TEST(ChipPagesB7x0, DecodeTexts) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORB740");
    const SettingsControl& list = f.form().Control(IdXcsDecode);
    auto textOf = [&](int value) {
        for (size_t i = 0; i < list.items.size(); ++i)
            if (list.itemData[i] == value)
                return list.items[i];
        return std::string("<none>");
    };
    EXPECT_EQ(textOf(14), "2x64Mib");
    EXPECT_EQ(textOf(30), "2x1Gib");
    EXPECT_EQ(textOf(27), "4x256Mib");
    EXPECT_EQ(textOf(31), "<none>"); // only without static memory on CS0
}

TEST(ChipPagesB7x0, AChosenDecodeAndWaitStatesAreApplied) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORB740");
    // The list begins with "1 WS" at index 0, so index 2 is the third wait time.
    f.form().Select(IdCs0Time, 2);
    f.settings.Cs0TimeChanged();
    const SettingsControl& list = f.form().Control(IdXcsDecode);
    // The entry is found by its value 14, because its position depends on which decodes the list
    // offers at the moment.
    for (size_t i = 0; i < list.items.size(); ++i)
        if (list.itemData[i] == 14)
            f.form().Select(IdXcsDecode, int(i));
    f.settings.XcsDecodeChanged();
    ASSERT_TRUE(f.settings.Ok());
    const TargetProfile& p = f.model.Configuration().Profile;
    // For this chip kindB holds the CS0 wait states, counted from one, so index 2 becomes 3. The
    // geometry field holds the decode value itself and not its index.
    EXPECT_EQ(p.kindB, 3);
    EXPECT_EQ(p.geometry, 14);
    // The project file carries the decode as its text, the one the list shows for 14.
    EXPECT_NE(f.ProjectText().find("2x64Mib"), std::string::npos);
}

TEST(ChipPagesB7x0, OtherB7x0ChipsOfferStaticMemoryOnly) {
    SettingsFixture f;
    f.Open();
    // No chip is chosen here, so the lists are those of the demo project's own chip.
    EXPECT_EQ(f.Items(IdCs0Type), std::vector<std::string>{"SRAM/FLASH"});
    EXPECT_EQ(f.Items(IdCs1Type), std::vector<std::string>{"SRAM/FLASH"});
    EXPECT_EQ(f.form().SelectedText(IdXcsDecode), "Single WCS0");
}

TEST(ChipPagesB7x0, AQorB730HidesAndClearsTheUsbCrystal) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORB730");
    f.form().SetChecked(IdUsbXtal, true);
    ASSERT_TRUE(f.settings.Ok());
    // Loading again replaces the box's state with what the apply stored, so the tick set above
    // cannot simply linger in the form.
    f.settings.LoadSettingsIntoControls();
    f.settings.SelectTab(1);
    EXPECT_FALSE(f.form().Checked(IdUsbXtal));
    EXPECT_FALSE(f.form().Visible(IdUsbXtal));
}

} // namespace
} // namespace qor

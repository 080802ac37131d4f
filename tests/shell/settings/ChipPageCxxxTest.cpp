// The Cxxx chip page on the demo project: the memory configurations a chip offers, what a chosen
// configuration does to the size, timing, clock and SDRAM lists, the RAM split in cache mode,
// the SDRAM size check of the apply, and that the chosen memory settings reach the project file.
#include "tests/shell/support/SettingsFixture.h"

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

// Selects the item with this text and tells the page, as the list's change does.
void Choose(SettingsFixture& f, uint32_t list, const std::string& text) {
    // Taken by reference, so the search runs over the form's own item list and no copy is made.
    const std::vector<std::string>& items = f.form().Control(list).items;
    const auto found = std::find(items.begin(), items.end(), text);
    // An ASSERT leaves only the function it stands in. A missing text therefore ends this helper
    // before anything is selected, and the calling test runs on with the old choice, already
    // marked as failed. The text in the output tells which item was not found.
    ASSERT_NE(found, items.end()) << text;
    // The position of the text is the index to select; with equal texts the first one wins.
    f.form().Select(list, int(found - items.begin()));
    // Selecting in the form does not tell the page, so the matching handler is called by hand. The
    // memory configuration and the code mapping rebuild or lock other lists and have handlers of
    // their own; the other lists share one that takes the list's id.
    if (list == IdMemoryConfiguration)
        f.settings.MemoryConfigurationChanged();
    else if (list == IdCodeMapping)
        f.settings.CodeMappingChanged();
    else
        f.settings.CxxxChoiceChanged(list);
}

std::string LastMessage(SettingsFixture& f) {
    // The empty case is answered first because back() on an empty vector is undefined. Tests also
    // stream this text after a failed Ok, where no message may have been shown.
    return f.prompt.Messages().empty() ? std::string() : f.prompt.Messages().back().text;
}

TEST(ChipPageCxxx, EachChipListsItsMemoryConfigurationsInOrder) {
    const struct {
        const char* chip;
        std::vector<std::string> configurations;
        size_t sdramItems;
    } cases[] = {
        {"QORC231",
         {"A0:SDRAM + B0:NOR Flash", "A0:SRAM + B0:NOR Flash", "A0:SDRAM + B1:NAND Flash", "A0:SRAM + B1:NAND Flash"},
         16},
        {"QORC210", {"B1:QSPI NOR", "A0:QSPI SRAM"}, 16},
        {"QORC242", {"A0:SDRAM + B1:NOR Flash", "A0:SRAM + B1:NOR Flash", "A0:SDRAM + B1:NAND Flash"}, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        // A new fixture for each chip keeps the choices of one case out of the next.
        SettingsFixture f;
        f.Open();
        f.ChooseChip(c.chip);
        EXPECT_EQ(f.Items(IdMemoryConfiguration), c.configurations);
        const std::vector<std::string> sdram = f.Items(IdSdramConfig);
        // Sixteen items fit four row counts, r11 to r14, times four column counts, c8 to c11. The
        // 48 of the QORC242 are three times that, with a last entry that is DDR cl3 instead of SDR
        // cl2. The size is asserted first because front() and back() need a filled list.
        ASSERT_EQ(sdram.size(), c.sdramItems);
        EXPECT_EQ(sdram.front(), "SDR cl2 r11 c8");
        EXPECT_EQ(sdram.back(), c.sdramItems == 48 ? "DDR cl3 r14 c11" : "SDR cl2 r14 c11");
        // 24 entries ending at 46k fit steps of 2k from zero: 23 x 2k = 46k.
        EXPECT_EQ(f.Items(IdWyxReserved).size(), 24u);
        EXPECT_EQ(f.Items(IdWyxReserved).back(), "46kx24");
        EXPECT_EQ(f.Items(IdWaitA1).size(), 15u);
        EXPECT_EQ(f.Items(IdWaitB2).back(), "32 WS");
    }
}

TEST(ChipPageCxxx, SdramWithNandFixesTheClockAndOffersNandSizes) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORC231");
    // Starts with static memory on both ports, the state in which the clock and the wait states
    // are free and the SDRAM list is locked.
    Choose(f, IdMemoryConfiguration, "A0:SRAM + B0:NOR Flash");
    EXPECT_TRUE(f.form().Enabled(IdMemoryClock));
    EXPECT_FALSE(f.form().Enabled(IdSdramConfig));
    EXPECT_TRUE(f.form().Enabled(IdWaitA1));
    EXPECT_TRUE(f.form().Enabled(IdWaitB2));
    EXPECT_FALSE(f.form().Enabled(IdXioB));
    // 200MHz is chosen on purpose, so that the change to SDRAM with NAND below has a value to take
    // back.
    Choose(f, IdMemoryClock, "200MHz");
    EXPECT_TRUE(f.settings.WorkProfile().mem200);

    Choose(f, IdMemoryConfiguration, "A0:SDRAM + B1:NAND Flash");
    const TargetProfile& p = f.settings.WorkProfile();
    EXPECT_EQ(p.kindA, MemoryKind::Sdram);
    EXPECT_EQ(p.kindB, MemoryKind::Nand);
    EXPECT_TRUE(p.portBCs1);
    // The size list follows the memory kind on the port: for NAND it runs from 512k, which is 2^19
    // words, to 4G, which is 2^32.
    const std::vector<std::string> sizesB = f.Items(IdSizeB);
    EXPECT_EQ(sizesB.front(), "512kx16");
    EXPECT_EQ(sizesB.back(), "4Gx16");
    // The shown clock, the flag in the working profile and the locked list must agree. If only the
    // list went back to 100MHz, an apply would still store the 200 MHz chosen before.
    EXPECT_EQ(f.form().SelectedText(IdMemoryClock), "100MHz");
    EXPECT_FALSE(p.mem200);
    EXPECT_FALSE(f.form().Enabled(IdMemoryClock));
    EXPECT_TRUE(f.form().Enabled(IdSdramConfig));
    // SDRAM on port A and NAND on port B take no wait states from these lists, so both are locked
    // while the SDRAM list opens.
    EXPECT_FALSE(f.form().Enabled(IdWaitA1));
    EXPECT_FALSE(f.form().Enabled(IdWaitB1));
    EXPECT_TRUE(f.form().Enabled(IdSizeA));

    Choose(f, IdMemoryConfiguration, "A0:SDRAM + B0:NOR Flash");
    // Going back from B1 to B0 must clear the flag again, not just set it for B1.
    EXPECT_FALSE(f.settings.WorkProfile().portBCs1);
    // XioB was locked above with the same NOR Flash on B0 while port A held SRAM. It opens here
    // with SDRAM on port A, so its state depends on both ports and not on port B alone.
    EXPECT_TRUE(f.form().Enabled(IdXioB));
    EXPECT_FALSE(f.form().Enabled(IdXioA));
    EXPECT_EQ(f.Items(IdSizeB).back(), "256Mx16"); // NOR ends at 2^28 words
}

TEST(ChipPageCxxx, QspiOnlyChipLeavesPortAEmpty) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORC210");
    Choose(f, IdMemoryConfiguration, "B1:QSPI NOR");
    const TargetProfile& p = f.settings.WorkProfile();
    EXPECT_EQ(p.kindA, MemoryKind::None);
    EXPECT_EQ(p.kindB, MemoryKind::QspiNor);
    // The B1 in the configuration's text is what sets this flag, for QSPI as for NAND.
    EXPECT_TRUE(p.portBCs1);
    EXPECT_FALSE(f.form().Enabled(IdSizeA));
    EXPECT_TRUE(f.form().Enabled(IdSizeB));
    // QSPI NOR reaches 1G, which is 2^30 words, two doublings past the 256M where parallel NOR
    // ends.
    EXPECT_EQ(f.Items(IdSizeB).back(), "1Gx16");

    // The second configuration swaps the ports: the kind left on port B has to go back to None, or
    // the profile would describe two memories.
    Choose(f, IdMemoryConfiguration, "A0:QSPI SRAM");
    EXPECT_EQ(f.settings.WorkProfile().kindA, MemoryKind::QspiSram);
    EXPECT_EQ(f.settings.WorkProfile().kindB, MemoryKind::None);
    EXPECT_EQ(f.Items(IdSizeA).front(), "16kx16"); // the lists start at 2^14 words
    // 8M is 2^23 words, so the QSPI SRAM list holds the sizes from 2^14 to 2^23.
    EXPECT_EQ(f.Items(IdSizeA).back(), "8Mx16");
}

TEST(ChipPageCxxx, CacheModeOffersOnlyCacheSplits) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORC210");
    EXPECT_EQ(f.Items(IdRamSplit), (std::vector<std::string>{"4k CODE", "16k CODE", "40k CODE"}));
    Choose(f, IdCodeMapping, "CACHE");
    // The cache list is the code list without its 4k entry, so an item's position in it is one
    // lower than in the code list.
    EXPECT_EQ(f.Items(IdRamSplit), (std::vector<std::string>{"16k CACHE", "40k CACHE"}));
    Choose(f, IdRamSplit, "40k CACHE");
    // "40k CACHE" stands at index 1 of the shown list but is stored as 2, its place among 4k, 16k
    // and 40k. Storing the list index would select the 16k split.
    EXPECT_EQ(f.settings.WorkProfile().ramSplit, 2);

    f.ChooseChip("QORC231");
    // The mapping is chosen again after the chip change, so the result does not depend on whether
    // the page kept CACHE for the new chip.
    Choose(f, IdCodeMapping, "CACHE");
    EXPECT_EQ(f.Items(IdRamSplit), (std::vector<std::string>{"8k CACHE", "32k CACHE", "56k CACHE"}));
}

TEST(ChipPageCxxx, SdramOrganisationMustMatchTheSizeOfPortA) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORC231");
    Choose(f, IdMemoryConfiguration, "A0:SDRAM + B0:NOR Flash");
    Choose(f, IdSdramConfig, "SDR cl2 r13 c9");
    // The stored value is the list index: (13 - 11) x 4 + (9 - 8) = 9, with the rows counted from
    // 11 and four column counts for each row count.
    EXPECT_EQ(f.settings.WorkProfile().sdramConfig, 9u);
    Choose(f, IdSizeA, "8Mx16");
    EXPECT_FALSE(f.settings.Ok());
    // 13 row and 9 column bits address 2^22 = 4M words; the 16M in the message is four times that,
    // as with four banks. Port A is set to 8M, so the two disagree.
    EXPECT_EQ(LastMessage(f), "Size resulting from SDRAM Row/Column Configuration (16M)\r\n"
                              "does not match SDRAM Memory Size (8M)");

    // The dialog stays usable after the refused Ok, and correcting the one list is enough for the
    // second try.
    Choose(f, IdSizeA, "16Mx16");
    ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
    // The profile keeps the size as a power of two: 24 stands for 2^24 = 16M words.
    EXPECT_EQ(f.model.Configuration().Profile.sizeA, 24);
}

TEST(ChipPageCxxx, ChosenMemorySettingsAreSavedAndShownAgain) {
    SettingsFixture f;
    f.Open();
    f.ChooseChip("QORC231");
    Choose(f, IdMemoryConfiguration, "A0:SRAM + B1:NAND Flash");
    Choose(f, IdPageOrder, "DevB, DevA");
    Choose(f, IdSizeA, "1Mx16");
    Choose(f, IdWaitA1, "5 WS");
    Choose(f, IdWaitA2, "9 WS");
    Choose(f, IdWyxReserved, "12kx24");
    Choose(f, IdBootSource, "NAND");
    Choose(f, IdOscillator, "OSC2: 12.288 MHz");
    Choose(f, IdBusClass, "Class2(High)");
    // Setting the box changes only the form; the click handler below carries it into the working
    // profile.
    f.form().SetChecked(IdExternalSync, true);
    f.settings.CxxxBoxClicked(IdExternalSync);
    ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);

    // The project file holds the settings in its profile line.
    const std::string text = f.ProjectText();
    // The profile is read back from the file's text and not from the model, so a value lost in
    // writing or parsing shows up here.
    const size_t line = text.find("[TARGET]\r\n");
    ASSERT_NE(line, std::string::npos);
    // The heading "[TARGET]" has eight characters and its CR LF two, so the profile line starts
    // ten further on. It is cut at the next CR.
    const size_t start = line + 10;
    TargetProfile p;
    // An empty result means that the line was accepted.
    EXPECT_EQ(ParseTargetProfile(p, text.substr(start, text.find('\r', start) - start)), std::nullopt);
    EXPECT_EQ(p.Cpu().name, std::string("QORC231"));
    EXPECT_EQ(p.kindA, MemoryKind::Sram);
    EXPECT_EQ(p.kindB, MemoryKind::Nand);
    EXPECT_TRUE(p.portBFirst);
    // "1Mx16" is 2^20 words, stored as 20.
    EXPECT_EQ(p.sizeA, 20);
    EXPECT_EQ(p.waitA1, 5u);
    EXPECT_EQ(p.waitA2, 9u);
    EXPECT_EQ(p.wyxReserved, 12u * 1024);
    EXPECT_EQ(p.geometry, BootNand);
    EXPECT_EQ(p.osc2, 4);
    EXPECT_EQ(p.busClass, 1);
    EXPECT_TRUE(p.sync);
    // The apply loads the page again from the configuration as saved.
    SettingsForm& form = f.form();
    // Had a value been changed or dropped on the way through the file format, the reloaded
    // controls would differ from the configuration and a second Ok would write again.
    EXPECT_FALSE(f.settings.DetectSettingsChanges());
    EXPECT_EQ(form.SelectedText(IdMemoryConfiguration), "A0:SRAM + B1:NAND Flash");
    EXPECT_EQ(form.SelectedText(IdPageOrder), "DevB, DevA");
    EXPECT_EQ(form.SelectedText(IdSizeA), "1Mx16");
    EXPECT_EQ(form.SelectedText(IdWaitA2), "9 WS");
    EXPECT_EQ(form.SelectedText(IdWyxReserved), "12kx24");
    EXPECT_EQ(form.SelectedText(IdBootSource), "NAND");
    EXPECT_TRUE(form.Checked(IdExternalSync));
}

} // namespace
} // namespace qor

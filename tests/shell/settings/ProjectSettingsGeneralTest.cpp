// The General page: the board list of the chosen chip, chip and code-mapping changes with the
// Link page's defaults, board presets, the folder choosers, the user definitions and library mode.
#include "tests/shell/support/SettingsFixture.h"

#include "common/ChipClasses.h"
#include "shell/settings/ProjectSettingsText.h"

#include <filesystem>

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

// Makes a board with just the fields the list and the profile need. The chip must be a name that
// FindChipClass finds, because its result is dereferenced at once. The presets and user
// definitions keep their defaults until a test sets them.
BoardMatch Board(const std::string& name, const std::string& file, const char* chip, const char* memories = "") {
    BoardMatch board;
    board.name = name;
    board.fileName = file;
    board.profile.SetChip(*FindChipClass(chip));
    board.memoryDescription = memories;
    return board;
}

TEST(GeneralPage, BoardsOfTheChipWithSharedNamesTellTheirFiles) {
    SettingsFixture f;
    // The boards are added before Open because opening the dialog fills the list for the demo's
    // chip, QORB710.
    f.fakes.boards.Add(Board("EVAL", "a.bdl", "QORB710"));
    f.fakes.boards.Add(Board("OTHER", "c.bdl", "QORB740"));
    f.fakes.boards.Add(Board("Eval", "b.bdl", "QORB710"));
    f.fakes.boards.Add(Board("MINI", "d.bdl", "QORB710"));
    f.Open();
    // EVAL and Eval count as the same name, since case is ignored, so both show their file; MINI
    // is alone and needs none. OTHER is left out because its chip is QORB740. The placeholder
    // takes index 0, which puts the first board at index 1.
    EXPECT_EQ(f.form().Control(IdBoard).items,
              (std::vector<std::string>{"<No Board selected>", "EVAL(a.bdl)", "Eval(b.bdl)", "MINI"}));
    EXPECT_EQ(f.form().Selection(IdBoard), 0);
}

TEST(GeneralPage, NoBoardOfTheChip) {
    SettingsFixture f;
    f.fakes.boards.Add(Board("OTHER", "c.bdl", "QORB740"));
    f.Open();
    // With no matching board the list holds a different single entry instead of the usual "<No
    // Board selected>", and that entry is selected.
    EXPECT_EQ(f.form().Control(IdBoard).items, std::vector<std::string>{"<No Compatible Boards>"});
    EXPECT_EQ(f.form().Selection(IdBoard), 0);
}

TEST(GeneralPage, ChoosingABoardTakesItsProfileAndPresets) {
    SettingsFixture f;
    BoardMatch eval = Board("EVAL", "a.bdl", "QORB710", "SDRAM 8M");
    eval.profile.kindA = MemoryKind::Sdram;
    eval.userDefinitions = {"BOARD=1", "LEDS"};
    // A preset of 1 checks its box and 2 clears it. IdUsbXtal is therefore checked before the
    // board is chosen, as clearing a box that was already empty would prove nothing.
    eval.securityPreset = 1;
    eval.usbXtalPreset = 2;
    f.fakes.boards.Add(eval);
    f.Open();
    f.form().SetChecked(IdUsbXtal, true);
    f.form().Select(IdBoard, 1);
    // Selecting an entry only moves the list; BoardChanged is what takes the board into the work
    // profile and the controls. The model does not get the board name until Ok.
    f.settings.BoardChanged();
    ASSERT_TRUE(f.settings.WorkBoard());
    EXPECT_EQ(f.settings.WorkProfile().kindA, MemoryKind::Sdram);
    // The board's whole profile is taken, its code mapping included.
    EXPECT_EQ(f.settings.WorkProfile().codeMapping, eval.profile.codeMapping);
    EXPECT_TRUE(f.form().Checked(IdSecurity));
    EXPECT_FALSE(f.form().Checked(IdUsbXtal));
    EXPECT_TRUE(f.form().Checked(IdPllFast));
    EXPECT_EQ(f.form().Text(IdBoardDefinitions), "From Target Board: BOARD=1, LEDS");
    // The board's memory description follows the formatted profile on a line of its own.
    EXPECT_EQ(f.form().Text(IdProfileText), FormatTargetProfile(f.settings.WorkProfile()) + "\r\nSDRAM 8M");
    // The apply stores the board; the project file names it.
    ASSERT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.model.Configuration().BoardName, "EVAL");
    EXPECT_NE(f.ProjectText().find("[TARGET]\r\nEVAL\r\n"), std::string::npos);
}

TEST(GeneralPage, AnotherChipEmptiesTheBoardAndShowsSetDefaults) {
    SettingsFixture f;
    f.fakes.boards.Add(Board("EVAL", "a.bdl", "QORB710"));
    f.fakes.boards.Add(Board("BIG", "e.bdl", "QORB740"));
    f.Open();
    f.form().Select(IdBoard, 1);
    f.settings.BoardChanged();
    ASSERT_TRUE(f.settings.WorkBoard());
    // Choosing a board does not offer the defaults button; the change of chip below does.
    EXPECT_FALSE(f.form().Visible(IdSetDefaults));
    f.form().SelectPrefix(IdChip, "QORB740");
    // A board belongs to one chip, so EVAL is dropped, and the list is built again for QORB740
    // with the placeholder selected.
    f.settings.ChipChanged();
    EXPECT_FALSE(f.settings.WorkBoard());
    EXPECT_EQ(f.form().Control(IdBoard).items, (std::vector<std::string>{"<No Board selected>", "BIG"}));
    EXPECT_EQ(f.form().Selection(IdBoard), 0);
    TargetProfile fresh;
    fresh.SetChip(*FindChipClass("QORB740"));
    // The expected profile is the new chip's own default, except that the mapping is copied from
    // the dialog. The comparison thus covers the remaining text of the profile without fixing
    // which mapping the dialog picks.
    fresh.codeMapping = f.settings.WorkProfile().codeMapping;
    EXPECT_EQ(FormatTargetProfile(f.settings.WorkProfile()), FormatTargetProfile(fresh));
    EXPECT_TRUE(f.settings.ShowSetDefaults());
    EXPECT_TRUE(f.form().Visible(IdSetDefaults));
    EXPECT_EQ(f.form().Text(IdCode), "0400");
    // SetDefaults also reaches the C and Link pages: optimiser index 2, automatic IDATA and a
    // stack of 0400. It then hides its own button, as the offer has been used.
    f.settings.SetDefaults();
    EXPECT_FALSE(f.form().Visible(IdSetDefaults));
    EXPECT_EQ(f.form().RadioIndex(COptimizerRadios), 2);
    EXPECT_TRUE(f.form().Checked(IdIdataAuto));
    EXPECT_EQ(f.form().Text(IdStackSize), "0400");
}

TEST(GeneralPage, CodeMappingsByFamily) {
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {FamilyCodeA42x, {"EXTMEM"}},
        {FamilyCodeA43x, {"INTRAM", "EXTMEM"}},
        {FamilyCodeB6xx, {"INTRAM", "EXTMEM"}},
        {FamilyCodeB630, {"INTRAM", "FLASH"}},
        {FamilyCodeB7x0, {"INTRAM", "FLASH", "FLASH+INTRAM", "FLASH+EXTMEM"}},
        {FamilyCodeCxxx, {"INTRAM", "CACHE"}}};
    for (const auto& [family, items] : cases) {
        SettingsFixture f;
        f.Open();
        f.ChooseChipOfFamily(family);
        EXPECT_EQ(f.form().Control(IdCodeMapping).items, items) << std::hex << family;
        // A mapping must be selected even when the old one is not offered. The demo starts on
        // FLASH, for example, which the A42x list with its single entry EXTMEM does not have.
        EXPECT_GE(f.form().Selection(IdCodeMapping), 0);
    }
}

TEST(GeneralPage, ChangedCodeMappingIsApplied) {
    SettingsFixture f;
    f.Open();
    ASSERT_EQ(f.form().SelectedText(IdCodeMapping), "FLASH");
    // Index 0 is INTRAM on a B7x0 chip. The handler has to be called after the selection, as it is
    // what offers the defaults button.
    f.form().Select(IdCodeMapping, 0);
    f.settings.CodeMappingChanged();
    EXPECT_TRUE(f.form().Visible(IdSetDefaults));
    ASSERT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.model.Configuration().Profile.codeMapping, CodeMappingIntram);
    // The comparison covers the order too: a changed mapping reports the current configuration
    // first, then the C objects and then the assembler objects.
    EXPECT_EQ(f.results.calls, (std::vector<std::string>{"current", "c objects", "asm objects"}));
}

TEST(GeneralPage, UserDefinitionsSplitOutsideQuotes) {
    // Blanks around the equals sign are dropped, so "A = 1" becomes A=1. A semicolon separates
    // entries only outside quotes, which keeps 'a b;c' in one piece, and empty entries vanish, so
    // " ; ;" gives an empty list.
    EXPECT_EQ(SplitUserDefinitions("A = 1; B=2"), (std::vector<std::string>{"A=1", "B=2"}));
    // Strings come back in the build's readable form, which quotes them with '.
    EXPECT_EQ(SplitUserDefinitions("S=\"a b;c\"; T"), (std::vector<std::string>{"S='a b;c'", "T"}));
    EXPECT_EQ(SplitUserDefinitions(" ; ;"), std::vector<std::string>{});
    EXPECT_EQ(SplitUserDefinitions("@defs.txt;X"), (std::vector<std::string>{"@defs.txt", "X"}));

    SettingsFixture f;
    f.Open();
    EXPECT_EQ(f.form().Text(IdUserDefinitions), "DEBUG");
    f.form().SetText(IdUserDefinitions, "A = 1; B=2; S=\"x y;z\"");
    ASSERT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.model.Configuration().UserDefinitions, (std::vector<std::string>{"A=1", "B=2", "S='x y;z'"}));
}

TEST(GeneralPage, LibraryModeShowsOnlyPathsAndDefinitions) {
    SettingsFixture f;
    f.Open();
    f.form().SetChecked(IdLibraryModeBox, true);
    // The box was set without its handler, so the page is selected again to make it show the new
    // mode.
    f.settings.SelectTab(0);
    for (uint32_t id :
         {IdSetDefaults, IdChip, IdChipLabel, IdCodeMapping, IdCodeMappingLabel, IdBoard, IdBoardLabel, IdProfileText})
        EXPECT_FALSE(f.form().Visible(id)) << id;
    for (uint32_t id : {IdIncludeFolders, IdLibraryFolders, IdUserDefinitions, IdDebugTrace, IdGeneralLibraryMode})
        EXPECT_TRUE(f.form().Visible(id)) << id;
    EXPECT_EQ(f.form().SelectedText(IdDebugTrace), "Release, no Debug");
    // In library mode the choice shows the release text and is locked, so debug and trace cannot
    // be chosen here.
    EXPECT_FALSE(f.form().Enabled(IdDebugTrace));
    EXPECT_EQ(f.form().Text(IdGeneralLibraryMode), "Library mode is active (Advanced tab)");
}

TEST(GeneralPage, FolderChoosersAddRelativeOrVariableFolders) {
    SettingsFixture f;
    f.Open();
    std::filesystem::create_directories(f.dir + "install/include/sub");
    f.choosers.folders.push_back(f.dir + "install/include/sub");
    f.settings.AddIncludeFolder();
    EXPECT_EQ(f.choosers.starts.back(), f.dir + "install/include/");
    // A folder below the include folder is written with that variable and added after the existing
    // entries with "; ". One below the project uses $(ProjectDir) in the same way.
    EXPECT_EQ(f.form().Text(IdIncludeFolders), "$(IncDir); inc; $(IncDir)\\sub\\");
    f.choosers.folders.push_back(f.dir + "demo/src");
    f.settings.AddLibraryFolder();
    EXPECT_EQ(f.form().Text(IdLibraryFolders), "$(LibDir); $(ProjectDir)\\src\\");
    // An empty optional stands for a cancelled chooser, which must leave the field as it was.
    f.choosers.folders.push_back(std::nullopt);
    f.settings.AddLibraryFolder();
    EXPECT_EQ(f.form().Text(IdLibraryFolders), "$(LibDir); $(ProjectDir)\\src\\");
}

TEST(GeneralPage, DebugTraceChoice) {
    for (int choice : {0, 1, 2}) {
        SettingsFixture f;
        f.Open();
        f.form().Select(IdDebugTrace, choice);
        ASSERT_TRUE(f.settings.Ok());
        // The choices build on each other: 0 sets neither flag, 1 sets debug alone and 2 sets both
        // debug and trace.
        EXPECT_EQ(f.model.Configuration().DebugEnabled, choice >= 1 ? 1 : 0);
        EXPECT_EQ(f.model.Configuration().TraceEnabled, choice >= 2 ? 1 : 0);
    }
}

} // namespace
} // namespace qor

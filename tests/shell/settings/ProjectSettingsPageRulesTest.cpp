// The Link, C, Output and Advanced pages of the settings dialog on the demo project (a B7x0 chip
// mapped to FLASH): what a click or a finished edit shows and enables, what the page's values
// apply as, and how an embedded image's header fixes the Link page's addresses.
#include "tests/shell/support/FakeOptimiserService.h"
#include "tests/shell/support/SettingsFixture.h"

#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/Paths.h"

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

// Gives an empty string when nothing has been asked, since back() on an empty list is undefined.
// On a fresh fixture, comparing with "" therefore checks that there was no message at all.
std::string LastMessage(const SettingsFixture& f) {
    return f.prompt.Messages().empty() ? "" : f.prompt.Messages().back().text;
}

TEST(LinkPage, AutoLocateEmptiesOrDashesItsField) {
    for (auto [box, field] : {std::pair{IdIdataAuto, IdIdata}, std::pair{IdCodeHighAuto, IdCodeHigh}}) {
        SettingsFixture f;
        f.Open();
        f.form().SetChecked(box, false);
        // SetChecked changes the box alone, and the click handler carries the change over to the
        // field. The conditional calls the handler that belongs to the box under test.
        box == IdIdataAuto ? f.settings.IdataAutoClicked() : f.settings.CodeHighAutoClicked();
        EXPECT_EQ(f.form().Text(field), "") << box;
        EXPECT_TRUE(f.form().Enabled(field)) << box;
        f.form().SetChecked(box, true);
        box == IdIdataAuto ? f.settings.IdataAutoClicked() : f.settings.CodeHighAutoClicked();
        // Four dashes mark a field whose value is found automatically. The field is locked along
        // with them, so the dashes are not edited or taken for an address.
        EXPECT_EQ(f.form().Text(field), "----") << box;
        EXPECT_FALSE(f.form().Enabled(field)) << box;
    }
}

TEST(LinkPage, IdataTexts) {
    // 18 and FF are the two ends of the accepted range and both pass, while 100 is one above it.
    // All texts are hex, so "18" is stored as 24. An empty message marks the cases where Ok must
    // succeed.
    const std::pair<const char*, const char*> cases[] = {
        {"18", ""}, {"FF", ""}, {"100", "IDATA address out of range [18-FF])"}, {"xyz", "Invalid Hex number"}};
    for (const auto& [text, message] : cases) {
        SettingsFixture f;
        f.Open();
        // The automatic choice has to be off first, because otherwise the field is locked and does
        // not hold the user's address.
        f.form().SetChecked(IdIdataAuto, false);
        f.settings.IdataAutoClicked();
        f.form().SetText(IdIdata, text);
        EXPECT_EQ(f.settings.Ok(), *message == 0) << text;
        EXPECT_EQ(LastMessage(f), message) << text;
        if (!*message) {
            EXPECT_EQ(f.model.Configuration().IdataStart, int32_t(ParseHex(text)));
        }
    }
}

TEST(LinkPage, UseDefaultShowsTheDefaultCodeAndLocksItsFields) {
    SettingsFixture f;
    f.Open();
    f.form().SetChecked(IdCodeUseDefault, false);
    f.settings.CodeUseDefaultClicked();
    EXPECT_TRUE(f.form().Enabled(IdCode));
    // The typed address differs from the default, so the 0400 below can only come from the click
    // on the default box.
    f.form().SetText(IdCode, "1234");
    f.form().SetChecked(IdCodeUseDefault, true);
    f.settings.CodeUseDefaultClicked();
    EXPECT_EQ(f.form().Text(IdCode), "0400");
    EXPECT_EQ(f.form().Text(IdCodePage), "0000");
    EXPECT_FALSE(f.form().Enabled(IdCode));
    ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
    // CodeSetting keeps -1 to mean "use the default", while Code holds the address that results
    // from it, 0x400.
    EXPECT_EQ(f.model.Configuration().CodeSetting, -1);
    EXPECT_EQ(f.model.Configuration().Code, 0x400);
}

TEST(LinkPage, TheCodePageCountsOnlyOnCxxxChips) {
    for (int32_t family : {FamilyCodeB7x0, FamilyCodeCxxx}) {
        SettingsFixture f;
        f.Open();
        if (family != FamilyCodeB7x0)
            f.ChooseChipOfFamily(family);
        f.form().SetChecked(IdCodeUseDefault, false);
        f.settings.CodeUseDefaultClicked();
        EXPECT_EQ(f.form().Enabled(IdCodePage), family == FamilyCodeCxxx) << std::hex << family;
        f.form().SetText(IdCodePage, "0001");
        f.form().SetText(IdCode, "2000");
        ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
        // The page forms the upper 16 bits and the address the lower ones: page 0001 with 2000
        // gives 0x00012000 on a Cxxx chip. On a B7x0 chip the page field is locked and its text is
        // ignored, which leaves 0x2000.
        EXPECT_EQ(f.model.Configuration().Code, family == FamilyCodeCxxx ? 0x00012000 : 0x2000) << std::hex << family;
    }
}

TEST(LinkPage, XdataAfterCodeHidesTheXdataStart) {
    SettingsFixture f;
    f.Open();
    // The start is taken from the model before the clicks. Nothing is applied in this test, so the
    // same value must come back when the box is cleared.
    const int32_t xdata = f.model.Configuration().Xdata;
    f.form().SetChecked(IdXdataAfterCode, true);
    f.settings.XdataAfterCodeClicked();
    EXPECT_EQ(f.form().Text(IdXdataPage), "0000");
    EXPECT_EQ(f.form().Text(IdXdata), "----");
    EXPECT_FALSE(f.form().Enabled(IdXdata));
    f.form().SetChecked(IdXdataAfterCode, false);
    f.settings.XdataAfterCodeClicked();
    // The 32-bit start is split over two fields: 0x09001000, for instance, shows as page 0900 and
    // address 1000. The cast to unsigned keeps the shift from copying a sign bit into the page.
    EXPECT_EQ(f.form().Text(IdXdataPage), HexString4(uint32_t(xdata) >> 16));
    EXPECT_EQ(f.form().Text(IdXdata), HexString4(uint32_t(xdata) & 0xFFFF));
    EXPECT_TRUE(f.form().Enabled(IdXdataPage));
}

TEST(LinkPage, TopOrSizeShowsOneStackField) {
    SettingsFixture f;
    f.Open();
    const ProjectConfiguration& c = f.model.Configuration();
    // Index 0 is the choice by top and index 1 the choice by size. The field not chosen shows
    // dashes and is locked, so just one of the two can be edited.
    f.form().ClickRadio(StackRadios[0]);
    f.settings.StackChoiceClicked();
    EXPECT_EQ(f.form().Text(IdStackTop), HexString4(uint32_t(c.XdataStack) & 0xFFFF));
    EXPECT_EQ(f.form().Text(IdStackSize), "----");
    EXPECT_TRUE(f.form().Enabled(IdStackTop));
    EXPECT_FALSE(f.form().Enabled(IdStackSize));
    f.form().SetText(IdStackTop, "F000");
    // Locating XDATA after the code locks the page field, so the box is cleared before a page is
    // typed.
    f.form().SetChecked(IdXdataAfterCode, false);
    f.settings.XdataAfterCodeClicked();
    f.form().SetText(IdXdataPage, "0900");
    f.form().SetText(IdXdata, "0000");
    ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
    // The stack top field holds only the lower four digits, and the upper half comes from the
    // XDATA page: 0900 and F000 give 0x0900F000.
    EXPECT_EQ(f.model.Configuration().XdataStack, 0x0900F000);

    f.form().ClickRadio(StackRadios[1]);
    f.settings.StackChoiceClicked();
    EXPECT_EQ(f.form().Text(IdStackTop), "----");
    EXPECT_EQ(f.form().Text(IdStackSize), HexString4(uint32_t(c.StackSize)));
    EXPECT_FALSE(f.form().Enabled(IdStackTop));
}

TEST(LinkPage, SetDefaultsOnAnIntramB7x0LocatesXdataAfterCode) {
    SettingsFixture f;
    f.Open();
    f.form().Select(IdCodeMapping, 0); // INTRAM
    f.settings.CodeMappingChanged();
    // The box is cleared and the optimiser set to index 0 so that the values expected below can be
    // traced to LinkSetDefaults.
    f.form().SetChecked(IdXdataAfterCode, false);
    f.settings.XdataAfterCodeClicked();
    f.form().SetRadio(COptimizerRadios, 0);
    f.settings.LinkSetDefaults();
    // On a B7x0 chip mapped to INTRAM the defaults put XDATA behind the code, so its page reads
    // 0000 and its address shows dashes. The stack is given by size, 0400, the same figure as the
    // default code address.
    EXPECT_TRUE(f.form().Checked(IdXdataAfterCode));
    EXPECT_EQ(f.form().Text(IdXdataPage), "0000");
    EXPECT_EQ(f.form().Text(IdXdata), "----");
    EXPECT_EQ(f.form().RadioIndex(COptimizerRadios), 2);
    EXPECT_EQ(f.form().RadioIndex(StackRadios), 1);
    EXPECT_EQ(f.form().Text(IdStackSize), "0400");
    EXPECT_EQ(f.form().Text(IdCode), "0400");
    EXPECT_TRUE(f.form().Checked(IdIdataAuto));
}

TEST(LinkPage, ChosenLibrariesJoinTheListRelativeToTheFirstLibraryFolder) {
    SettingsFixture f;
    f.Open();
    const std::string lib = f.dir + "install/lib/";
    f.choosers.libraries = {lib + "libfir.a", lib + "dsp/libiir.a"};
    f.settings.AddLibraries();
    EXPECT_EQ(f.choosers.starts, std::vector<std::string>{lib});
    // A library in a folder below the first library folder keeps its subfolder, as dsp\libiir.a
    // does. Names already in the field stay in front.
    EXPECT_EQ(f.form().Text(IdLibraries), "libdsp.a; libfir.a; dsp\\libiir.a");
    // With an empty field the new name must stand alone, without a leading separator.
    f.form().SetText(IdLibraries, "");
    f.choosers.libraries.resize(1);
    f.settings.AddLibraries();
    EXPECT_EQ(f.form().Text(IdLibraries), "libfir.a");
}

TEST(CPage, OptimDebugStoresTheSwitchesWithTheCustomLevel) {
    SettingsFixture f;
    f.Open();
    FakeOptimiserService optimiser;
    // This second dialog works on the fixture's model but is given an optimiser service. It has to
    // be initialised before its form or OptimDebug is used.
    ProjectSettings settings({f.model, f.fakes.services, f.choosers, f.results, &optimiser});
    ASSERT_TRUE(settings.InitDialog());
    const std::string saved = f.ProjectText();
    // The configuration is copied, not referenced, as OptimDebug changes the model and the old
    // values are needed for the comparisons below.
    const ProjectConfiguration before = f.model.Configuration();

    optimiser.dialogOk = false;
    // Cancelling the optimiser's dialog returns false and must leave the level alone, so the
    // custom level is not set before the user confirms.
    EXPECT_FALSE(settings.OptimDebug());
    EXPECT_EQ(f.model.Configuration().COptimizationLevel, before.COptimizationLevel);

    size_t item = 0;
    // Some positions of the layout have no switch and hold a null member pointer. The loop finds
    // the first usable one and relies on there being at least one.
    while (!OptimizerDebugLayout[item])
        ++item;
    optimiser.dialogOk = true;
    optimiser.chosen = OptimOptionsFromConfiguration(before);
    // The layout entry points to a member of the options, so the chosen switch is flipped through
    // it. Subtracting from 1 turns 0 into 1 and 1 into 0, which guarantees a difference whatever
    // the demo stores.
    optimiser.chosen.*OptimizerDebugLayout[item] = 1 - before.OptimizerDebug[item];
    optimiser.chosen.showOriginalCode = 1;
    optimiser.chosen.disableWarnings = 1 - before.DisableCWarnings;
    settings.Form().SetText(IdFill, "0000"); // another page's edit, not applied
    EXPECT_TRUE(settings.OptimDebug());
    const ProjectConfiguration& after = f.model.Configuration();
    // Level -1 marks the custom level, under which the individual switches are stored. The warning
    // setting was flipped in the options too but must keep its old value, and so must the fill
    // pattern edited on another page. The project file is not written.
    EXPECT_EQ(after.COptimizationLevel, -1);
    EXPECT_EQ(after.OptimizerDebug[item], 1 - before.OptimizerDebug[item]);
    EXPECT_EQ(after.ShowOriginalCode, 1);
    EXPECT_EQ(after.DisableCWarnings, before.DisableCWarnings);
    EXPECT_EQ(after.FillPattern, before.FillPattern);
    EXPECT_EQ(f.ProjectText(), saved);
}

TEST(OutputPage, VersionTexts) {
    // A version is a digit, a point and two digits, with at most one letter after them; an empty
    // text is valid too. "1.2" is a digit short, "1.02bb" has a letter too many, and the "-" in
    // "1.02-" is not a letter.
    const std::pair<const char*, bool> cases[] = {{"1.02", true},    {"1.02b", true}, {"", true},      {"1.2", false},
                                                  {"1.02bb", false}, {"A.02", false}, {"1.02-", false}};
    for (const auto& [text, valid] : cases) {
        SettingsFixture f;
        f.Open();
        f.form().SetText(IdVersion, text);
        f.settings.CheckOutputPage();
        EXPECT_EQ(f.form().Text(IdOutputStatus) == "Misformed Version Number (X.XXc)", !valid) << text;
        // Ok succeeds for a malformed version as well, but the stored "V1.2" stays, so the status
        // line is the user's only hint.
        ASSERT_TRUE(f.settings.Ok()) << text;
        EXPECT_EQ(f.model.Configuration().FirmwareVersion, valid ? text : "V1.2") << text;
    }
}

TEST(OutputPage, StatusLine) {
    SettingsFixture f;
    f.Open();
    // The demo's stored version "V1.2" would be reported as malformed and trace would bring its
    // own warning, so both are set to harmless values before the other checks.
    f.form().SetText(IdVersion, "1.02");
    f.form().Select(IdDebugTrace, 1); // debug without trace
    f.form().SetText(IdDfuVendor, "1234");
    f.settings.CheckOutputPage();
    EXPECT_EQ(f.form().Text(IdOutputStatus), "Standard binary file!");
    EXPECT_FALSE(f.settings.OutputWarning());

    // 10000 has five hex digits and is one above FFFF, the largest value for a 16-bit id.
    f.form().SetText(IdDfuVendor, "10000");
    f.settings.CheckOutputPage();
    EXPECT_EQ(f.form().Text(IdOutputStatus), "DFU Vendor ID: Not hex or out of Range");
    EXPECT_TRUE(f.settings.OutputWarning());

    // The fill now makes the image non-standard while the vendor id is still wrong. The line holds
    // one message, and the wrong id goes before the fill warning.
    f.form().SetText(IdFill, "0000");
    f.settings.CheckOutputPage();
    EXPECT_EQ(f.form().Text(IdOutputStatus), "DFU Vendor ID: Not hex or out of Range");
    f.form().SetText(IdDfuVendor, "0000");
    f.form().SetText(IdFill, "ff");
    f.settings.CheckOutputPage();
    // The check also rewrites the fill in four upper-case digits, so "ff" becomes 00FF.
    EXPECT_EQ(f.form().Text(IdFill), "00FF");
    EXPECT_EQ(f.form().Text(IdOutputStatus), "WARNING: NOT A STANDARD BIN FILE");
    EXPECT_TRUE(f.settings.OutputWarning());

    // With no binary to be made, the fill is still 00FF but no longer matters, so the text is a
    // plain notice and not a warning.
    f.form().SetRadio(OutputModeRadios, 0);
    f.settings.CheckOutputPage();
    EXPECT_EQ(f.form().Text(IdOutputStatus), "No binary created!");
    EXPECT_FALSE(f.settings.OutputWarning());

    f.form().SetRadio(OutputModeRadios, 1);
    // Trace prevents the binary altogether, so its message goes before the one about the fill.
    f.form().Select(IdDebugTrace, 2);
    f.settings.CheckOutputPage();
    EXPECT_EQ(f.form().Text(IdOutputStatus), "WARNING: TRACE ENABLED, NO BIN CREATED");
    EXPECT_TRUE(f.settings.OutputWarning());
}

TEST(OutputPage, AnInvalidVendorIdKeepsTheStoredOne) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdDfuVendor, "10000");
    ASSERT_TRUE(f.settings.Ok());
    // Ok succeeds, but the value out of range is dropped and the stored id, 0 in the demo,
    // remains.
    EXPECT_EQ(f.model.Configuration().DfuVendorId, 0);
}

TEST(OutputPage, SetDefaultsMakesAStandardImage) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdVersion, "1.02");
    f.form().Select(IdDebugTrace, 1); // debug without trace
    f.form().SetText(IdSignature, "1111");
    f.form().SetText(IdFill, "0000");
    f.form().SetText(IdDfuLoadAddress, "zz");
    f.form().SetRadio(OutputModeRadios, 3);
    f.settings.OutputSetDefaults();
    EXPECT_EQ(f.form().Text(IdSignature), "4B45");
    EXPECT_EQ(f.form().Text(IdDfuLoadAddress), "00000000");
    EXPECT_EQ(f.form().Text(IdSplitAddress), "4000");
    EXPECT_TRUE(f.form().Enabled(IdSplitAddress));
    EXPECT_EQ(f.form().RadioIndex(OutputModeRadios), 1);
    // CheckOutputPage is not called here, so OutputSetDefaults has to refresh the status line
    // itself.
    EXPECT_EQ(f.form().Text(IdOutputStatus), "Standard binary file!");
}

TEST(OutputPage, ACxxxSplitImageLoadsAsStandard) {
    SettingsFixture f;
    f.Open();
    f.ChooseChipOfFamily(FamilyCodeCxxx);
    // Loading fills the controls from the model, so the Cxxx chip has to be applied first or the
    // page would be loaded for the demo's B7x0.
    ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
    // The mode is written straight into the model because its radio button is disabled on Cxxx
    // chips. Loading must then fall back to index 1 and not select a disabled button.
    f.model.Configuration().OutputFileMode = 4;
    f.settings.LoadSettingsIntoControls();
    EXPECT_EQ(f.form().RadioIndex(OutputModeRadios), 1);
    EXPECT_FALSE(f.form().Enabled(OutputModeRadios[4]));
    EXPECT_FALSE(f.form().Enabled(IdSplitAddress));
}

TEST(OutputPage, AnEmptyHexNameTakesTheProjectName) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdHexFile, "");
    ASSERT_TRUE(f.settings.Ok());
    // The name is built from the destination folder and the project's name: build, demo and the
    // ending .hex.
    EXPECT_EQ(f.model.Configuration().HexFile, f.dir + "demo/build/demo.hex");
}

TEST(AdvancedPage, LibraryVersionTexts) {
    // The point is only for display. Leaving it out and reading the digits as hex turns "1.234"
    // into 0x1234 and "2.00A" into 0x200A, and the field must still show the typed form after Ok.
    const std::pair<const char*, int32_t> cases[] = {{"1.234", 0x1234}, {"2.00A", 0x200A}};
    for (const auto& [text, value] : cases) {
        SettingsFixture f;
        f.Open();
        f.form().SetChecked(IdLibraryModeBox, true);
        f.settings.LibraryModeClicked();
        f.form().SetText(IdLibraryVersion, text);
        ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
        EXPECT_EQ(f.model.Configuration().LibraryVersion, value) << text;
        EXPECT_EQ(f.form().Text(IdLibraryVersion), text);
    }
}

TEST(AdvancedPage, ALibraryVersionThatIsNotHexIsRefused) {
    SettingsFixture f;
    f.Open();
    const int32_t before = f.model.Configuration().LibraryVersion;
    f.form().SetChecked(IdLibraryModeBox, true);
    f.settings.LibraryModeClicked();
    f.form().SetText(IdLibraryVersion, "1.2x");
    // Here Ok fails, unlike with a malformed firmware version. The dialog marks the whole field
    // for correction, and the stored version is not touched.
    EXPECT_FALSE(f.settings.Ok());
    EXPECT_EQ(LastMessage(f), "Invalid Hex number");
    EXPECT_EQ(f.form().selectAllOf, IdLibraryVersion);
    EXPECT_EQ(f.model.Configuration().LibraryVersion, before);
}

TEST(AdvancedPage, LibraryModeStartsInTheLegacyFormat) {
    SettingsFixture f;
    f.Open();
    f.form().SetChecked(IdLibraryModeBox, true);
    f.settings.LibraryModeClicked();
    EXPECT_TRUE(f.form().Checked(IdLegacyLibrary));
    EXPECT_TRUE(f.form().Enabled(IdLibraryFile));
    // Library mode and an embedded image exclude each other: this box is locked here, and
    // embedding an image locks the library mode box in turn.
    EXPECT_FALSE(f.form().Enabled(IdEmbedImage));
    f.form().SetChecked(IdLegacyLibrary, false);
    ASSERT_TRUE(f.settings.Ok()) << LastMessage(f);
    // With the legacy box cleared, library mode is stored as 2.
    EXPECT_EQ(f.model.Configuration().LibraryMode, 2);
}

TEST(AdvancedPage, OutputLibraryNames) {
    const std::pair<const char*, const char*> cases[] = {{"mylib", "Library files should start with 'Lib'"},
                                                         {"LIBdsp", ""}};
    for (const auto& [text, message] : cases) {
        SettingsFixture f;
        f.Open();
        f.form().SetChecked(IdLibraryModeBox, true);
        f.settings.LibraryModeClicked();
        f.form().SetText(IdLibraryFile, text);
        EXPECT_EQ(f.settings.Ok(), *message == 0) << text;
        EXPECT_EQ(LastMessage(f), message);
        if (!*message) {
            // The prefix is compared without regard to case, so LIBdsp passes with its spelling
            // kept, and the missing ending .a is added.
            EXPECT_EQ(PathFileName(f.model.Configuration().LibraryFile), "LIBdsp.a");
        }
    }
}

TEST(AdvancedPage, ACancelledImageChooserClearsTheEmbedBox) {
    SettingsFixture f;
    f.Open();
    f.form().SetChecked(IdEmbedImage, true);
    // No image has been queued, which the fake chooser gives back as a cancel. The box must not
    // stay checked without a file, so the handler clears it.
    f.settings.EmbedImageClicked();
    EXPECT_FALSE(f.form().Checked(IdEmbedImage));
    EXPECT_EQ(f.choosers.starts, std::vector<std::string>{f.dir + "demo/"});
    EXPECT_EQ(f.form().Text(IdImageFile), "");
}

TEST(AdvancedPage, AnImageHeaderFixesTheLinkPagesAddresses) {
    SettingsFixture f;
    f.Open();
    const std::string image = f.dir + "demo/boot.bin";
    // The header gives the kind 2, the code start 0x800, the IDATA start 0x20 and the XDATA start
    // 0x09001000. They reappear below as Bootloader, 0800, 20, and the pair 0900 and 1000.
    f.fakes.imageCheck.headers[image] = {2, 0x800, 0x20, 0x09001000};
    f.choosers.image = image;
    f.form().SetChecked(IdEmbedImage, true);
    f.settings.EmbedImageClicked();
    EXPECT_TRUE(f.form().Checked(IdEmbedImage));
    EXPECT_EQ(f.form().Text(IdImageFile), "boot.bin");
    EXPECT_EQ(f.form().Text(IdImageKind), "Bootloader");
    // Clicking the box reads the header once through the quiet check, so no message appears.
    EXPECT_EQ(f.fakes.imageCheck.quietChecks, 1);
    EXPECT_TRUE(f.prompt.Messages().empty());

    EXPECT_EQ(f.form().Text(IdIdata), "20");
    // The image has been built for these addresses, so they are shown but cannot be edited. The
    // IDATA and XDATA fields become read-only, while the code field and the automatic choices are
    // disabled.
    EXPECT_TRUE(f.form().ReadOnly(IdIdata));
    EXPECT_FALSE(f.form().Enabled(IdIdataAuto));
    EXPECT_EQ(f.form().Text(IdCode), "0800");
    EXPECT_FALSE(f.form().Enabled(IdCode));
    EXPECT_FALSE(f.form().Enabled(IdCodeUseDefault));
    EXPECT_EQ(f.form().Text(IdXdataPage), "0900");
    EXPECT_EQ(f.form().Text(IdXdata), "1000");
    EXPECT_TRUE(f.form().ReadOnly(IdXdata) && f.form().ReadOnly(IdXdataPage));
    // The header gives XDATA a fixed start, so locating it after the code has to be switched off.
    // The defaults button is locked as well, as it would overwrite the addresses.
    EXPECT_FALSE(f.form().Checked(IdXdataAfterCode));
    EXPECT_FALSE(f.form().Enabled(IdXdataAfterCode));
    EXPECT_FALSE(f.form().Enabled(IdLinkSetDefaults));
    EXPECT_FALSE(f.form().Enabled(IdLibraryModeBox));

    // Without the image the fields are the user's again.
    f.form().SetChecked(IdEmbedImage, false);
    // Clearing the box must undo the read-only state and the locks, or the fields could not be
    // edited afterwards.
    f.settings.EmbedImageClicked();
    EXPECT_EQ(f.form().Text(IdImageKind), "");
    EXPECT_FALSE(f.form().ReadOnly(IdIdata) || f.form().ReadOnly(IdXdata));
    EXPECT_TRUE(f.form().Enabled(IdXdataAfterCode));
    EXPECT_TRUE(f.form().Enabled(IdLinkSetDefaults));
}

TEST(AdvancedPage, ATypedImageNameIsReadWhenTheFieldIsLeft) {
    SettingsFixture f;
    f.Open();
    // The header is registered under the full path, so the typed img/start.bin must be resolved
    // against the project folder to be found.
    f.fakes.imageCheck.headers[f.dir + "demo/img/start.bin"] = {1, 0, 0, 0};
    f.form().SetChecked(IdEmbedImage, true);
    f.form().SetText(IdImageFile, "img/start.bin");
    f.settings.ImageFileFocusLost();
    EXPECT_EQ(f.form().Text(IdImageKind), "Startup Image");
    EXPECT_EQ(f.form().Text(IdImageFile), "img\\start.bin");
    // This header has kind 1 and zeros for its addresses, so it fixes nothing on the Link page and
    // the defaults button stays available, unlike with the bootloader.
    EXPECT_TRUE(f.form().Enabled(IdLinkSetDefaults));
}

} // namespace
} // namespace qor

// The main window's model over a fake surface: what the pages show of a configuration, the
// status lines of the audio pages and their colours, the port names edited in place, change
// tracking with its question, the title, and the file and export commands.
#include "portscribe/PortscribeModel.h"
#include "portscribe/ConfigTextUtf8.h"
#include "portscribe/ConfigValidation.h"
#include "portscribe/UcfFile.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/portscribe/support/FakeControlSurface.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor::portscribe {
namespace {

using ::qor::test::ScriptedFileChooser;
using test::FakeControlSurface;

class RecordingPreview : public ExportPreviewIf {
public:
    struct Shown {
        ConfigText symbol;
        std::string baseName;
        ExportKind kind;
    };
    // The base name arrives as a view, so it is copied into a string that stays valid after the
    // call. The descriptor set is not recorded.
    void ShowExportPreview(DescriptorSet&, const ConfigText& symbolName, std::string_view baseName,
                           ExportKind kind) override {
        shown.push_back({symbolName, std::string(baseName), kind});
    }
    std::vector<Shown> shown;
};

class RecordingTools : public DesktopToolsIf {
public:
    // Reports success without starting anything, so a test can exercise desktop registration and
    // leave the machine as it was.
    bool Run(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> runs;
};

// Everything the model needs, in construction order: the services are built from the members above
// them, the scratch paths included, and the model takes the surface and the services. Moving a
// member below its user would hand over an object that is not constructed yet.
struct Window {
    // Opening happens in the body, when every member including the model exists; nullopt opens the
    // window without a file.
    explicit Window(const std::optional<std::string>& file = std::nullopt) { model.Open(file); }

    FakeControlSurface surface;
    ScriptedPrompt prompt;
    ScriptedFileChooser chooser;
    SettingsStore settings;
    RecentFiles recent;
    RecordingPreview preview;
    RecordingTools tools;
    std::string scratch = qor::test::ScratchFolder("window");
    PortscribeServices services{prompt,
                                chooser,
                                settings,
                                recent,
                                preview,
                                tools,
                                {scratch + "data/", scratch + "config/", "/opt/qorlan/bin/portscribe", "/icon.png"}};
    PortscribeModel model{surface, services, "1.23"};
};

// A copy of a fixture in the test's scratch folder, with lines added.
std::string FixtureCopy(const std::string& folder, const std::string& name, const std::string& extraLines = {}) {
    const std::string path = folder + name;
    // The extra lines follow the fixture's last byte directly, so a fixture has to end with a line
    // break for an added key to start its own line.
    qor::test::WriteFileBytes(path, qor::test::ReadFileBytes(qor::test::FixturePath(name)) + extraLines);
    return path;
}

TEST(PortscribeModel, TitleWithAndWithoutAFile) {
    Window empty;
    EXPECT_EQ(empty.surface.title, "KELVO USB Descriptor Tool V1.23");
    EXPECT_EQ(empty.surface.selectedTab, 0);

    const std::string path = FixtureCopy(qor::test::ScratchFolder(), "hs_full.ucf");
    Window loaded(path);
    EXPECT_EQ(loaded.surface.title, "KELVO USB Descriptor Tool - hs_full");
    EXPECT_EQ(loaded.model.Edited().path, path);
    EXPECT_EQ(loaded.surface.texts[2002], "Kelvo Audio");
    EXPECT_EQ(loaded.surface.texts[2004], "1234");
    EXPECT_EQ(loaded.surface.texts[2009], "500");
    EXPECT_EQ(loaded.surface.texts[1082], "UsbDescriptorInfo");
}

// Three windows open the same file one after another. The first two must leave it byte for byte as
// it was, since the last one starts from it and is the only one that saves.
TEST(PortscribeModel, ClosingAsksOnlyAfterAChange) {
    const std::string path = FixtureCopy(qor::test::ScratchFolder(), "hs_full.ucf");
    const std::string before = qor::test::ReadFileBytes(path);
    {
        Window w(path);
        EXPECT_FALSE(w.model.IsChanged());
        EXPECT_TRUE(w.model.Close());
        EXPECT_TRUE(w.prompt.Messages().empty());
    }
    {
        Window w(path);
        // No ControlChanged follows, so Close has to read the pages itself to find this edit.
        w.surface.texts[2006] = "Other Box";
        w.prompt.Answer(PromptCancel);
        EXPECT_FALSE(w.model.Close());
        ASSERT_EQ(w.prompt.Messages().size(), 1u);
        EXPECT_EQ(w.prompt.Messages()[0].text,
                  "The settings for this configuration has changed.\r\nDo you whish to Save the modifications?");
        EXPECT_EQ(w.prompt.Messages()[0].caption, "Configuration changed!");
        EXPECT_EQ(w.prompt.Messages()[0].buttons, PromptButtons::YesNoCancel);
        // Cancelling kept both the window and the edit, so the second Close asks again and needs
        // its own answer.
        w.prompt.Answer(PromptNo);
        EXPECT_TRUE(w.model.Close());
        EXPECT_EQ(qor::test::ReadFileBytes(path), before);
    }
    {
        Window w(path);
        w.surface.texts[2006] = "Other Box";
        w.prompt.Answer(PromptYes);
        EXPECT_TRUE(w.model.Close());
        // Reads the file back into a separate configuration, which proves the edit reached the
        // disk and not just the model's record.
        EditedConfig reread;
        ASSERT_TRUE(LoadConfigFile(reread, w.prompt, path));
        EXPECT_EQ(reread.record.ProductString, u"Other Box");
        // The configuration already has a full path, so saving does not ask for a name.
        EXPECT_TRUE(w.chooser.requests.empty());
    }
}

// Without a file, answering Yes leads to the chooser. The write then fails because the target
// folder does not exist, and Close returns false so that the edits are not lost.
TEST(PortscribeModel, AFailedSaveKeepsTheWindowOpen) {
    Window w;
    w.surface.texts[2006] = "Box";
    w.prompt.Answer(PromptYes);
    w.chooser.answer = w.scratch + "missing/dev.ucf";
    EXPECT_FALSE(w.model.Close());
    EXPECT_FALSE(std::filesystem::exists(w.scratch + "missing"));
}

// The value 2 fits neither radio button, so both stay unchecked. Reading the pages then yields 0,
// which differs from the file's 2 and counts as a change.
TEST(PortscribeModel, BulkTypeTwoChecksNoButtonAndCountsAsChanged) {
    const std::string path = FixtureCopy(qor::test::ScratchFolder(), "hs_full.ucf", "BulkType=2\r\n");
    Window w(path);
    EXPECT_EQ(w.model.Edited().record.BulkType, 2u);
    EXPECT_FALSE(w.surface.IsChecked(6501));
    EXPECT_FALSE(w.surface.IsChecked(6502));
    EXPECT_TRUE(w.model.IsChanged());
    // IsChanged has collected the pages into the record by now, so the 2 seen above has become 0;
    // the order of these checks matters.
    EXPECT_EQ(w.model.Edited().record.BulkType, 0u);
}

// A flag that no page shows must survive collecting the pages. It keeps the file's 1 both when
// nothing was edited and when another box was changed.
TEST(PortscribeModel, FlagsWithoutABoxOfTheirOwnKeepTheirFileValues) {
    const std::string path = FixtureCopy(qor::test::ScratchFolder(), "hs_full.ucf", "EnableBlockDevice=1\r\n");
    Window w(path);
    EXPECT_FALSE(w.model.IsChanged());
    EXPECT_EQ(w.model.Edited().record.EnableBlockDevice, 1u);
    EXPECT_EQ(w.model.Edited().record.EnableHidDevice, 0u);
    w.surface.SetChecked(2014, false); // the serial-number box
    EXPECT_TRUE(w.model.IsChanged());
    EXPECT_EQ(w.model.Edited().record.EnableSerno, 0u);
    EXPECT_EQ(w.model.Edited().record.EnableBlockDevice, 1u);
}

// The byte counts in the table equal (in + out) channels × bytes per sample × (rate / 1000 + 8): 4
// × 3 × 56 = 672, 8 × 3 × 56 = 1344 and 8 × 2 × 40 = 640. A missing rate raises flags only when
// there are channels, as 2+0 against 0+0 shows.
TEST(PortscribeModel, FullSpeedBandwidthLine) {
    struct Case {
        const char* in;
        const char* out;
        const char* rate; // null: none
        const char* bits;
        const char* shown;
        uint32_t flags;
    };
    const Case cases[] = {
        {"2", "2", "48000", "24", "672 Bytes", 0},
        {"4", "4", "48000", "24", "1344 Bytes", FullSpeedBandwidthExceeded},
        {"4", "4", "32000", "16", "640 Bytes", 0},
        {"2", "0", nullptr, "16", "---", FullSpeedWithoutRate | FullSpeedBandwidthExceeded},
        {"0", "0", nullptr, "16", "---", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + "+" + c.out + " " + c.shown);
        Window w;
        w.surface.Pick(4002, c.in);
        w.surface.Pick(4004, c.out);
        w.surface.Pick(4006, c.bits);
        w.surface.PickRates(4008, c.rate != nullptr ? std::set<std::string>{c.rate} : std::set<std::string>{});
        // One notification is enough: the model reads the channels, sample size and rates together
        // when it recomputes the line.
        w.model.ControlChanged(4008);
        EXPECT_EQ(w.surface.texts[4010], c.shown);
        // The mask leaves just the two full-speed flags, so flags raised by other pages do not
        // disturb the comparison.
        EXPECT_EQ(w.model.StatusFlags() & 0x3, c.flags);
        const bool red = (c.flags & FullSpeedBandwidthExceeded) != 0;
        EXPECT_EQ(w.model.ColourOf(4010), red ? ControlColour::YellowOnRed : ControlColour::Normal);
        EXPECT_EQ(w.model.ColourOf(4009), red ? ControlColour::RedText : ControlColour::Normal);
        if (red) {
            // A new colour shows only when the control is painted again, so the model has to
            // request a redraw of the line as well.
            EXPECT_NE(std::find(w.surface.redrawn.begin(), w.surface.redrawn.end(), 4010u), w.surface.redrawn.end());
        }
    }
}

// The limit depends on channels and rate together: 24 channels pass at 48000 but not at 96000,
// where 16 still pass. With several rates picked one that is too fast is enough, as 10 channels
// with 48000 and 192000 show. Only an exceeded limit turns the line red; a missing rate just
// changes its text.
TEST(PortscribeModel, HighSpeedStatusLine) {
    struct Case {
        const char* channels;
        std::set<std::string> rates;
        const char* shown;
        bool red;
    };
    const Case cases[] = {
        {"2", {"192000"}, "Requires AudioClass 2.0 compatible Host or Driver!", false},
        {"10", {"48000", "192000"}, "HighSpeed Channel Limits exceeded!", true},
        {"24", {"96000"}, "HighSpeed Channel Limits exceeded!", true},
        {"16", {"96000"}, "Requires AudioClass 2.0 compatible Host or Driver!", false},
        {"24", {"48000"}, "Requires AudioClass 2.0 compatible Host or Driver!", false},
        {"2", {}, "Please select at least one Samplingrate!", false},
        {"0", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channels) + " " + c.shown);
        Window w;
        w.surface.Pick(3001, c.channels);
        w.surface.PickRates(3007, c.rates);
        w.model.ControlChanged(3007);
        EXPECT_EQ(w.surface.texts[3010], c.shown);
        EXPECT_EQ(w.model.ColourOf(3010), c.red ? ControlColour::RedText : ControlColour::Normal);
        // A missing rate matters only with channels selected. Testing the first character
        // suffices, because "10" does not start with a zero.
        EXPECT_EQ((w.model.StatusFlags() & HighSpeedWithoutRate) != 0, c.rates.empty() && c.channels[0] != '0');
    }
}

TEST(PortscribeModel, ControllerEnablesTheHighSpeedControls) {
    Window w; // the first controller is a full-speed one
    for (uint32_t id : {2017u, 6012u, 3001u, 3003u, 3005u, 3007u, 1088u})
        EXPECT_TRUE(w.surface.disabled.contains(id)) << id;
    // The list is picked by display name, and the controls react only once the model is told of
    // the change.
    w.surface.Pick(2012, "Kelvo QORCxxx HS Synchronous");
    w.model.ControlChanged(2012);
    for (uint32_t id : {2017u, 6012u, 3001u, 3007u, 1088u})
        EXPECT_FALSE(w.surface.disabled.contains(id)) << id;
    // This box does not follow the controller; it stays disabled until box 2020 is checked.
    EXPECT_TRUE(w.surface.disabled.contains(2009));
    w.surface.SetChecked(2020, true);
    w.model.ControlChanged(2020);
    EXPECT_FALSE(w.surface.disabled.contains(2009));
}

TEST(PortscribeModel, PortNamesAreEditedInPlace) {
    const std::string path = FixtureCopy(qor::test::ScratchFolder(), "hs_full.ucf");
    Window w(path);
    // Held by reference, so the checks after the port count changes see the rebuilt rows.
    const std::vector<PortListRow>& rows = w.surface.portRows[MidiPortList];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, "IN 1");
    EXPECT_EQ(rows[2].label, "OUT 1");
    EXPECT_EQ(w.model.PortNameColumn(rows[3].parameter), "Lights Out");

    // A third input goes in after the two existing ones, at index 2, and moves the outputs down by
    // one. It has no name yet, hence the placeholder.
    w.surface.Pick(5002, "3");
    w.model.ControlChanged(5002);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(w.model.PortNameColumn(rows[2].parameter), "<empty>");

    w.model.BeginNameEdit(MidiPortList, 0);
    EXPECT_EQ(w.surface.editorText, "Synth In");
    const std::string sixtyTwo(62, 'n');
    w.surface.editorText = sixtyTwo;
    // Moving to another row first stores the text in the row being left, then opens the editor on
    // the neighbour with that row's name.
    w.model.NameEditorKeyPressed(NameEditorKey::Down);
    EXPECT_EQ(w.model.Edited().record.MidiInName[0], ConfigText(62, u'n'));
    EXPECT_EQ(w.surface.editorIndex, 1);
    EXPECT_EQ(w.surface.editorText, "Pads In");

    w.surface.editorText = sixtyTwo + "xyz"; // more than the editor lets through
    w.model.NameEditorKeyPressed(NameEditorKey::Up);
    // The 65 characters typed are cut to the 62 a name can hold.
    EXPECT_EQ(w.model.Edited().record.MidiInName[1], ConfigText(62, u'n'));
    EXPECT_EQ(w.surface.editorIndex, 0);
    w.model.NameEditorKeyPressed(NameEditorKey::Up); // no row above: stays
    EXPECT_EQ(w.surface.editorIndex, 0);
    EXPECT_EQ(w.surface.editorList, MidiPortList);

    // Three inputs come first, so row 4 is the second output and its text ends up in
    // MidiOutName[1].
    w.model.BeginNameEdit(MidiPortList, 4);
    w.surface.editorText = "Ünïcode Out";
    w.model.ReturnPressed(); // the last row: nothing below
    EXPECT_EQ(w.surface.editorIndex, 4);
    w.model.SelectPage(1, true); // another page ends the editing
    // List id 0 means that no editor is open.
    EXPECT_EQ(w.surface.editorList, 0u);
    EXPECT_EQ(w.model.Edited().record.MidiOutName[1], u"Ünïcode Out");
    // The row that was edited is painted again, so that it shows the stored name.
    EXPECT_EQ(w.surface.redrawnRows.back(), (std::pair<uint32_t, int>{MidiPortList, 4}));
    EXPECT_TRUE(w.model.IsChanged());
}

TEST(PortscribeModel, TextBoxesKeepSixtyTwoCharacters) {
    Window w;
    w.surface.texts[2002] = std::string(62, 'v');
    w.surface.texts[2006] = std::string(70, 'p');
    w.prompt.Answer(PromptNo);
    w.model.NewConfiguration();
    EXPECT_EQ(w.prompt.Messages().size(), 1u);
    // The question read the pages before the new configuration replaced them.
    EXPECT_EQ(w.surface.texts[2002], "");
    // A fresh window, since the new configuration has overwritten the long texts in the first one.
    // This one saves, so the cut from 70 to 62 characters can be seen in the record.
    Window v;
    v.surface.texts[2002] = std::string(62, 'v');
    v.surface.texts[2006] = std::string(70, 'p');
    v.chooser.answer = v.scratch + "long.ucf";
    ASSERT_TRUE(v.model.SaveAs());
    EXPECT_EQ(v.model.Edited().record.VendorString, ConfigText(62, u'v'));
    EXPECT_EQ(v.model.Edited().record.ProductString, ConfigText(62, u'p'));
    EXPECT_EQ(v.surface.title, "KELVO USB Descriptor Tool - long");
}

// Boxes 6007 and 6009 show whichever alternate setting 6005 selects. On a switch the model stores
// them under the setting shown before and then loads the new one, so it has to remember the
// previous selection.
TEST(PortscribeModel, DfuAlternateSettingsKeepTheirValues) {
    Window w;
    w.surface.texts[6007] = "512";
    w.surface.texts[6009] = "Alt zero";
    w.surface.Pick(6005, "1");
    w.model.ControlChanged(6005);
    EXPECT_EQ(w.surface.texts[6007], "0");
    EXPECT_EQ(w.surface.texts[6009], "");
    w.surface.texts[6007] = "64";
    w.surface.Pick(6005, "0");
    w.model.ControlChanged(6005);
    EXPECT_EQ(w.surface.texts[6007], "512");
    EXPECT_EQ(w.surface.texts[6009], "Alt zero");
    // The 64 was stored under setting 1 on the way back to setting 0.
    EXPECT_EQ(w.model.Edited().record.DfuAlt[1].DfuTfrSize, 64u);

    // Switching "Alt. #" alone is no change.
    w.prompt.Answer(PromptNo);
    // Discards the edits above, so that IsChanged below compares against an untouched
    // configuration.
    w.model.NewConfiguration();
    w.surface.Pick(6005, "3");
    w.model.ControlChanged(6005);
    EXPECT_FALSE(w.model.IsChanged());
}

// Leading blanks, a sign and a hexadecimal prefix are accepted, and reading stops at the first
// character that is no digit in the base: "500mA" gives 500, "0x12zz" gives 0x12. Text without
// digits gives 0, and "-1" wraps to the largest 32-bit value.
TEST(PortscribeModel, NumbersReadAsTheirBoxesShowThem) {
    struct Case {
        const char* text;
        unsigned base;
        uint32_t value;
    };
    const Case cases[] = {{"  1f4", 16, 0x1F4},   {"0x12zz", 16, 0x12}, {"0X", 16, 0},  {"500mA", 10, 500},
                          {"-1", 10, 0xFFFFFFFF}, {"", 10, 0},          {"abc", 10, 0}, {"+7", 10, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadUnsigned(c.text, c.base), c.value) << c.text;
}

TEST(PortscribeModel, ARelativeNameWithoutAFolderAsksWhereToSave) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string cwd = std::filesystem::current_path();
    // Done before the working directory changes, so a fixture path relative to it would still
    // resolve.
    std::filesystem::copy_file(qor::test::FixturePath("hs_full.ucf"), folder + "hs_full.ucf");
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    std::filesystem::current_path(folder);
    {
        Window w("hs_full.ucf");
        EXPECT_EQ(w.surface.title, "KELVO USB Descriptor Tool - hs_full");
        // The file opened by its bare name, but a path without a folder is not enough to save to,
        // so the chooser comes up with that name proposed.
        EXPECT_FALSE(w.model.Save()); // the chooser is cancelled
        ASSERT_EQ(w.chooser.requests.size(), 1u);
        EXPECT_EQ(w.chooser.requests[0].fileName, "hs_full.ucf");
    }
    std::filesystem::current_path(cwd);
}

// After a failed load the window looks as if started without a file and counts as unchanged, so
// closing neither asks nor saves. The damaged file keeps its bytes.
TEST(PortscribeModel, ADamagedFileOpensAnEmptyConfigurationAndWritesNothing) {
    const std::string folder = qor::test::ScratchFolder();
    std::filesystem::copy_file(qor::test::FixturePath("broken.ucf"), folder + "broken.ucf");
    const std::string before = qor::test::ReadFileBytes(folder + "broken.ucf");
    Window w(folder + "broken.ucf");
    ASSERT_EQ(w.prompt.Messages().size(), 1u);
    EXPECT_EQ(w.prompt.Messages()[0].caption, "Import-Error");
    EXPECT_EQ(w.model.Edited().path, "");
    EXPECT_EQ(w.model.Edited().record.SymbolName, u"UsbDescriptorInfo");
    EXPECT_EQ(w.surface.title, "KELVO USB Descriptor Tool V1.23");
    EXPECT_TRUE(w.model.Close());
    EXPECT_EQ(qor::test::ReadFileBytes(folder + "broken.ucf"), before);
    // Counts the folder's entries: just the damaged file, so no backup or new file appeared beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(PortscribeModel, ExportValidatesBuildsAndPreviews) {
    Window empty;
    // Validation fails first, so one message lists the problems and the preview is not reached.
    empty.model.Export(ExportKind::Binary);
    EXPECT_TRUE(empty.preview.shown.empty());
    ASSERT_EQ(empty.prompt.Messages().size(), 1u);
    EXPECT_EQ(empty.prompt.Messages()[0].caption, "Errors found!");
    EXPECT_TRUE(empty.prompt.Messages()[0].text.starts_with(
        "Please check and correct the following values:\r\n* Vendor Name not specified\r\n"));
    // The controls behind the reported values are highlighted, while one without a problem keeps
    // its normal colour.
    EXPECT_EQ(empty.model.ColourOf(2002), ControlColour::YellowOnRed);
    EXPECT_EQ(empty.model.ColourOf(2008), ControlColour::YellowOnRed);
    EXPECT_EQ(empty.model.ColourOf(2015), ControlColour::Normal);
    // Loading clears the messages and their colours.
    const std::string path = FixtureCopy(qor::test::ScratchFolder(), "hs_full.ucf");
    // Only the first dropped path is opened; the second does not reach the recent list either.
    empty.model.DropFiles({path, "/ignored.ucf"});
    EXPECT_EQ(empty.model.ColourOf(2002), ControlColour::Normal);
    EXPECT_EQ(empty.recent.Paths(), std::vector<std::string>{path});

    empty.model.Export(ExportKind::Binary);
    ASSERT_EQ(empty.preview.shown.size(), 1u);
    EXPECT_EQ(empty.preview.shown[0].kind, ExportKind::Binary);
    // The base name is the file name without folder and extension.
    EXPECT_EQ(empty.preview.shown[0].baseName, "hs_full");
    EXPECT_EQ(empty.preview.shown[0].symbol, u"UsbDescriptorInfo");
}

TEST(PortscribeModel, RecentFilesAndNewAskFirst) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string first = FixtureCopy(folder, "hs_full.ucf");
    const std::string second = FixtureCopy(folder, "midi_only.ucf");
    Window w(first);
    w.recent.AddRecentFile(second);
    const std::optional<RecentMenuItem> menu = w.model.RecentMenu();
    ASSERT_TRUE(menu);
    const std::optional<std::string> chosen = w.recent.RecentFilePath(RecentFileFirstId);
    ASSERT_TRUE(chosen);
    // Looks up which of the two menu ids stands for the second file, so the test does not depend
    // on the order of the list.
    const int id = *chosen == second ? RecentFileFirstId : RecentFileFirstId + 1;

    w.surface.texts[2006] = "Changed";
    w.prompt.Answer(PromptCancel);
    // Cancel leaves the first file open and the edit in place, so the same command asks again
    // below, where No lets it go ahead.
    w.model.RecentCommand(id);
    EXPECT_EQ(w.model.Edited().path, first);
    w.prompt.Answer(PromptNo);
    w.model.RecentCommand(id);
    EXPECT_EQ(w.model.Edited().path, second);
    // Opening from the recent list also remembers the folder, again without its closing slash.
    EXPECT_EQ(w.settings.GetString(PortscribeSettingsSection, "ConfigPath", ""), second.substr(0, second.rfind('/')));
    EXPECT_FALSE(w.model.IsChanged());

    w.surface.texts[2006] = "Changed";
    w.prompt.Answer(PromptCancel);
    w.model.NewConfiguration();
    EXPECT_EQ(w.model.Edited().path, second);
}

TEST(PortscribeModel, AssociationItemFollowsTheRegistration) {
    Window w;
    EXPECT_EQ(w.model.AssociationItemText(), "Register File &Association");
    // Only the fact that some command was run is checked, not which one.
    w.model.ToggleAssociation();
    EXPECT_FALSE(w.tools.runs.empty());
}

TEST(PortscribeModel, Utf8NamesRoundTripAndCutWhole) {
    const ConfigText name = u"Kl\u00e4nge \u266b \U0001F3B5";
    // Covers characters of two, three and four UTF-8 bytes; the last one takes two UTF-16 units.
    EXPECT_EQ(ConfigTextFromUtf8(ConfigTextToUtf8(name)), name);
    // A character of two units that would end past the limit is left out whole.
    EXPECT_EQ(ConfigTextFromUtf8(std::string(61, 'a') + "\U0001F3B5"), ConfigText(61, u'a'));
    // Bytes that form no valid UTF-8 sequence each become the character of the same value, as 0xFF
    // becomes U+00FF, so they are neither dropped nor replaced by a marker.
    EXPECT_EQ(ConfigTextFromUtf8("\xff\xc3"), ConfigText(u"\u00ff\u00c3"));
}

} // namespace
} // namespace qor::portscribe

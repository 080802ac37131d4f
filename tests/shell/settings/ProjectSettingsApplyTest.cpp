// The apply of the settings dialog on the demo project: what each kind of change makes stale,
// the checks with only the last failure shown on its page, and that a failed apply changes
// nothing in memory or on disk.
#include "tests/shell/support/SettingsFixture.h"

#include "platform/Prompt.h"
#include "project/ProjectSaver.h"

#include <filesystem>

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

const std::vector<std::string> SavedOnly{"current"};

TEST(SettingsApply, UnchangedSettingsWriteNothing) {
    SettingsFixture f;
    f.Open();
    const std::string before = f.ProjectText();
    EXPECT_FALSE(f.settings.DetectSettingsChanges());
    // An Ok with nothing changed succeeds without saving, deleting results or asking anything.
    EXPECT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.ProjectText(), before);
    EXPECT_TRUE(f.results.calls.empty());
    EXPECT_TRUE(f.prompt.Messages().empty());
}

TEST(SettingsApply, EachChangeMakesItsResultsStale) {
    struct Case {
        const char* what;
        std::function<void(SettingsForm&)> change;
        // The expected calls in their order; each list starts with "current", followed by the
        // kinds of result the change makes stale.
        std::vector<std::string> deleted;
    };
    // Compiler options touch the C objects and assembler options the asm objects, while user
    // definitions and the debug variant reach both. The fill pattern and the IDATA address matter
    // only from the link on, so the objects stay and just the hex file goes.
    const std::vector<Case> cases = {
        {"C level", [](SettingsForm& f) { f.SetRadio(COptimizerRadios, 0); }, {"current", "c objects"}},
        {"asm warnings", [](SettingsForm& f) { f.SetRadio(AsmWarningRadios, 1); }, {"current", "asm objects"}},
        {"fill pattern", [](SettingsForm& f) { f.SetText(IdFill, "0000"); }, {"current", "hex"}},
        {"include folders", [](SettingsForm& f) { f.SetText(IdIncludeFolders, "inc; src"); }, {"current", "c objects"}},
        {"user definitions",
         [](SettingsForm& f) { f.SetText(IdUserDefinitions, "X=1"); },
         {"current", "c objects", "asm objects"}},
        {"debug variant", [](SettingsForm& f) { f.Select(IdDebugTrace, 0); }, {"current", "c objects", "asm objects"}},
        {"IDATA", [](SettingsForm& f) { f.SetText(IdIdata, "20"); }, {"current", "hex"}},
    };
    for (const Case& c : cases) {
        // Each case opens the project afresh, so the recorded calls come from its one change.
        SettingsFixture f;
        f.Open();
        c.change(f.form());
        f.settings.Apply();
        EXPECT_EQ(f.results.calls, c.deleted) << c.what;
        EXPECT_TRUE(f.prompt.Messages().empty()) << c.what;
    }
}

TEST(SettingsApply, FillPatternIsSavedBeforeTheHexFileGoes) {
    SettingsFixture f;
    f.Open();
    std::string savedWhenDeleted;
    // Replaces the recording of the hex file's deletion with a callback, which lets the test look
    // at the disk at that very moment.
    struct SeeingResults : test::RecordingResults {
        std::function<void()> onHex;
        void DeleteHexFile() override { onHex(); }
    } results;
    // The project file is read while the apply is still running. If the deletion came before the
    // save, the text caught here would still hold the old pattern.
    results.onHex = [&] { savedWhenDeleted = f.ProjectText(); };
    // A second dialog over the same model, because the fixture's own one is bound to the recording
    // results. It needs its own InitDialog before its form is used.
    ProjectSettings settings({f.model, f.fakes.services, f.choosers, results});
    ASSERT_TRUE(settings.InitDialog());
    settings.Form().SetText(IdFill, "0000");
    settings.Apply();
    // The sixth field of this line is the fill pattern: 0 here, and 65535, the former 0xFFFF, in
    // the failed apply further down.
    EXPECT_NE(savedWhenDeleted.find("19269;1;0;0;1;0;"), std::string::npos) << savedWhenDeleted;
    EXPECT_EQ(f.model.Configuration().FillPattern, 0);
}

TEST(SettingsApply, OkAfterApplyFindsNothingChanged) {
    SettingsFixture f;
    f.Open();
    // These texts differ in form from what is stored: "ff" becomes 00FF, and the library list ends
    // in an empty entry. Comparing the raw texts with the stored values would find a change on
    // each Ok.
    f.form().SetText(IdFill, "ff");
    f.form().SetText(IdDestination, "build");
    f.form().SetText(IdLibraries, "libdsp.a ; ");
    f.settings.Apply();
    ASSERT_EQ(f.model.Configuration().FillPattern, 0xFF);
    EXPECT_EQ(f.form().Text(IdFill), "00FF");
    const std::string saved = f.ProjectText();
    // Forgets the calls of the Apply, so that what follows counts only the Ok.
    f.results.calls.clear();
    EXPECT_TRUE(f.settings.Ok());
    EXPECT_TRUE(f.results.calls.empty());
    EXPECT_EQ(f.ProjectText(), saved);
}

TEST(SettingsApply, IdataOutOfRangeShowsTheLinkPage) {
    // Read as hex, 17 is one below the range and 100 one above its end, FF.
    for (const char* text : {"17", "100"}) {
        SettingsFixture f;
        f.Open();
        f.form().SetText(IdIdata, text);
        EXPECT_FALSE(f.settings.Ok());
        ASSERT_EQ(f.prompt.Messages().size(), 1u) << text;
        EXPECT_EQ(f.prompt.Messages()[0].text, "IDATA address out of range [18-FF])");
        EXPECT_EQ(f.settings.CurrentPage(), LinkPage);
        EXPECT_EQ(f.settings.Tabs()[size_t(f.settings.CurrentTab())], "Link");
        // The failing field gets the focus with its whole text selected, so that typing replaces
        // it.
        EXPECT_EQ(f.form().selectAllOf, IdIdata);
        EXPECT_EQ(f.form().focus, IdIdata);
    }
    // Both ends of the range are allowed. An empty field and the four dashes are no address at all
    // and pass without a range check.
    for (const char* text : {"18", "FF", "----", ""}) {
        SettingsFixture f;
        f.Open();
        f.form().SetText(IdIdata, text);
        f.settings.Apply();
        EXPECT_TRUE(f.prompt.Messages().empty()) << text;
    }
}

TEST(SettingsApply, OnlyTheLastFailureIsShown) {
    SettingsFixture f;
    f.Open();
    // Two fields are wrong at once. The checks go on after the first failure and each later one
    // replaces the message, so the library is reported and the bad IDATA address is not.
    f.form().SetText(IdIdata, "xyz");
    f.form().SetText(IdLibraries, "libdsp.a; libmissing.a");
    EXPECT_FALSE(f.settings.Ok());
    ASSERT_EQ(f.prompt.Messages().size(), 1u);
    EXPECT_EQ(f.prompt.Messages()[0].text, "libmissing.a: Cannot find library file");
    EXPECT_EQ(f.settings.CurrentPage(), LinkPage);
    EXPECT_EQ(f.form().selectAllOf, IdLibraries);
}

TEST(SettingsApply, LibraryNamesAreChecked) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A name must begin with "lib", end in ".a" and carry no folder. Upper or lower case makes no
    // difference, which the last case shows.
    const Case cases[] = {{"dsp.a", "dsp.a: Invalid library name"},
                          {"C:\\libs\\libdsp.a", "C:\\libs\\libdsp.a: Invalid library name"},
                          {"libdsp.lib", "libdsp.lib: Invalid library name"},
                          {"LIBDSP.A", nullptr}};
    for (const Case& c : cases) {
        SettingsFixture f;
        f.Open();
        f.form().SetText(IdLibraries, c.text);
        const bool ok = f.settings.Ok();
        EXPECT_EQ(ok, c.message == nullptr) << c.text;
        if (c.message) {
            ASSERT_EQ(f.prompt.Messages().size(), 1u);
            EXPECT_EQ(f.prompt.Messages()[0].text, c.message);
            // After a refusal the configuration still has its former library.
            EXPECT_EQ(f.model.Configuration().Libraries, std::vector<std::string>{"libdsp.a"});
        } else {
            // The accepted name is stored in the case it was typed, and the change is flagged even
            // though only the case differs from the former name.
            EXPECT_EQ(f.model.Configuration().Libraries, std::vector<std::string>{"LIBDSP.A"});
            EXPECT_TRUE(f.settings.LibrariesChanged());
        }
    }
}

TEST(SettingsApply, OutputLibraryErrorBringsTheAdvancedTab) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdLibraryFile, "mylib.a");
    EXPECT_FALSE(f.settings.Ok());
    EXPECT_EQ(f.prompt.Messages().back().text, "Library files should start with 'Lib'");
    EXPECT_EQ(f.settings.CurrentPage(), AdvancedPage);
    EXPECT_EQ(f.settings.Tabs()[size_t(f.settings.CurrentTab())], "Advanced");
    // The page itself is checked as well as the tab, since the right tab with another page still
    // showing would hide the bad field.
    EXPECT_EQ(f.settings.ShownPage(), AdvancedPage);
}

TEST(SettingsApply, FoldersAreCheckedExpandedAndStoredAsTyped) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdIncludeFolders, "inc; $(LibDir)\\extra");
    EXPECT_FALSE(f.settings.Ok());
    // The message gives the entry as typed and then its expansion, with $(LibDir) replaced and the
    // backslash turned into a slash. The first entry, "inc", passes.
    EXPECT_EQ(f.prompt.Messages().back().text, "$(LibDir)\\extra(" + f.dir + "install/lib/extra): Invalid path");
    EXPECT_EQ(f.settings.CurrentPage(), GeneralPage);
    EXPECT_EQ(f.form().selectAllOf, IdIncludeFolders);
    // Once the folder exists the same text is accepted, so the check looks at the disk anew on
    // each Ok.
    std::filesystem::create_directories(f.dir + "install/lib/extra");
    EXPECT_TRUE(f.settings.Ok());
    // The macro is stored unexpanded, so the project keeps following the installation's library
    // folder.
    EXPECT_EQ(f.model.Configuration().IncludeFolders, (std::vector<std::string>{"inc", "$(LibDir)\\extra"}));
}

TEST(SettingsApply, EmptyFolderListsTakeTheInstallationFolders) {
    SettingsFixture f;
    f.Open();
    f.form().SetText(IdIncludeFolders, "");
    // A list of nothing but blanks and separators counts as empty, the same as the empty text
    // above.
    f.form().SetText(IdLibraryFolders, " ; ");
    EXPECT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.model.Configuration().IncludeFolders, std::vector<std::string>{"$(IncDir)"});
    EXPECT_EQ(f.model.Configuration().LibraryFolders, std::vector<std::string>{"$(LibDir)"});
}

TEST(SettingsApply, AFailedApplyChangesNothing) {
    SettingsFixture f;
    f.Open();
    const std::string before = f.ProjectText();
    // Two valid changes come with one bad address. All fields must pass before the first is
    // stored, otherwise the pattern and the version would already have reached the model.
    f.form().SetText(IdFill, "0000");
    f.form().SetText(IdVersion, "3.00");
    f.form().SetText(IdCode, "zz");
    EXPECT_FALSE(f.settings.Ok());
    EXPECT_EQ(f.prompt.Messages().back().text, "Invalid Hex number");
    EXPECT_EQ(f.model.Configuration().FillPattern, 0xFFFF);
    EXPECT_EQ(f.model.Configuration().FirmwareVersion, "V1.2");
    EXPECT_EQ(f.ProjectText(), before);
    EXPECT_TRUE(f.results.calls.empty());
    // A later save (Close, Add Files, a switch) stores nothing of the failed apply.
    ASSERT_TRUE(SaveProject(f.model, f.fakes.services));
    const std::string after = f.ProjectText();
    // 65535 is 0xFFFF, the pattern from before the failed apply.
    EXPECT_NE(after.find("19269;1;0;0;1;65535;"), std::string::npos);
    EXPECT_EQ(after.find("3.00"), std::string::npos);
}

TEST(SettingsApply, MemoryMapValues) {
    SettingsFixture f;
    f.Open();
    // Unticked so that the typed XDATA address is used.
    f.form().SetChecked(IdXdataAfterCode, false);
    f.form().SetText(IdXdataPage, "0900");
    f.form().SetText(IdXdata, "0000");
    f.form().SetRadio(StackRadios, 0);
    f.form().SetText(IdStackTop, "F000");
    f.form().SetChecked(IdCodeUseDefault, true);
    ASSERT_TRUE(f.settings.Ok()) << (f.prompt.Messages().empty() ? "" : f.prompt.Messages().back().text);
    const ProjectConfiguration& c = f.model.Configuration();
    // The page is the upper half of the address and the field the lower: 0x0900 and 0xF000 make
    // 0x0900F000. The stack top has no page field here and takes the XDATA page.
    EXPECT_EQ(c.XdataStack, 0x0900F000);
    EXPECT_EQ(c.Xdata, 0x09000000);
    // The default is kept as -1 in the setting, while Code holds the address it stands for, 0x400.
    // Code that needs the address reads Code.
    EXPECT_EQ(c.CodeSetting, -1);
    EXPECT_EQ(c.Code, 0x400);
}

TEST(SettingsApply, BootloaderChecks) {
    struct Case {
        const char* size;
        const char* start;
        const char* message;
    };
    // The size limit is exclusive and the start limit inclusive: 0400 is refused as a size but
    // accepted as a start, where 0401 is one too many.
    const Case cases[] = {{"0800", "0400", nullptr},
                          {"0400", "0400", "Bootsize should be > 0x0400"},
                          {"0800", "0401", "Protected Area Start should be <= 0x0400"},
                          {"08G0", "0400", "Invalid Hex number"}};
    for (const Case& c : cases) {
        SettingsFixture f;
        f.Open();
        // The box is ticked so that the two fields below it take part in the apply.
        f.form().SetChecked(IdFixedBootloader, true);
        f.form().SetText(IdBootloaderSize, c.size);
        f.form().SetText(IdProtectedStart, c.start);
        EXPECT_EQ(f.settings.Ok(), c.message == nullptr) << c.size;
        if (c.message) {
            EXPECT_EQ(f.prompt.Messages().back().text, c.message);
        }
    }
}

TEST(SettingsApply, RejectedImageKeepsThePreviousOne) {
    SettingsFixture f;
    f.Open();
    f.form().SetChecked(IdEmbedImage, true);
    f.form().SetText(IdImageFile, "boot.bin");
    // No header is registered for this file yet, so the faked image check refuses it.
    EXPECT_FALSE(f.settings.Ok());
    // The image check has shown its own message; the apply adds none.
    EXPECT_TRUE(f.prompt.Messages().empty());
    EXPECT_EQ(f.settings.CurrentPage(), AdvancedPage);
    EXPECT_TRUE(f.model.Configuration().EmbeddedImage.empty());
    // The fake finds its headers by full path, so the bare name typed above must have been
    // resolved against the project's folder.
    f.fakes.imageCheck.headers[f.dir + "demo/boot.bin"] = {2, 0x800, 0x20, 0};
    EXPECT_TRUE(f.settings.Ok());
    EXPECT_EQ(f.model.Configuration().EmbeddedImage, f.dir + "demo/boot.bin");
}

TEST(SettingsApply, PllFastQuestion) {
    for (int answer : {PromptNo, PromptYes}) {
        SettingsFixture f;
        f.Open();
        f.form().SetChecked(IdPllFast, false);
        // The answer is laid ready before the Ok, because the question comes up in the middle of
        // the apply.
        f.prompt.Answer(answer);
        // The apply succeeds with either answer; No refuses just this one change.
        ASSERT_TRUE(f.settings.Ok());
        EXPECT_EQ(f.prompt.Messages().back().text,
                  "Do you want to switch off PLL fast?\nThis is not compliant with KELVO library.");
        // With Yes the fuse is cleared; with No it stays 1 although the box was unticked.
        EXPECT_EQ(f.model.Configuration().Fuses[0], answer == PromptYes ? 0 : 1);
    }
}

} // namespace
} // namespace qor

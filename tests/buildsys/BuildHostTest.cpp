// The build host's seams: documents saved before a build, the assembler source a build without
// a project takes, read-only source views during a debug session, source lines from editor or
// file, the configuration values the build reads, and the refill of the build symbols from them.
#include "buildsys/BuildHost.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/DefinitionValue.h"
#include "buildsys/FirmwareImageCheck.h"
#include "buildsys/SourceDocuments.h"
#include "buildsys/SourceLineReader.h"
#include "common/Paths.h"
#include "project/HeadlessProjectServices.h"
#include "project/ProjectLoader.h"
#include "project/UserVariablesFile.h"
#include "support/BuildProjectFixture.h"
#include "support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qor {
namespace {

using test::BuildProjectFixture;
using test::RecordingDocuments;

// Every document here except util.s is modified, yet the two listings are left alone because of
// their appListing and otherListing flags. The saves must come in the order of the document list,
// since the call log is compared as a whole.
TEST(BuildHost, SaveModifiedDocumentsSavesSourcesAndSkipsListings) {
    RecordingDocuments documents;
    documents.Add("/p/main.c", true);
    documents.Add("/p/build/app.lst", true).info.appListing = true;
    documents.Add("/p/build/dsp.lis", true).info.otherListing = true;
    documents.Add("/p/util.s", false);
    documents.Add("/p/dsp.s", true);
    EXPECT_TRUE(SaveModifiedDocuments(documents));
    EXPECT_EQ(documents.calls, (std::vector<std::string>{"save /p/main.c", "save /p/dsp.s"}));

    // The first failed save ends it: the build must not run on sources that were not saved.
    RecordingDocuments failing;
    // With saveFails set the save is recorded and then reported as failed. b.c must get no save
    // call and must keep its modified flag, so its unsaved text is still known as such.
    failing.Add("/p/a.c", true).saveFails = true;
    failing.Add("/p/b.c", true);
    EXPECT_FALSE(SaveModifiedDocuments(failing));
    EXPECT_EQ(failing.calls, std::vector<std::string>{"save /p/a.c"});
    EXPECT_TRUE(failing.documents[1].modified);
}

TEST(BuildHost, FindOpenAssemblerSourceTakesTheFirstSOrSrcFile) {
    RecordingDocuments documents;
    documents.Add("/p/main.c");
    documents.Add("/p/notes.src.txt");
    // The upper-case extension matches, so case is ignored, while notes.src.txt before it is
    // passed over because only the end of the name counts.
    documents.Add("/p/PROG.SRC");
    documents.Add("/p/dsp.s");
    EXPECT_EQ(FindOpenAssemblerSource(documents), "/p/PROG.SRC");
    // This half-open range removes just index 2, PROG.SRC, so the next search has to go on to
    // dsp.s.
    documents.documents.erase(documents.documents.begin() + 2, documents.documents.begin() + 3);
    EXPECT_EQ(FindOpenAssemblerSource(documents), "/p/dsp.s");
    RecordingDocuments none;
    none.Add("/p/main.c");
    // An empty string is the answer when no open document qualifies.
    EXPECT_EQ(FindOpenAssemblerSource(none), "");
}

TEST(BuildHost, SourceViewsOfListingsAndDebuggedSourcesAreReadOnly) {
    ProjectFileList files;
    files.Insert("/nowhere/src/Main.c", false, 0);
    const std::vector<std::string> assemblerFiles{"/nowhere/Prog.src"};
    // The values are, in order, whether a debug session runs, the project's file list, and the
    // assembler files debugged without a project. Either pointer may be null, and debuggingNothing
    // has both null, which must leave a source writable.
    const SourceViewState idle{false, &files, nullptr};
    const SourceViewState debugging{true, &files, nullptr};
    const SourceViewState debuggingAssembler{true, nullptr, &assemblerFiles};
    const SourceViewState debuggingNothing{true, nullptr, nullptr};

    const struct {
        const char* path;
        // Held by reference, so the four states above have to outlive the table.
        const SourceViewState& state;
        bool readOnly;
    } cases[] = {
        {"/nowhere/build/app.LST", idle, true},
        {"/nowhere/build/main.lis", idle, true},
        {"/nowhere/src/main.c", idle, false},
        {"/nowhere/src/main.c", debugging, true}, // project files compare ignoring case
        {"/nowhere/src/other.c", debugging, false},
        {"/nowhere/PROG.SRC", debuggingAssembler, true},
        {"/nowhere/other.src", debuggingAssembler, false},
        {"/nowhere/src/main.c", debuggingNothing, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own documents, so a read-only flag set by an earlier case cannot
        // carry over into documents[0].
        RecordingDocuments documents;
        documents.Add(c.path);
        SetupSourceView(documents, c.path, c.state);
        EXPECT_EQ(documents.documents[0].readOnly, c.readOnly) << c.path;
    }
    // Without a file list no path is a project file; the null pointer is a valid argument, not an
    // error.
    EXPECT_FALSE(IsProjectFile(nullptr, "/nowhere/src/Main.c"));
    EXPECT_TRUE(IsProjectFile(&files, "/nowhere/src/MAIN.C"));
}

TEST(BuildHost, SourceLinesComeFromTheOpenEditorBeforeTheFile) {
    const std::string folder = test::ScratchFolder();
    {
        // Binary mode keeps the \r\n pairs exactly as written on every platform, so the reader is
        // the one that has to remove the \r.
        std::ofstream out(folder + "Prog.s", std::ios::binary);
        out << "saved 1\r\nsaved 2\r\n";
    }
    RecordingDocuments documents;
    SourceLineReader reader(documents);
    // The stored name may differ in case from the file on disk.
    ASSERT_TRUE(reader.Open(folder + "prog.s"));
    // Line indexes start at zero: index 1 is the second line of the file. Index 2 lies past the
    // last line and gives an empty string instead of failing.
    EXPECT_EQ(reader.GetLine(1), "saved 2");
    EXPECT_EQ(reader.GetLine(2), "");

    // The document is opened under the same name as the file, with other text. Blanks, tabs and \r
    // at the end of a line are dropped, a line holding just the control character 0x01 becomes
    // empty, and leading and inner blanks stay.
    documents.Add(folder + "prog.s").lines = {"edited \t\r", "\x01", "  kept inside  x"};
    // The reader has to be opened again, because the editor's document did not exist at the first
    // Open.
    ASSERT_TRUE(reader.Open(folder + "prog.s"));
    EXPECT_EQ(reader.LineCount(), 3u);
    EXPECT_EQ(reader.GetLine(0), "edited");
    EXPECT_EQ(reader.GetLine(1), "");
    EXPECT_EQ(reader.GetLine(2), "  kept inside  x");

    // A failed Open must also drop the three lines of the document read before, so a caller that
    // ignores the result does not get lines of another file.
    EXPECT_FALSE(reader.Open(folder + "missing.s"));
    EXPECT_EQ(reader.LineCount(), 0u);
}

TEST(BuildHost, ConfigurationViewReadsAndWritesBackTheActiveConfiguration) {
    BuildProjectFixture fixture("/work/radio/", "radio");
    fixture.Settings([](ProjectConfiguration& c) {
        c.HexFile = "$(TargetDir)radio.hex";
        c.LibraryFile = "$(ProjectDir)Libradio.a";
        c.DebugEnabled = 1;
        c.TraceEnabled = 1;
    });
    fixture.File("/work/radio/src/main.c").File("/work/radio/src/util.s", true);
    // The view is made once and asked again after each later change of the settings, so it must
    // read through to the model and not keep values from its construction.
    BuildConfigurationView view(fixture.Model());

    EXPECT_EQ(view.ProjectName(), "radio");
    EXPECT_EQ(view.ConfigurationName(), "<default>");
    EXPECT_EQ(view.ProjectFolder(), "/work/radio/");
    EXPECT_EQ(view.OutputFolder(), "/work/radio/build/");
    // The stored path is only checked for variables left unexpanded; its exact text is compared in
    // the file system form on the next line.
    EXPECT_EQ(view.OutputImagePath().find("$("), std::string::npos);
    EXPECT_EQ(PathToFileSystem(view.OutputImagePath()), "/work/radio/build/radio.hex");
    EXPECT_EQ(view.Kind(), BuildKind::DebugTrace);
    // DebugEnabled is still 1 here, so clearing the trace setting moves the kind from DebugTrace
    // to DebugNoTrace.
    fixture.Settings([](ProjectConfiguration& c) { c.TraceEnabled = 0; });
    EXPECT_EQ(view.Kind(), BuildKind::DebugNoTrace);
    // Two separate effects follow: DebugEnabled 0 gives a Release build, and LibraryMode 2 makes
    // the output image come from LibraryFile instead of HexFile.
    fixture.Settings([](ProjectConfiguration& c) {
        c.DebugEnabled = 0;
        c.LibraryMode = 2;
    });
    EXPECT_EQ(view.Kind(), BuildKind::Release);
    EXPECT_EQ(PathToFileSystem(view.OutputImagePath()), "/work/radio/Libradio.a");

    // The ignored file is still part of the list, marked by its flag, so code that walks Files()
    // has to look at that flag itself.
    ASSERT_EQ(view.Files().Size(), 2u);
    EXPECT_EQ(view.Files()[0].kind, FileKind::C);
    EXPECT_EQ(view.Files()[1].kind, FileKind::KyvSource);
    EXPECT_TRUE(view.Files()[1].ignored);

    // LOOP contains itself, so replacing it could go on without end. Expand must give up with
    // false and an error text, and must hand the caller's text back unchanged, not half expanded.
    fixture.Model().Variables().Set("LOOP", "$(LOOP)x", false);
    std::string text = "$(LOOP)";
    std::string error;
    EXPECT_FALSE(view.Expand(text, &error));
    EXPECT_EQ(text, "$(LOOP)");
    EXPECT_FALSE(error.empty());

    // The setters write into the model's own configuration under other names: XdataStart goes to
    // Xdata, StackTop to XdataStack and IramEnd to IramStackLimit.
    view.SetXdataStart(0x09001000);
    view.SetStackTop(0x09007F00);
    view.SetIramEnd(0xE0);
    EXPECT_EQ(fixture.Model().Configuration().Xdata, 0x09001000);
    EXPECT_EQ(fixture.Model().Configuration().XdataStack, 0x09007F00);
    EXPECT_EQ(fixture.Model().Configuration().IramStackLimit, 0xE0);
}

// Most build tests set their project up with the fixture builder instead of loading a project
// file: what the build reads of it must be what the project model gives for the same project
// read from its file.
TEST(BuildHost, FixtureBuilderGivesWhatALoadedProjectGives) {
    const std::string folder = test::ScratchFolder();
    // The project file is copied into the scratch folder so that the loaded project and the built
    // one share a folder; the folder and path comparisons below depend on it.
    std::filesystem::copy_file(std::string(QOR_FIXTURES_DIR) + "/asm-two/asm-two.dcp", folder + "asm-two.dcp");
    ScriptedPrompt prompt;
    FirmwareImageCheck imageCheck(prompt);
    HeadlessProjectServices services(prompt, imageCheck);
    ProjectModel loaded;
    ASSERT_EQ(OpenProjectFile(loaded, services.Services(), folder + "asm-two.dcp"), LoadResult::Loaded);
    // The builder's configuration is always the default one.
    loaded.SetCurrentConfigName(DefaultConfigurationName);

    // The settings the test would set are taken from the file; the project's place, its output
    // folder and its files are the builder's own.
    BuildProjectFixture fixture(folder, "asm-two");
    const ProjectConfiguration& read = loaded.Configuration();
    // The whole configuration is overwritten with the loaded one, so the builder's TargetDir is
    // kept aside first and put back afterwards. Without that, the OutputFolder comparison would
    // compare the loaded value with itself.
    fixture.Settings([&read](ProjectConfiguration& c) {
        const std::string outputFolder = c.TargetDir;
        c = read;
        c.TargetDir = outputFolder;
    });
    // The files are compared index by index below, so they must be added in the order in which the
    // project file lists them.
    fixture.File(folder + "a.s").File(folder + "b.s");

    const BuildConfigurationView fromFile(loaded);
    const BuildConfigurationView built(fixture.Model());
    EXPECT_EQ(built.ProjectName(), fromFile.ProjectName());
    EXPECT_EQ(built.ConfigurationName(), fromFile.ConfigurationName());
    EXPECT_EQ(built.ProjectFolder(), fromFile.ProjectFolder());
    EXPECT_EQ(built.OutputFolder(), fromFile.OutputFolder());
    EXPECT_EQ(built.OutputImagePath(), fromFile.OutputImagePath());
    EXPECT_EQ(built.Kind(), fromFile.Kind());
    EXPECT_EQ(built.IncludeFolders(), fromFile.IncludeFolders());
    EXPECT_EQ(built.LibraryFolders(), fromFile.LibraryFolders());
    EXPECT_EQ(built.EmbeddedImagePath(), fromFile.EmbeddedImagePath());
    for (const char* variable : {"$(ProjectDir)", "$(TargetDir)", "$(ProjectName)", "$(LibDir)", "$(IncDir)"}) {
        // Expand changes its argument in place, so each view gets a copy of its own; both the
        // return value and the resulting text have to agree.
        std::string a = variable, b = variable;
        EXPECT_EQ(built.Expand(a), fromFile.Expand(b)) << variable;
        EXPECT_EQ(a, b) << variable;
    }
    // This check has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(built.Files().Size(), fromFile.Files().Size());
    for (size_t i = 0; i < built.Files().Size(); ++i) {
        EXPECT_EQ(PathToFileSystem(built.Files()[i].path), PathToFileSystem(fromFile.Files()[i].path));
        EXPECT_EQ(built.Files()[i].kind, fromFile.Files()[i].kind);
        EXPECT_EQ(built.Files()[i].ignored, fromFile.Files()[i].ignored);
    }
}

TEST(BuildHost, UserVariablesFilesAreReadThroughTheDefinitionEncoder) {
    // The encoder runs over whole lines: ';' inside a string and blanks inside it survive the
    // split into definitions and the removal of blanks.
    const std::string folder = test::ScratchFolder();
    {
        std::ofstream out(folder + "defs.txt", std::ios::binary);
        // The first line holds two definitions separated by a semicolon, then a comment that must
        // vanish. SHIFT = 1 << 4 shrinks to SHIFT=1<<4, while the quoted text keeps its semicolon
        // and blank and only changes its quotes to single ones.
        out << "TEXT=\"a;b c\" ; SHIFT = 1 << 4 // comment\r\nNEG=-5\r\n";
    }
    ScriptedPrompt prompt;
    std::vector<std::string> definitions;
    // FIRST is taken as it stands; the entry with @ names a file, looked up in the given folder,
    // whose definitions take its place in the list.
    ASSERT_TRUE(CollectUserDefines({"FIRST", "@defs.txt"}, {}, folder, EncodeDefinitionValue, prompt, definitions));
    EXPECT_EQ(definitions, (std::vector<std::string>{"FIRST", "TEXT='a;b c'", "SHIFT=1<<4", "NEG=-5"}));
}

struct HostRig {
    ScriptedPrompt prompt;
    ManualClock clock;
    RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    // A build host makes the project's output folder: the project lies in the test's own folder.
    std::string folder = test::ScratchFolder();
    // Members are initialized in the order they are declared, so folder must stay above project,
    // which reads it here.
    BuildProjectFixture project{folder, "radio"};
    std::vector<std::string> commands;

    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        services.ideVersionBcd = 0x310;
        // The runner captures this rig by address and records into its commands, so the rig must
        // outlive any host made from these services and must not be copied or moved meanwhile.
        services.toolRunner = [this](const ToolCommand& command, std::vector<std::string>& output, PromptIf& shown) {
            commands.push_back(ToolCommandText(command.argv) + " in " + command.folder);
            output.push_back("tool line");
            ToolRunResult result;
            // Comparing addresses shows whether the host passed on the very prompt it was given:
            // with another prompt object ran would be false.
            result.ran = &shown == &prompt;
            result.exited = true;
            return result;
        };
        return services;
    }
};

TEST(BuildHost, FillDefinesTakesTheActiveConfigurationAndTraceFlag) {
    HostRig rig;
    // Version 1.23 becomes 0x1230, LibraryMode 1 adds the ^ symbol with the library version
    // 0x2003, and DebugEnabled 0 selects _QORLAN_RELEASE.
    rig.project.Settings([](ProjectConfiguration& c) {
        c.FirmwareVersion = "1.23";
        c.LibraryMode = 1;
        c.LibraryVersion = 0x2003;
        c.DebugEnabled = 0;
    });
    BuildHost host(rig.Services(), rig.project.Model());
    // The trace symbol follows this flag of the host; the settings above leave the configuration's
    // own trace setting alone.
    host.flags.traceActive = true;
    // A null profile is allowed and leaves out the chip symbols. The user's definitions come last,
    // after the built-in ones.
    host.FillDefines(nullptr, {"USER=1"});
    std::vector<std::string> items;
    host.Defines().ToStringArray(items);
    EXPECT_EQ(items, (std::vector<std::string>{"_QORLAN_VERSION=0x0310", "_QORLAN_APP_VERSION_INT=0x1230", "^=0x2003",
                                               "_QORLAN_RELEASE", "_QORLAN_TRACE_GEN", "USER=1"}));
}

TEST(BuildHost, FillDefinesTakesTheChipSymbolsOfTheGivenProfile) {
    HostRig rig;
    BuildHost host(rig.Services(), rig.project.Model());
    TargetProfile variant;
    // An empty optional means the text was parsed; the assertion stops the test before a
    // half-filled profile is used.
    ASSERT_EQ(ParseTargetProfile(variant, "QORC220 CACHE(16k)"), std::nullopt);
    host.FillDefines(&variant, {});
    std::vector<std::string> items;
    host.Defines().ToStringArray(items);
    // The chip symbols stand between the version and the debug symbol, and the order is part of
    // the check. Sizes are written in decimal: 36864 is 36 KB and 17408 is 17 KB. The project's
    // settings are left as the fixture makes them, which gives _QORLAN_DEBUG.
    EXPECT_EQ(items, (std::vector<std::string>{"_QORLAN_VERSION=0x0310", "_TARGET_IC=C220", "_TARGET_CLASS_Cxxx",
                                               "_TARGET_FLAGS=0x09C4", "_QORCXXX_CACHE_MODE=1",
                                               "_QORCXXX_WYX_RESERVED=0", "_QOR_RAM_SIZE=36864",
                                               "_QOR_CODE_MEM_END=17408", "_QORC220_CACHE_16K_", "_QORLAN_DEBUG"}));
}

TEST(BuildHost, ToolsRunThroughTheRunnerInTheFolderTheCommandNames) {
    HostRig rig;
    BuildHost host(rig.Services(), rig.project.Model());
    std::vector<std::string> output{"earlier"};
    // Output is appended, so the line already in the vector stays in front. In the command text
    // the program and the argument with a blank are quoted, while -o is not.
    const ToolRunResult result = host.RunTool({{"/bin/icppw", "-o", "a b"}, rig.folder + "build"}, output);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(rig.commands, std::vector<std::string>{"\"/bin/icppw\" -o \"a b\" in " + rig.folder + "build"});
    EXPECT_EQ(output, (std::vector<std::string>{"earlier", "tool line"}));
}

} // namespace
} // namespace qor

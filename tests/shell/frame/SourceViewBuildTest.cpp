// F7 and Ctrl+F7 from the editor: the project's build and the start after it, and without a
// project the assembly of the program open in the editor, its messages, its listing and the
// start; and the Compile Current File item.
#include "shell/frame/SourceViewBuild.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qor {
namespace {

// Open editors with their text; a save can be made to fail.
class EditorWindows : public test::RecordingWindows {
public:
    // Editor text by path. The tests change it directly to simulate typing, and the build reads it
    // through EditorLines.
    std::map<std::string, std::vector<std::string>> texts;
    bool savesFail = false;
    std::vector<std::string> saved;

    // The path is recorded even when the save is set to fail, so an attempt can be told from no
    // attempt.
    bool AutoSave(const std::string& path) override {
        saved.push_back(path);
        return !savesFail;
    }
    // A path without text gives false and leaves lines unchanged.
    bool EditorLines(const std::string& path, std::vector<std::string>& lines) const override {
        auto it = texts.find(path);
        if (it == texts.end())
            return false;
        lines = it->second;
        return true;
    }
    // Looks in the window ring, not in texts, and returns an empty string for a document that is
    // not open.
    std::string FindDocument(const std::string& path) const override {
        for (const ProjectWindow& window : ring)
            if (window.path == path)
                return path;
        return {};
    }
    // The base class call comes first to record the closing; then the window leaves the ring, so
    // that FindDocument no longer finds it. Its entry in texts stays.
    bool CloseDocument(const std::string& path) override {
        test::RecordingWindows::CloseDocument(path);
        std::erase_if(ring, [&](const ProjectWindow& w) { return w.path == path; });
        return true;
    }
    // A document needs both halves: the window that FindDocument looks for and the text that
    // EditorLines returns.
    void Open(const std::string& path, std::vector<std::string> lines) {
        OpenDocument(path);
        texts[path] = std::move(lines);
    }
};

class SourceViewBuildTest : public ::testing::Test {
protected:
    // Both folders point into the scratch folder, so the image and the listing of a build land
    // there.
    void SetUp() override {
        folder = test::ScratchFolder();
        environment.projectFolder = folder;
        environment.outputFolder = folder;
    }
    // The builder is made at first use and then kept, because a later build has to remember the
    // listing that an earlier one opened.
    SourceViewBuild& Builder() {
        if (!builder) {
            SourceViewBuildParts parts{build, windows, frame, prompt, environment};
            // The start is posted, not carried out, so the test sees the flag that would be sent
            // and no target is needed.
            parts.postStartTarget = [this](int flag) { posted.push_back(flag); };
            parts.programBuilt = [this](const StandaloneResult& r) { built.push_back(r); };
            builder = std::make_unique<SourceViewBuild>(std::move(parts));
        }
        return *builder;
    }

    std::string folder;
    FakeBuildService build;
    EditorWindows windows;
    test::FakeFrame frame;
    ScriptedPrompt prompt;
    HeadlessBuildEnvironment environment;
    std::vector<int> posted;
    std::vector<StandaloneResult> built;
    // Declared last and therefore destroyed first, before the fakes and the environment handed to
    // it.
    std::unique_ptr<SourceViewBuild> builder;
};

TEST_F(SourceViewBuildTest, ProjectBuildThenStart) {
    const struct {
        const char* name;
        bool succeeds, library, session, start;
        std::vector<std::string> calls;
        std::vector<int> posted;
        bool refusedLine;
    } cases[] = {
        {"clean build starts", true, false, false, true, {"BuildProject"}, {1}, false},
        {"build only", true, false, false, false, {"BuildProject"}, {}, false},
        {"errors keep the target", false, false, false, true, {"BuildProject"}, {}, true},
        {"a library starts its test program", false, true, false, true, {"BuildProject"}, {1}, false},
        {"a session ends first", true, false, true, true, {"StartTarget 0", "BuildProject"}, {1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigns into the same object instead of making another, because the builder from the
        // first round goes on using it. The assignment also clears the calls and lines of the
        // previous case.
        build = FakeBuildService();
        build.buildSucceeds = c.succeeds;
        build.sessionActive = c.session;
        frame.projectOpen = true;
        frame.libraryMode = c.library;
        posted.clear();
        Builder().BuildAndStart(c.start, "/p/a.c");
        EXPECT_EQ(build.calls, c.calls);
        // A start needs a successful build, except for a library, whose failed build still posts
        // 1. In the case "errors keep the target" nothing is posted and the refusal line is
        // written instead.
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(build.buildLines,
                  c.refusedLine ? std::vector<std::string>{CannotStartAfterErrorsText} : std::vector<std::string>{});
    }
}

TEST_F(SourceViewBuildTest, WithoutProjectTheRefusalsAreShown) {
    windows.Open(folder + "x.c", {"int main;"});
    Builder().BuildAndStart(true, folder + "x.c");
    // An include file is no program by itself, and with just x.c open beside it there is no
    // assembler source to build in its place.
    windows.Open(folder + "x.inc", {"X EQU 1"});
    Builder().BuildAndStart(true, folder + "x.inc");
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text, "C files should be declared in a project to be compiled");
    EXPECT_EQ(prompt.Messages()[1].text, "No assembler source document found, cannot build");
    // The refusals come before any work, so not even the build log is cleared.
    EXPECT_TRUE(build.calls.empty());
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(posted.empty());
}

TEST_F(SourceViewBuildTest, WithoutProjectTheOpenProgramIsAssembledAndItsListingOpened) {
    const std::string source = folder + "prog.src";
    windows.Open(folder + "defs.inc", {"X EQU 1"});
    windows.Open(source, {"\tORG 0x400   ", "start\tLI R1,5\t"});
    // F7 in the include file builds the program open beside it.
    Builder().BuildAndStart(true, folder + "defs.inc");
    ASSERT_EQ(built.size(), 1u);
    EXPECT_TRUE(built[0].succeeded);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"OpenAssemblerProject " + source});
    // The file the command was given is saved first, then the program found for it.
    EXPECT_EQ(windows.saved, (std::vector<std::string>{folder + "defs.inc", source}));
    EXPECT_EQ(posted, std::vector<int>{1});
    EXPECT_EQ(Builder().LinkedListing(), folder + "prog.lst");
    EXPECT_EQ(windows.opened.back(), folder + "prog.lst");
    EXPECT_TRUE(std::filesystem::exists(folder + "prog.bin"));
    EXPECT_TRUE(Builder().HasModules());
    // Assembling a single program clears the log but never asks the build service for a project
    // build.
    EXPECT_EQ(build.calls, std::vector<std::string>{"ClearBuildLog"});
    ASSERT_TRUE(Builder().ProgramLayout());
    EXPECT_EQ(Builder().ProgramLayout()->imagePath, folder + "prog.bin");

    // The next build closes the listing it opened before and shows the errors, without a start.
    windows.texts[source].push_back("\tNOSUCH R1");
    Builder().BuildAndStart(true, source);
    EXPECT_EQ(windows.closed.front(), folder + "prog.lst");
    // Still the one start from the first build; a second entry would mean that the failed build
    // had started the target.
    EXPECT_EQ(posted, std::vector<int>{1});
    ASSERT_FALSE(build.buildLines.empty());
    EXPECT_NE(build.buildLines.front().find("!E"), std::string::npos) << build.buildLines.front();
    // A listing is kept for a failed build too, so the errors can be read in it.
    EXPECT_EQ(Builder().LinkedListing(), folder + "prog.lst");
    // A failed build leaves the debugger no program.
    EXPECT_FALSE(Builder().ProgramLayout());
}

TEST_F(SourceViewBuildTest, FailedSaveStopsTheBuild) {
    windows.Open(folder + "prog.src", {"\tORG 0x400"});
    windows.savesFail = true;
    Builder().BuildAndStart(true, folder + "prog.src");
    // The failed save ends the build before assembly, so no result is reported and no listing
    // appears.
    EXPECT_TRUE(built.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "prog.lst"));
}

TEST(CompileCurrentFileItem, NamesTheFileItBuilds) {
    const struct {
        const char* path;
        bool project, library, inProject;
        const char* text;
        bool enabled;
    } cases[] = {
        {"/p/a.c", true, false, true, "&Compile /p/a.c\tShift+F7", true},
        {"/p/B.S", true, false, true, "&Compile /p/B.S\tShift+F7", true},
        {"/p/a.c", true, true, true, "&Compile Current File\tShift+F7", false},
        {"/p/b.s", true, true, true, "&Compile /p/b.s\tShift+F7", true},
        {"/p/a.c", true, false, false, "&Compile Current File\tShift+F7", false},
        {"/p/a.h", true, false, true, "&Compile Current File\tShift+F7", false},
        {"/p/a.c", false, false, true, "&Compile Current File\tShift+F7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A C file needs an open project that contains it and is not a library; an assembler file
        // is accepted in a library as well. The extension may be upper case, as "/p/B.S" shows. A
        // header is refused even when it belongs to the project.
        const CompileCurrentFileItem item = CompileCurrentFileItemFor(c.path, c.project, c.library, c.inProject);
        // The path appears in the text just when the item is enabled; otherwise the general
        // wording is used.
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.enabled, c.enabled);
    }
}

} // namespace
} // namespace qor

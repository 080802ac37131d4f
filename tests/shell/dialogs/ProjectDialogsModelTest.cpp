// The rules of the project dialogs, without windows: new configuration, new project, file
// type, active configuration and the use-context rows.
#include "shell/dialogs/ActiveConfigChoice.h"
#include "shell/dialogs/FileTypeForm.h"
#include "shell/dialogs/NewConfigForm.h"
#include "shell/dialogs/NewProjectForm.h"
#include "shell/dialogs/SelectUseRows.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

// Used to prove that a form really made a folder on disk. A path that does not exist gives false;
// other failures to read the status throw from the one-argument overload.
bool IsDirectory(const std::string& path) {
    return std::filesystem::is_directory(path);
}

// Each unwanted byte becomes one underscore and runs are not merged. In "Rel 2.0" the space and
// the dot are replaced separately, giving "Rel_2_0", while '-' and '_' stay. A single byte outside
// ASCII also gives one underscore, and an empty name gives an empty folder.
TEST(ProjectDialogsModel, NewConfigFolderFollowsTheName) {
    struct Case {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Rel 2.0", "Rel_2_0"}, {"Debug", "Debug"}, {"a-b_c", "a-b_c"}, {"x/y\\z", "x_y_z"}, {"\xE4", "_"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewConfigForm::FolderForName(c.name), c.folder) << c.name;
}

TEST(ProjectDialogsModel, NewConfigNameMustBeNewExactly) {
    std::string project = test::ScratchFolder();
    // The form is built from the names already defined and the project folder. The scratch path
    // ends in a slash, so the expectations below can append to it directly.
    NewConfigForm form({"Debug", "Release"}, project);
    ScriptedPrompt prompt;
    // The name is trimmed before it is compared, so "  Debug " collides with "Debug" and three
    // spaces count as blank. Blank and duplicate names share one message, hence four messages for
    // four attempts.
    for (const char* name : {"Debug", "  Debug ", "", "   "}) {
        EXPECT_FALSE(form.Confirm(name, "out", prompt)) << name;
    }
    ASSERT_EQ(prompt.Messages().size(), 4u);
    EXPECT_EQ(prompt.Messages()[0].text, "configuration name blank or already defined");
    // The comparison is case-sensitive: "debug" is accepted beside "Debug". The same form can be
    // confirmed again after a refusal, and the name it keeps is the trimmed one.
    EXPECT_TRUE(form.Confirm(" debug ", "dbg", prompt));
    EXPECT_EQ(form.Name(), "debug");
    EXPECT_EQ(form.Folder(), project + "dbg/");
    EXPECT_TRUE(IsDirectory(project + "dbg"));
}

TEST(ProjectDialogsModel, NewConfigFolderIsStoredWithBackslashesAndCreated) {
    std::string project = test::ScratchFolder();
    ScriptedPrompt prompt;
    // The three spellings must store the same text, with backslashes and one at the end, while the
    // path used on disk has forward slashes. From the second round on the folder exists already,
    // and Confirm still succeeds without a message.
    for (const char* typed : {"out/rel", "out/rel/", "out\\rel\\"}) {
        NewConfigForm form({"Debug"}, project);
        ASSERT_TRUE(form.Confirm("Rel", typed, prompt)) << typed;
        EXPECT_EQ(form.StoredFolder(), "out\\rel\\") << typed;
        EXPECT_EQ(form.Folder(), project + "out/rel/") << typed;
    }
    EXPECT_TRUE(IsDirectory(project + "out/rel"));
    EXPECT_TRUE(prompt.Messages().empty());

    // An empty destination is refused silently, unlike a bad name, which is reported.
    NewConfigForm empty({"Debug"}, project);
    EXPECT_FALSE(empty.Confirm("Rel", "", prompt)) << "an empty destination leaves OK inert";
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST(ProjectDialogsModel, NewConfigFolderThatCannotBeMade) {
    std::string project = test::ScratchFolder();
    // The temporary stream closes at the end of the statement, so "plain" is a regular file by the
    // time Confirm tries to make a folder below it.
    std::ofstream(project + "plain") << "x";
    NewConfigForm form({}, project);
    ScriptedPrompt prompt;
    EXPECT_FALSE(form.Confirm("Rel", "plain/sub", prompt));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    // The message text is the full path with its closing slash; the reason stands in the caption,
    // whose leading space is part of the expected string.
    EXPECT_EQ(prompt.Messages()[0].text, project + "plain/sub/");
    EXPECT_EQ(prompt.Messages()[0].caption, " folder creation failed");
}

TEST(ProjectDialogsModel, NewProjectLocationAndOk) {
    NewProjectForm form("/p");
    EXPECT_FALSE(form.OkEnabled()) << "an empty name keeps OK disabled";
    form.SetName("demo");
    EXPECT_TRUE(form.OkEnabled());
    EXPECT_EQ(form.Location(), "/p/demo");
    // A base with or without a closing slash gives exactly one separator: "/p" and "/q/" become
    // "/p/demo" and "/q/demo". A closing backslash counts as a separator too.
    form.SetBaseFolder("/q/");
    EXPECT_EQ(form.Location(), "/q/demo");
    NewProjectForm windowsBase("C:\\work\\", "demo");
    EXPECT_EQ(windowsBase.Location(), "C:\\work\\demo");
}

TEST(ProjectDialogsModel, NewProjectCreatesTheFolderAndRemembersTheBase) {
    std::string base = test::ScratchFolder();
    SettingsStore profile;
    ScriptedPrompt prompt;
    NewProjectForm form(base, "demo");
    ASSERT_TRUE(form.Confirm(prompt, profile));
    EXPECT_TRUE(IsDirectory(base + "demo"));
    EXPECT_EQ(form.ProjectFolder(), base + "demo");
    // What is remembered is the base folder as given, with its slash, not the new project's own
    // folder, so the next project starts beside this one.
    EXPECT_EQ(profile.GetString("Cproject", "NewProjectPath", ""), base);
    EXPECT_TRUE(prompt.Messages().empty());

    // The folder exists now: No keeps the dialog and the profile as they were, Yes goes on.
    SettingsStore untouched;
    NewProjectForm again(base, "demo");
    // The prompt is shared with the first form, which asked nothing, so the question below is its
    // first message.
    prompt.Answer(PromptNo);
    EXPECT_FALSE(again.Confirm(prompt, untouched));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, base + "demo: folder already exists\nOverwrite?");
    EXPECT_FALSE(untouched.HasValue("Cproject", "NewProjectPath"));
    // After a No the same form can be confirmed again, and the question is asked anew.
    prompt.Answer(PromptYes);
    EXPECT_TRUE(again.Confirm(prompt, untouched));

    // A regular file in the way is an error and not an overwrite question, so no answer is queued.
    // The earlier questions are still recorded, which is why the last message is the one read.
    std::ofstream(base + "file") << "x";
    NewProjectForm onFile(base, "file");
    EXPECT_FALSE(onFile.Confirm(prompt, profile));
    EXPECT_EQ(prompt.Messages().back().text, base + "file: ERROR, invalid folder name");
}

TEST(ProjectDialogsModel, NewProjectStartFolder) {
    std::string documents = test::ScratchFolder();
    SettingsStore profile;
    // The order of preference is the given folder, the stored one, the documents folder if it
    // exists, then the working directory. A stored path wins over the existing documents folder,
    // and "/stored" is returned although the test does not create it.
    EXPECT_EQ(NewProjectForm::StartFolder("/given", profile, documents, "/cwd"), "/given");
    EXPECT_EQ(NewProjectForm::StartFolder("", profile, documents, "/cwd"), documents);
    EXPECT_EQ(NewProjectForm::StartFolder("", profile, documents + "missing", "/cwd"), "/cwd");
    profile.SetString("Cproject", "NewProjectPath", "/stored");
    EXPECT_EQ(NewProjectForm::StartFolder("", profile, documents, "/cwd"), "/stored");
}

TEST(ProjectDialogsModel, FileTypeChoices) {
    // A new form starts on a kind that needs a name, so the name field is enabled and OK waits for
    // input.
    FileTypeForm form;
    EXPECT_TRUE(form.NameEnabled());
    EXPECT_FALSE(form.OkEnabled());
    form.SetChoice(FileTypeForm::Other);
    EXPECT_FALSE(form.NameEnabled());
    EXPECT_TRUE(form.OkEnabled()) << "Other file needs no name";
    form.SetChoice(FileTypeForm::KyvSource);
    EXPECT_TRUE(form.NameEnabled());
    EXPECT_FALSE(form.OkEnabled()) << "an assembler file still needs a name";
    form.SetName("dsp");
    EXPECT_TRUE(form.OkEnabled());
    EXPECT_EQ(form.ChoiceIndex(), 2);
}

TEST(ProjectDialogsModel, ActiveConfiguration) {
    std::vector<std::string> names{"Release2", "Release", "Debug"};
    // "Release2" stands first on purpose: a prefix match would give 0 where the exact one gives 1.
    // A name that differs in case is not found and gives -1.
    EXPECT_EQ(ActiveConfigInitialIndex(names, "Release"), 1) << "exact, not the first prefix";
    EXPECT_EQ(ActiveConfigInitialIndex(names, "release"), -1);
    std::vector<std::string> calls;
    // The three actions write to one list, so the last check proves their order as well as that
    // each ran once.
    ActiveConfigSwitch actions{[&] { calls.push_back("save"); }, [&](const std::string& n) { calls.push_back(n); },
                               [&] { calls.push_back("load"); }};
    // The two numbers are the current and the chosen index. Choosing the current entry again, or
    // nothing at all (-1), returns false before an action runs.
    EXPECT_FALSE(ConfirmActiveConfig(names, 1, 1, actions));
    EXPECT_FALSE(ConfirmActiveConfig(names, 1, -1, actions));
    EXPECT_TRUE(calls.empty()) << "an unchanged choice neither saves nor reloads";
    // Moving from 1 to 2 saves first, then switches to names[2], "Debug", then loads. Saving after
    // the switch would no longer happen under the old configuration.
    EXPECT_TRUE(ConfirmActiveConfig(names, 1, 2, actions));
    EXPECT_EQ(calls, (std::vector<std::string>{"save", "Debug", "load"}));
}

TEST(ProjectDialogsModel, SelectUseRowsSkipUsesWithoutReferrer) {
    // A relative referrer gets the project folder in front and an absolute one is kept.
    std::vector<SourceUse> uses{{"main", std::string("src/main.s")}, {"lost", std::nullopt}, {"abs", "/x/y.s"}};
    auto rows = SelectUseRows(uses, "/p/");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].module, "main");
    EXPECT_EQ(rows[0].referredFrom, "/p/src/main.s");
    EXPECT_EQ(rows[0].use, 0u);
    EXPECT_EQ(rows[1].referredFrom, "/x/y.s");
    // The row remembers the index in the original list, not its own: "abs" is row 1 but use 2,
    // because "lost" was dropped between them. Code that goes from a row back to its use depends
    // on this.
    EXPECT_EQ(rows[1].use, 2u);
}

} // namespace
} // namespace qor

// File > New with a project open: the kind chosen in "Select File Type", the file made empty
// under the project folder, its folders on request, the overwrite question and the project's
// file list.
#include "shell/dialogs/ProjectFileNew.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace qor {
namespace {

using test::FakeDocuments;
using test::FakeFrame;

// GoogleTest builds a new fixture for each test, so the folder, queued answers and recorded calls
// start fresh. A test queues dialog and prompt answers, calls Run, then looks at the disk and at
// what the fakes recorded.
struct ProjectFileNew : ::testing::Test {
    std::string folder = test::ScratchFolder();
    FakeFrame project;
    FakeDocuments documents;
    ScriptedPrompt prompt;
    // The dialog's answers in order; an empty entry is Cancel. The choices it started on are kept.
    std::deque<std::optional<FileTypeForm>> dialogAnswers;
    // Its size also tells how often the dialog was shown, which is how the tests see that the name
    // was asked again.
    std::vector<int> dialogStarts;

    ProjectFileNew() {
        project.projectOpen = true;
        project.projectFolder = folder;
    }

    // Builds the form as it would look when the user leaves the dialog with OK.
    static FileTypeForm Answer(int choice, std::string name) {
        FileTypeForm form(choice);
        form.SetName(std::move(name));
        return form;
    }

    // Runs the command with the dialog replaced by the queue. The result is the path of the new
    // file, or an empty string when no project file was made.
    std::string Run() {
        ProjectFileNewHooks hooks;
        hooks.chooseFileType = [this](int choice) -> std::optional<FileTypeForm> {
            dialogStarts.push_back(choice);
            // A drained queue acts as Cancel. This ends a command that keeps asking for a name,
            // and keeps front() from being called on an empty deque.
            if (dialogAnswers.empty())
                return std::nullopt;
            // The answer is copied out before pop_front destroys the element.
            std::optional<FileTypeForm> answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            return answer;
        };
        return RunProjectFileNew(project, documents, prompt, hooks);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ScriptedPrompt::Shown& shown : prompt.Messages())
            texts.push_back(shown.text);
        return texts;
    }
};

TEST_F(ProjectFileNew, TheKindGivesTheExtensionAndTheProjectFolderTheBase) {
    // The extension of the kind replaces one that was typed, and just in the last path component:
    // "src/a.b/x.txt" becomes "src/a.b/x.c" and the dot in "a.b" stays. "Other" gives an empty
    // path whatever the name.
    struct Case {
        int choice;
        const char* name;
        const char* path;
    } cases[] = {
        {FileTypeForm::CSource, "main", "main.c"},   {FileTypeForm::CHeader, "main.c", "main.h"},
        {FileTypeForm::KyvSource, "dsp", "dsp.s"},   {FileTypeForm::Include, "regs.h", "regs.inc"},
        {FileTypeForm::WyxSource, "fir", "fir.wyx"}, {FileTypeForm::CSource, "src/a.b/x.txt", "src/a.b/x.c"},
        {FileTypeForm::Other, "ignored", ""},
    };
    for (const Case& c : cases) {
        // An empty expected path must stay empty, so the base is put in front of the others alone.
        const std::string expected = *c.path ? "/p/" + std::string(c.path) : "";
        EXPECT_EQ(NewProjectFilePath(Answer(c.choice, c.name), "/p/"), expected) << c.name;
    }
    // An absolute name leaves the project folder out, but still gets the extension.
    EXPECT_EQ(NewProjectFilePath(Answer(FileTypeForm::CSource, "/abs/y"), "/p/"), "/abs/y.c");
}

TEST_F(ProjectFileNew, TheDialogStartsOnAnAssemblerSourceInALibraryProject) {
    // No answer is queued, so both runs are cancelled; what counts is the kind each dialog started
    // on.
    EXPECT_EQ(Run(), "");
    project.libraryMode = true;
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(dialogStarts, (std::vector<int>{FileTypeForm::CSource, FileTypeForm::KyvSource}));
    EXPECT_TRUE(documents.opened.empty());
    EXPECT_TRUE(project.calls.empty());
}

TEST_F(ProjectFileNew, ANewFileIsCreatedEmptyOpenedAddedAndTheProjectSaved) {
    dialogAnswers.push_back(Answer(FileTypeForm::CSource, "main"));
    EXPECT_EQ(Run(), folder + "main.c");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "main.c"));
    EXPECT_EQ(std::filesystem::file_size(folder + "main.c"), 0u);
    EXPECT_EQ(documents.opened, std::vector<std::string>{folder + "main.c"});
    // Adding comes before saving, so that the saved project already lists the new file.
    EXPECT_EQ(project.calls, (std::vector<std::string>{"AddFileToProject " + folder + "main.c", "SaveProject"}));
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(ProjectFileNew, AFileOfTheProjectIsNotAddedTwice) {
    // The file is in the project's list but not on disk, so it is created without an overwrite
    // question. Adding is skipped, and the project is saved all the same.
    project.projectFiles = {folder + "main.c"};
    dialogAnswers.push_back(Answer(FileTypeForm::CSource, "main"));
    EXPECT_EQ(Run(), folder + "main.c");
    EXPECT_EQ(project.calls, std::vector<std::string>{"SaveProject"});
}

TEST_F(ProjectFileNew, OtherFileOpensAnUntitledDocumentOutsideTheProject) {
    dialogAnswers.push_back(Answer(FileTypeForm::Other, ""));
    // The empty result is the same as for Cancel; the difference is the document opened with an
    // empty path.
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(documents.opened, std::vector<std::string>{""});
    EXPECT_TRUE(project.calls.empty());
}

TEST_F(ProjectFileNew, AMissingFolderIsMadeOnlyWhenTheUserAgrees) {
    // No asks for the name again, on the kind chosen last; Yes makes the folders.
    dialogAnswers.push_back(Answer(FileTypeForm::KyvSource, "lib/dsp/fir"));
    // One answer serves each round: the first meets the No, the second the Yes. A single Yes makes
    // both missing levels, "lib" and "lib/dsp".
    dialogAnswers.push_back(Answer(FileTypeForm::KyvSource, "lib/dsp/fir"));
    prompt.Answer(PromptNo);
    prompt.Answer(PromptYes);
    EXPECT_EQ(Run(), folder + "lib/dsp/fir.s");
    // The question names the folder with its closing slash, not the file, and comes once per
    // round.
    EXPECT_EQ(Texts(), std::vector<std::string>(2, folder + "lib/dsp/: Folder does not exist, create?"));
    EXPECT_EQ(dialogStarts, (std::vector<int>{FileTypeForm::CSource, FileTypeForm::KyvSource}));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "lib/dsp/fir.s"));
}

TEST_F(ProjectFileNew, AFolderThatCannotBeMadeIsReportedAndTheNameAskedAgain) {
    // A regular file named "taken" blocks the folder of that name, so agreeing to create it must
    // fail.
    test::WriteFileBytes(folder + "taken", "a file, not a folder");
    dialogAnswers.push_back(Answer(FileTypeForm::CSource, "taken/x"));
    prompt.Answer(PromptYes);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(Texts(), (std::vector<std::string>{folder + "taken/: Folder does not exist, create?",
                                                 folder + "taken/: Failed to create folder"}));
    // The second start is the dialog shown again after the failure; the queue is empty by then, so
    // that round is a Cancel and the run ends with "".
    EXPECT_EQ(dialogStarts.size(), 2u);
    EXPECT_TRUE(documents.opened.empty());
}

TEST_F(ProjectFileNew, AnExistingFileIsEmptiedOnlyAfterYes) {
    test::WriteFileBytes(folder + "main.c", "int main;\n");
    dialogAnswers.push_back(Answer(FileTypeForm::CSource, "main"));
    // After No the dialog comes back and finds no answer, so the run ends as cancelled with the
    // file's bytes untouched.
    prompt.Answer(PromptNo);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(test::ReadFileBytes(folder + "main.c"), "int main;\n");
    EXPECT_TRUE(documents.opened.empty());

    dialogAnswers.push_back(Answer(FileTypeForm::CSource, "main"));
    prompt.Answer(PromptYes);
    EXPECT_EQ(Run(), folder + "main.c");
    EXPECT_EQ(test::ReadFileBytes(folder + "main.c"), "");
    // The prompt keeps its messages across both runs, so the two equal texts are one question from
    // each.
    EXPECT_EQ(Texts(), std::vector<std::string>(2, folder + "main.c already exists\nOverwrite?"));
}

} // namespace
} // namespace qor

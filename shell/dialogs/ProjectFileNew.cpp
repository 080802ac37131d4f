/*
 * Carries out the command for a new project file, from the choice of kind and name to the saved
 * project. The path is derived from the confirmed form, then its folder is made if needed, the
 * empty file written, opened and entered in the project. Only a folder that was not made leads to
 * another round; every other refusal or failure ends the command with an empty path.
 */
#include "shell/dialogs/ProjectFileNew.h"

#include "common/Folders.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "platform/Prompt.h"

#include <array>

namespace qor {

namespace {

// Indexed by the form's choice, so the order here must match the order of its choices.
constexpr std::array<const char*, 5> KindExtensions = {".c", ".h", ".s", ".inc", ".wyx"};
constexpr const char* Caption = "Qorlan";

bool FolderExists(const std::string& folder) {
    FileStatus status;
    return GetStoredPathStatus(folder, status) && status.kind == FileStatus::Kind::Folder;
}

bool PathExists(const std::string& path) {
    FileStatus status;
    return GetStoredPathStatus(path, status);
}

} // namespace

int NewProjectFileChoice(const FrameProjectIf& project) {
    return project.LibraryMode() ? FileTypeForm::KyvSource : FileTypeForm::CSource;
}

std::string NewProjectFilePath(const FileTypeForm& form, const std::string& projectFolder) {
    const int choice = form.ChoiceIndex();
    // A choice without an extension gives no path, which the caller takes as "Other file". The
    // test for negative values must come before the cast to size_t, which would turn them into
    // huge indexes.
    if (choice < 0 || choice >= int(KindExtensions.size()))
        return {};
    // With choice 0 the name "src/main.txt" becomes "src/main.c" below the project folder.
    return PathMakeAbsolute(projectFolder, PathWithoutExtension(form.Name()) + KindExtensions[size_t(choice)]);
}

std::string RunProjectFileNew(FrameProjectIf& project, DocumentHostIf& documents, PromptIf& prompt,
                              const ProjectFileNewHooks& hooks) {
    int choice = NewProjectFileChoice(project);
    // Each round waits for the user's answer; a folder that was not made asks for the name again.
    for (;;) {
        const std::optional<FileTypeForm> form = hooks.chooseFileType(choice);
        if (!form)
            return {};
        // Kept for the next round, so the dialog starts again on the kind the user picked last.
        choice = form->ChoiceIndex();
        const std::string path = NewProjectFilePath(*form, project.ProjectFolder());
        if (path.empty()) {
            documents.OpenDocument("");
            return {};
        }
        const std::string folder = PathDirectory(path);
        if (!folder.empty() && !FolderExists(folder)) {
            if (prompt.MessageBox(folder + ": Folder does not exist, create?", Caption, PromptButtons::YesNo,
                                  PromptIcon::Question) != PromptYes)
                continue;
            if (!CreateFolderPath(folder)) {
                prompt.MessageBox(folder + ": Failed to create folder", Caption, PromptButtons::Ok, PromptIcon::Error);
                continue;
            }
        }
        // The question is asked only for an existing path; declining ends the command instead of
        // asking for another name.
        if (PathExists(path) && prompt.MessageBox(path + " already exists\nOverwrite?", Caption, PromptButtons::YesNo,
                                                  PromptIcon::Question) != PromptYes)
            return {};
        if (!ReplaceFileContents(DirectFileSystemPath(path), "")) {
            prompt.MessageBox("Unable to write File:\n" + path, Caption, PromptButtons::Ok, PromptIcon::Error);
            return {};
        }
        documents.OpenDocument(path);
        // An overwritten file may already belong to the project and must not be entered twice.
        if (!project.IsFileInProject(path))
            project.AddFileToProject(path);
        project.SaveProject();
        return path;
    }
}

} // namespace qor

// Reading and writing the project file and its backup copy.
#include "project/ProjectFileStore.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "project/ProjectFileConversion.h"

namespace qor {

// Keeps the project file and its backup copy in step on disk. A read fills a ProjectFileText and
// hands it to PrepareProjectFileLines, so callers get lines in the current format or a failure
// already shown to the user. A write joins the lines once and replaces the project file first and
// the backup second, both with the same content. The two stamp functions share the time and size
// kept in ProjectState, so a stamp must be noted before an outside change can be detected.
std::string BackupFilePath(const std::string& projectFile) {
    return PathWithoutExtension(projectFile) + ".bkp";
}

bool ReadBackupCopy(const std::string& projectFile, ProjectFileText& text) {
    // Read clears its own lines before it opens the file, so reading into a local keeps the
    // caller's text intact when the backup cannot be read.
    ProjectFileText backup;
    if (!backup.Read(BackupFilePath(projectFile)))
        return false;
    text = std::move(backup);
    return true;
}

bool ReadProjectFile(const std::string& projectFile, PromptIf& prompt, ProjectFileText& text, std::string* error) {
    const auto fail = [&prompt, error](const char* message) {
        prompt.MessageBox(message, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
        if (error)
            *error = message;
        return false;
    };
    if (!text.Read(projectFile))
        return fail("Cannot open project file");
    if (!PrepareProjectFileLines(projectFile, prompt, text))
        return fail("Cannot process project file");
    return true;
}

void RememberProjectFileStamp(ProjectState& state) {
    FileStatus status;
    state.ProjectFileKnown = GetFileStatus(PathToFileSystem(state.ProjectFile), status);
    state.ProjectFileTimeNs = state.ProjectFileKnown ? status.modifiedTimeNs : 0;
    state.ProjectFileSize = state.ProjectFileKnown ? status.size : 0;
}

bool ProjectFileChangedOutside(const ProjectState& state) {
    FileStatus status;
    // Without a noted stamp, or when the file's status cannot be had now, there is nothing to
    // compare, and the answer is "not changed".
    if (!state.ProjectFileKnown || !GetFileStatus(PathToFileSystem(state.ProjectFile), status))
        return false;
    return status.modifiedTimeNs != state.ProjectFileTimeNs || status.size != state.ProjectFileSize;
}

bool WriteProjectFile(const std::string& projectFile, const std::vector<std::string>& lines, PromptIf& prompt) {
    const std::string content = JoinProjectFileLines(lines);
    if (!ReplaceFileContents(PathToFileSystem(projectFile), content)) {
        prompt.MessageBox("Cannot write project file", "Qorlan", PromptButtons::Ok, PromptIcon::None);
        return false;
    }
    const std::string backup = BackupFilePath(projectFile);
    // The project file is already written here, so a failed backup is only noted in the status bar
    // and the save still counts as successful.
    if (!ReplaceFileContents(PathToFileSystem(backup), content))
        prompt.SetStatusText("Cannot write the backup copy " + PathToFileSystem(backup));
    return true;
}

} // namespace qor

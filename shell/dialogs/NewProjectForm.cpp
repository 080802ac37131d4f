/*
 * Works out where a new project goes and makes that folder on OK. StartFolder supplies a base
 * folder, Location joins it with the name, and Confirm puts that path through the optional check,
 * then either asks about reuse or creates it. The project folder and the remembered base are set
 * only after all of this has succeeded, so a refused attempt leaves both as they were.
 */
#include "shell/dialogs/NewProjectForm.h"

#include "common/Folders.h"
#include "common/Paths.h"
#include "project/RecentProjects.h"

namespace qor {

namespace {

bool EndsWithSeparator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

} // namespace

std::string NewProjectForm::StartFolder(const std::string& givenLocation, const SettingsStore& profile,
                                        const std::string& documentsFolder, const std::string& currentFolder) {
    if (!givenLocation.empty())
        return givenLocation;
    std::string fallback = IsFolder(documentsFolder) ? documentsFolder : currentFolder;
    // The fallback is only the default of the lookup, so a remembered folder wins over it.
    return profile.GetString(RecentProjectSection, NewProjectPathValue, fallback);
}

std::string NewProjectForm::Location() const {
    // The bases "/p" and "/p/" both give "/p/x" for the name "x".
    return EndsWithSeparator(base_) ? base_ + name_ : base_ + "/" + name_;
}

bool NewProjectForm::Confirm(PromptIf& prompt, SettingsStore& profile) {
    if (!OkEnabled())
        return false;
    std::string folder = Location();
    // The check is optional, and calling an empty std::function would throw. It runs before
    // anything is created, so a refusal leaves no folder behind.
    if (check_) {
        if (const std::string refused = check_(folder); !refused.empty()) {
            prompt.MessageBox(refused, "New Project", PromptButtons::Ok, PromptIcon::Error);
            return false;
        }
    }
    FileStatus status;
    if (GetFileStatus(PathToFileSystem(folder), status)) {
        // Only an existing folder can be reused; a file of that name is no project folder.
        if (status.kind != FileStatus::Kind::Folder) {
            prompt.MessageBox(folder + ": ERROR, invalid folder name", "New Project", PromptButtons::Ok,
                              PromptIcon::Error);
            return false;
        }
        if (prompt.MessageBox(folder + ": " + reuseQuestion_, "New Project", PromptButtons::YesNo,
                              PromptIcon::Question) != PromptYes)
            return false;
    } else if (!CreateFolderPath(EndsWithSeparator(folder) ? folder : folder + "/")) {
        prompt.MessageBox(folder + ": ERROR, invalid folder name", "New Project", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    projectFolder_ = folder;
    // The base is remembered, not the project's own folder, so the next project starts beside this
    // one.
    profile.SetString(RecentProjectSection, NewProjectPathValue, base_);
    return true;
}

} // namespace qor

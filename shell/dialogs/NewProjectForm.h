// The rules of "New Project": the location is the base folder followed by the project's name;
// OK needs a name, creates the folder (asking before reusing an existing one) and remembers the
// base folder as "NewProjectPath" of the profile section "Cproject". Nothing here changes the
// process's current folder.
#pragma once
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"

#include <functional>
#include <string>

namespace qor {

inline constexpr const char* NewProjectPathValue = "NewProjectPath";

class NewProjectForm {
public:
    // The base folder a new project starts in: the given location, else "NewProjectPath", else
    // the documents folder, or the current folder when there is no documents folder.
    static std::string StartFolder(const std::string& givenLocation, const SettingsStore& profile,
                                   const std::string& documentsFolder, const std::string& currentFolder);

    explicit NewProjectForm(std::string baseFolder, std::string initialName = {})
        : base_(std::move(baseFolder)), name_(std::move(initialName)) {}

    void SetName(std::string name) { name_ = std::move(name); }
    // A folder chosen with "...".
    void SetBaseFolder(std::string folder) { base_ = std::move(folder); }

    // A check of the project folder before it is made or reused: the text to show for a folder
    // that cannot be used (OK then keeps the dialog open), empty for one that can.
    void SetFolderCheck(std::function<std::string(const std::string& folder)> check) { check_ = std::move(check); }
    // The question before an existing folder is reused, shown after "<folder>: ".
    void SetReuseQuestion(std::string question) { reuseQuestion_ = std::move(question); }

    bool OkEnabled() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }
    const std::string& BaseFolder() const { return base_; }
    // What the location field shows: the base folder, a separator when it has none at its end,
    // and the name.
    std::string Location() const;

    // OK: true when the dialog closes with the project folder made (or reused by the user's
    // choice) and the base folder remembered in the profile.
    bool Confirm(PromptIf& prompt, SettingsStore& profile);
    // After OK: the project's folder.
    const std::string& ProjectFolder() const { return projectFolder_; }

private:
    std::string base_, name_, projectFolder_;
    std::function<std::string(const std::string&)> check_;
    std::string reuseQuestion_ = "folder already exists\nOverwrite?";
};

} // namespace qor

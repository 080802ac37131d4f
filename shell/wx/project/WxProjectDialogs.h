// The dialogs of the project commands as the IDE shows them: New Project (175), the file dialog
// of Open, Add Files with its "noask" check box, Import Binary File (243) and Select Active
// Configuration (199), Project Settings (201) with its folder chooser and New Configuration (198).
#pragma once
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "shell/frame/ProjectCommands.h"

#include <cstdint>

class wxWindow;

namespace qor {

class WxProjectDialogs : public ProjectDialogsIf {
public:
    // `noAsk` is the profile value that the Add Files dialog's check box sets.
    WxProjectDialogs(wxWindow* parent, PromptIf& prompt, SettingsStore& profile, int32_t& noAsk)
        : parent_(parent), prompt_(prompt), profile_(profile), noAsk_(noAsk) {}

    std::optional<NewProjectAnswer> NewProject(const NewProjectRequest& request) override;
    std::optional<std::string> OpenProjectFile(const std::string& folder) override;
    std::vector<std::string> AddFiles(const std::string& folder, const std::string& filter) override;
    std::optional<std::string> ImportBinary(const std::string& projectFolder) override;
    void SelectActiveConfiguration(const std::vector<std::string>& names, const std::string& current,
                                   const ActiveConfigSwitch& actions) override;
    std::optional<std::string> ChooseFolder(const std::string& start) override;
    std::optional<NewConfigAnswer> NewConfiguration(const std::vector<std::string>& names,
                                                    const std::string& projectDir) override;
    std::vector<std::string> ChooseLibraryFiles(const std::string& folder) override;
    std::optional<std::string> ChooseImageFile(const std::string& start) override;
    void ShowEfuFile(const EfuFileProposal& proposal) override;
    void RunProjectSettings(ProjectSettings& settings) override;

private:
    wxWindow* parent_;
    PromptIf& prompt_;
    SettingsStore& profile_;
    int32_t& noAsk_;
};

} // namespace qor

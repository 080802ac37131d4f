// The project commands' dialogs answered from a script: each answer is given before the command
// runs, and every request is kept for the test to check. A New Project answer goes through the
// dialog's own rules (NewProjectForm), so the folder is made or refused as the real dialog does.
#pragma once
#include "platform/SettingsStore.h"
#include "shell/dialogs/NewProjectForm.h"
#include "shell/frame/ProjectCommands.h"

#include <deque>
#include <functional>

namespace qor::test {

class ScriptedProjectDialogs : public ProjectDialogsIf {
public:
    ScriptedProjectDialogs(PromptIf& prompt, SettingsStore& profile) : prompt_(prompt), profile_(profile) {}

    // New Project: the name and base folder typed; none is Cancel.
    std::deque<std::optional<std::pair<std::string, std::string>>> newProject;
    std::deque<std::optional<std::string>> openProject;
    std::deque<std::vector<std::string>> addFiles;
    std::deque<std::optional<std::string>> importBinary;
    // The configuration chosen in Select Active Configuration; none is Cancel.
    std::deque<std::optional<std::string>> activeConfiguration;
    // The folder chosen in a folder chooser and the New Configuration answer; none is Cancel.
    std::deque<std::optional<std::string>> chooseFolder;
    std::deque<std::optional<NewConfigAnswer>> newConfiguration;
    // What the user does in Project Settings; without it the dialog is cancelled at once.
    std::function<void(ProjectSettings&)> settings;
    int settingsRuns = 0;

    std::vector<NewProjectRequest> newRequests;
    std::vector<std::string> addFilesFilters;
    std::vector<std::string> importFolders;

    std::optional<NewProjectAnswer> NewProject(const NewProjectRequest& request) override {
        newRequests.push_back(request);
        std::optional<std::pair<std::string, std::string>> typed = Next(newProject);
        if (!typed)
            return std::nullopt;
        NewProjectForm form(typed->second, typed->first);
        if (request.refuseFolder)
            form.SetFolderCheck(request.refuseFolder);
        if (!request.reuseQuestion.empty())
            form.SetReuseQuestion(request.reuseQuestion);
        // The real dialog stays open after a refusal; the script then cancels.
        if (!form.Confirm(prompt_, profile_))
            return std::nullopt;
        return NewProjectAnswer{form.Name(), form.ProjectFolder()};
    }
    std::optional<std::string> OpenProjectFile(const std::string&) override { return Next(openProject); }
    std::vector<std::string> AddFiles(const std::string&, const std::string& filter) override {
        addFilesFilters.push_back(filter);
        return Next(addFiles);
    }
    std::optional<std::string> ImportBinary(const std::string& folder) override {
        importFolders.push_back(folder);
        return Next(importBinary);
    }
    void SelectActiveConfiguration(const std::vector<std::string>& names, const std::string& current,
                                   const ActiveConfigSwitch& actions) override {
        std::optional<std::string> chosen = Next(activeConfiguration);
        int selected = -1;
        for (size_t i = 0; chosen && i < names.size(); ++i)
            if (names[i] == *chosen)
                selected = static_cast<int>(i);
        if (chosen)
            ConfirmActiveConfig(names, ActiveConfigInitialIndex(names, current), selected, actions);
    }

    std::optional<std::string> ChooseFolder(const std::string&) override { return Next(chooseFolder); }
    std::optional<NewConfigAnswer> NewConfiguration(const std::vector<std::string>&, const std::string&) override {
        return Next(newConfiguration);
    }
    std::vector<std::string> ChooseLibraryFiles(const std::string&) override { return {}; }
    std::optional<std::string> ChooseImageFile(const std::string&) override { return std::nullopt; }
    void ShowEfuFile(const EfuFileProposal&) override {}
    void RunProjectSettings(ProjectSettings& dialog) override {
        ++settingsRuns;
        if (settings)
            settings(dialog);
    }

private:
    template <typename T>
    static T Next(std::deque<T>& script) {
        if (script.empty())
            return T{};
        T answer = std::move(script.front());
        script.pop_front();
        return answer;
    }
    PromptIf& prompt_;
    SettingsStore& profile_;
};

} // namespace qor::test

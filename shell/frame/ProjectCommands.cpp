// The project commands over the frame's project and the dialogs' interface.
#include "shell/frame/ProjectCommands.h"

#include "common/ChipClasses.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "project/ExportConfiguration.h"
#include "project/ProjectLoader.h"

namespace qor {

namespace {

std::string WithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder;
    return folder + "/";
}

// The folder that holds the given one ("/p/demo/" gives "/p/").
std::string ParentFolder(const std::string& folder) {
    std::string path = PathToFileSystem(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string parent = PathDirectory(path);
    return parent.empty() ? folder : parent;
}

// The new project keeps the target of the project open before it. An IDE that never had one
// has no chip at all; the project then starts on the target a fresh profile describes (the
// default chip with its family's defaults) instead of being written without a target, which its
// own load would report as an import conflict and an unknown board. Project Settings chooses
// another.
void GiveNewProjectAChip(ProjectConfiguration& config) {
    if (config.Profile.cpu && config.Profile.cpu != &CpuClass::Generic() && !config.TargetProfileText.empty())
        return;
    config.Profile = TargetProfile();
    config.TargetProfileText = FormatTargetProfile(config.Profile);
}

// What applied settings make stale, over the frame's project and the build's object deletion.
class FrameSettingsResults : public SettingsBuildResultsIf {
public:
    explicit FrameSettingsResults(const ProjectCommandsParts& parts) : p_(parts) {}
    void ClearBuildCurrent() override { p_.frame.ClearBuildCurrent(); }
    void DeleteCObjects() override {
        if (p_.deleteCObjects)
            p_.deleteCObjects();
    }
    void DeleteAsmObjects() override {
        if (p_.deleteAsmObjects)
            p_.deleteAsmObjects();
    }
    void DeleteHexFile() override { p_.frame.DeleteHexFile(); }

private:
    const ProjectCommandsParts& p_;
};

} // namespace

bool ProjectCommands::ProjectEditable() const {
    return p_.frame.ProjectOpen() && !p_.build.DebugSessionActive();
}

void ProjectCommands::AddTo(CommandTable& t) {
    t.On(cmd::NewProject, [this](CommandId) { OnNewProject(); });
    t.Update(cmd::NewProject, [](CommandUi& ui) { ui.Enable(true); });
    t.On(cmd::OpenProject, [this](CommandId) { OnOpenProject(); });
    t.Update(cmd::OpenProject, [](CommandUi& ui) { ui.Enable(true); });
    t.On(cmd::CloseProject, [this](CommandId) { OnCloseProject(); });
    t.Update(cmd::CloseProject, [this](CommandUi& ui) { ui.Enable(p_.frame.ProjectOpen()); });
    // The project is saved by the commands that change it; Save has nothing left to do.
    t.On(cmd::SaveProject, [](CommandId) {});
    t.Update(cmd::SaveProject, [](CommandUi& ui) { ui.Enable(true); });
    t.On(cmd::AddFiles, [this](CommandId) { OnAddFiles(); });
    t.On(cmd::ImportBinary, [this](CommandId) { OnImportBinary(); });
    t.On(cmd::ProjectSettings, [this](CommandId) { OnProjectSettings(); });
    t.On(cmd::SetActiveConfiguration, [this](CommandId) { OnSetActiveConfiguration(); });
    for (CommandId id : {cmd::AddFiles, cmd::ImportBinary, cmd::ProjectSettings, cmd::SetActiveConfiguration})
        t.Update(id, [this](CommandUi& ui) { ui.Enable(ProjectEditable()); });
    t.On(cmd::ExportConfiguration, [this](CommandId) { OnExportConfiguration(); });
    t.Update(cmd::ExportConfiguration, [this](CommandUi& ui) { ui.Enable(p_.frame.ProjectOpen()); });
}

void ProjectCommands::OnNewProject() {
    const std::optional<NewProjectAnswer> answer = p_.dialogs.NewProject({});
    if (!answer)
        return;
    p_.frame.LeaveProject();

    ProjectModel& model = p_.model;
    ProjectState& state = model.State();
    const std::string& name = answer->name;
    model.SetProjectName(name);
    const std::string folder = WithSeparator(answer->folder);
    model.SetProjectFile(folder + name + ".dcp");
    // Creation failures show when the save cannot write the project file.
    CreateFolderPath(folder + "build/");

    model.Tree().Clear();
    state.ProjectFiles.Clear();
    state.ProjectLines.clear();
    state.WindowList.clear();
    // A fresh start: also allows the save that an earlier failed load had blocked.
    model.ResetConfiguration();
    ProjectConfiguration& config = model.Configuration();
    config.UserDefinitions.clear();
    config.LibrariesAsRead.clear();
    config.Libraries.clear();
    model.SetCurrentConfigName(DefaultConfigurationName);
    state.ConfigurationNames = {DefaultConfigurationName};
    GiveNewProjectAChip(config);
    const CpuClass& chip = config.Profile.Cpu();
    model.NewConfiguration(chip.familyCode, chip.chipId);

    state.ProjectOpen = true;
    p_.services.pane.FillProjectTree();
    p_.frame.ShowBuildPane();
    if (p_.showOutputPane)
        p_.showOutputPane(false);
    p_.services.pane.ShowProjectName(name);
    p_.services.pane.ShowCurrentConfig(state.CurrentConfigName);

    p_.frame.SaveProject();
    model.UpdateRecentProjects(p_.profile);
    p_.frame.LoadProject(state.ProjectFile);
}

void ProjectCommands::OnOpenProject() {
    const std::optional<std::string> path = p_.dialogs.OpenProjectFile(p_.model.State().ProjectDir);
    if (path)
        OpenProject(*path);
}

void ProjectCommands::OnAddFiles() {
    FrameProject& frame = p_.frame;
    frame.ClearBuildCurrent();
    const std::vector<std::string> chosen =
        p_.dialogs.AddFiles(p_.model.State().ProjectDir, frame.LibraryMode() ? AddFilesLibraryFilter : AddFilesFilter);
    if (chosen.empty())
        return;
    bool boardFile = false;
    for (const std::string& path : chosen) {
        if (frame.IsFileInProject(path))
            continue;
        boardFile = boardFile || StrEqualNoCase(PathExtension(path), "bdl");
        frame.AddFileToProject(path);
        if (p_.openFile)
            p_.openFile(path);
        frame.DeleteHexFile();
        frame.ClearBuildCurrent();
    }
    if (boardFile)
        p_.services.boards.Rebuild();
    frame.SaveProject();
}

void ProjectCommands::OnImportBinary() {
    FrameProject& frame = p_.frame;
    const std::string folder = p_.model.State().ProjectDir;
    const std::optional<std::string> destination = p_.dialogs.ImportBinary(folder);
    // A cancelled import wrote nothing, so the project has nothing to save.
    if (!destination)
        return;
    const std::string path = folder + *destination;
    if (!frame.IsFileInProject(path)) {
        frame.AddFileToProject(path);
        frame.DeleteHexFile();
        frame.ClearBuildCurrent();
    }
    frame.SaveProject();
}

void ProjectCommands::OnProjectSettings() {
    FrameSettingsResults results(p_);
    ProjectSettings settings({p_.model, p_.services, p_.dialogs, results, p_.optimiser});
    if (!settings.InitDialog()) {
        p_.services.prompt.MessageBox("Project Settings: " + settings.Error(), "Qorlan", PromptButtons::Ok,
                                      PromptIcon::Error);
        return;
    }
    p_.dialogs.RunProjectSettings(settings);
    if (settings.LibrariesChanged())
        p_.model.ReloadLibraryIndex();
}

void ProjectCommands::OnSetActiveConfiguration() {
    ActiveConfigSwitch actions;
    actions.saveProject = [this] { p_.frame.SaveProject(); };
    actions.setCurrentConfig = [this](const std::string& name) { p_.model.SetCurrentConfigName(name); };
    actions.reloadProject = [this] {
        ProjectLoader loader(p_.model, p_.services);
        if (loader.LoadProject(true, true, false) != LoadResult::Loaded)
            p_.frame.CloseProject();
    };
    p_.dialogs.SelectActiveConfiguration(p_.model.State().ConfigurationNames, p_.model.State().CurrentConfigName,
                                         actions);
}

void ProjectCommands::OnExportConfiguration() {
    ProjectModel& model = p_.model;
    const std::string& config = model.State().CurrentConfigName;
    NewProjectRequest request;
    request.caption = "Export Configuration " + config + " to Project";
    request.initialName = ExportProjectName(model.State().ProjectName, config);
    // Beside the project: a folder inside it could not be emptied safely.
    request.location = ParentFolder(model.State().ProjectDir);
    request.refuseFolder = [&model](const std::string& folder) { return ExportFolderProblem(model, folder); };
    request.reuseQuestion = "folder already exists\nEverything in it will be deleted. Overwrite?";
    const std::optional<NewProjectAnswer> answer = p_.dialogs.NewProject(request);
    if (!answer)
        return;
    ExportConfiguration(model, p_.services, answer->name, answer->folder);
}

} // namespace qor

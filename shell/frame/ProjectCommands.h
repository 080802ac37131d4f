// The Project menu (and the Build menu's "Set Active Configuration..."): new, open, close, add
// files, import a binary file, settings, the active configuration and Export Configuration, with
// their enabled states. The dialogs are an interface (ProjectDialogsIf): the frame shows the wx
// dialogs, tests answer from a script. The project itself is the frame's FrameProject over the
// project model and its load and save services.
#pragma once
#include "platform/CommandRouter.h"
#include "platform/SettingsStore.h"
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"
#include "shell/dialogs/ActiveConfigChoice.h"
#include "shell/frame/FrameProject.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/OptimiserServiceIf.h"
#include "shell/settings/ProjectSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// Command ids of the project commands.
namespace cmd {
inline constexpr CommandId NewProject = 32818, OpenProject = 32819, CloseProject = 32820, SaveProject = 32821,
                           AddFiles = 32823, ProjectSettings = 32824, SetActiveConfiguration = 32886,
                           ExportConfiguration = 32890, ImportBinary = 32893;
} // namespace cmd

// What the New Project dialog (175) is shown with. Export Configuration shows it with its own
// caption and name, refuses folders that overlap the project and asks its own question before
// an existing folder is emptied.
struct NewProjectRequest {
    std::string caption;     // empty: the dialog's own
    std::string initialName; // the name proposed
    std::string location;    // the base folder; empty: the one used last
    // The text shown for a folder that cannot be used (the dialog stays open); empty: usable.
    std::function<std::string(const std::string& folder)> refuseFolder;
    // Asked before an existing folder is used, after "<folder>: "; empty: the dialog's own.
    std::string reuseQuestion;
};

struct NewProjectAnswer {
    std::string name;
    std::string folder; // exists after OK; may lack a final separator
};

// The choosers of the settings dialog come from here too: they open over that dialog.
class ProjectDialogsIf : public SettingsChoosersIf {
public:
    virtual ~ProjectDialogsIf() = default;
    // None after Cancel.
    virtual std::optional<NewProjectAnswer> NewProject(const NewProjectRequest& request) = 0;
    // The project file chosen to open (filter "Project files (*.dcp)|*.dcp||"), starting in the
    // folder when it is not empty; none after Cancel.
    virtual std::optional<std::string> OpenProjectFile(const std::string& folder) = 0;
    // Several files at once with the filter (in "text|patterns|...||" form); empty after Cancel.
    virtual std::vector<std::string> AddFiles(const std::string& folder, const std::string& filter) = 0;
    // Import Binary File (243) for the project folder: the destination file name once Import
    // wrote it; none after Cancel.
    virtual std::optional<std::string> ImportBinary(const std::string& projectFolder) = 0;
    // Select Active Configuration (199); OK runs the actions when another configuration is chosen.
    virtual void SelectActiveConfiguration(const std::vector<std::string>& names, const std::string& current,
                                           const ActiveConfigSwitch& actions) = 0;
    // Project Settings (201) over its model, initialised; returns when the dialog has closed.
    virtual void RunProjectSettings(ProjectSettings& settings) = 0;
};

// The filters of Add Files.
inline constexpr const char* AddFilesFilter =
    "C File (*.c ; *.h)|*.c;*.h|Assembler File (*.s; *.inc; *.wyx)|*.s;*.inc;*.wyx|"
    "Object/Library File - Linker only - (*.o; *.a)|*.o;*.a|Board Definition File - (*.bdl)|*.bdl||";
inline constexpr const char* AddFilesLibraryFilter =
    "Assembler File (*.s; *.inc; *.wyx)|*.s;*.inc;*.wyx|C File (*.c ; *.h)|*.c;*.h||";

struct ProjectCommandsParts {
    ProjectModel& model;
    FrameProject& frame;
    ProjectServices& services; // the ones the frame's project was given
    BuildServiceIf& build;
    ProjectDialogsIf& dialogs;
    SettingsStore& profile; // the recent-project list
    // The application's open-document operation (a source opens in a tab).
    std::function<void(const std::string& path)> openFile;
    // Shows or hides the output pane of the stand-alone program.
    std::function<void(bool shown)> showOutputPane;
    // Delete the objects of every C (or assembler) source once applied settings made them stale.
    std::function<void()> deleteCObjects;
    std::function<void()> deleteAsmObjects;
    // The optimiser's switches dialog, for the settings dialog's "Optim Debug".
    OptimiserServiceIf* optimiser = nullptr;
};

class ProjectCommands {
public:
    explicit ProjectCommands(ProjectCommandsParts parts) : p_(std::move(parts)) {}

    // Adds the handlers and update rules of the commands to the frame's table.
    void AddTo(CommandTable& table);

    void OnNewProject();
    void OnOpenProject();
    // Opens the project file by its path (files opened by name).
    void OpenProject(const std::string& path) { p_.frame.OpenProject(path); }
    void OnCloseProject() { p_.frame.CloseProject(); }
    void OnAddFiles();
    void OnImportBinary();
    void OnProjectSettings();
    void OnSetActiveConfiguration();
    void OnExportConfiguration();

    // A project is open and no debug session runs.
    bool ProjectEditable() const;

private:
    ProjectCommandsParts p_;
};

} // namespace qor

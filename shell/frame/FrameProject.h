// The frame's project: opening, loading, saving and closing the project of the model through
// the project loader and saver, with the services the frame gives them; and the stand-alone
// assembler project, which the frame lends once its panes exist. Leaving a project (before another is opened or made)
// closes it, closes the stand-alone program, stops a debug session and marks the build stale.
#pragma once
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"

#include <functional>

namespace qor {

class AssemblerProject;

class FrameProject : public FrameProjectIf {
public:
    explicit FrameProject(ProjectModel& model) : model_(model) {}
    // The frame's services exist once its windows do; project operations wait for them.
    void AttachServices(ProjectServices& services) { services_ = &services; }
    // The debug session that leaving or closing a project stops.
    void AttachBuild(BuildServiceIf& build) { build_ = &build; }
    // Until one is attached no assembler project opens.
    void AttachAssemblerProject(AssemblerProject* program) { program_ = program; }

    bool ProjectOpen() const override { return model_.State().ProjectOpen; }
    bool LibraryMode() const override { return model_.Configuration().LibraryMode != 0; }
    std::string ProjectFolder() const override { return model_.State().ProjectDir; }
    std::string LinkedListingPath() const override;
    bool IsFileInProject(const std::string& path) const override;

    // Leaves the open project, then loads the one named.
    void OpenProject(const std::string& path) override;
    // Saves the open project, closes its documents and its linked listing, empties the watch
    // list and hides the project pane. A project that did not load is closed again without
    // saving over its file.
    void CloseProject() override;
    void LeaveProject();
    int LoadProject(const std::string& projectFile) override;
    void AddFileToProject(const std::string& path) override;
    void DeleteHexFile() override;
    bool SaveProject() override;
    void ShowBuildPane() override {
        if (showBuildPane)
            showBuildPane(true);
    }
    void ClearBuildCurrent() override {
        if (clearBuildCurrent)
            clearBuildCurrent();
    }

    // Empty while no assembler project is open (a loaded project file closes it).
    std::string AssemblerProjectName() const override;
    std::string AssemblerProjectFolder() const override;
    void OpenAssemblerProject(const std::string& path) override;
    void CloseAssemblerProject() override;
    void OnAssemblerSourceClosed(const std::string& path) override;
    bool SymbolDirectoryHasModules() const override { return symbolDirectoryHasModules && symbolDirectoryHasModules(); }

    // Shows or hides the project pane.
    std::function<void(bool shown)> showBuildPane;
    // Marks the last build as no longer current.
    std::function<void()> clearBuildCurrent;
    // Whether the stand-alone program's symbol directory holds modules.
    std::function<bool()> symbolDirectoryHasModules;
    // The item selected in the project tree window: new files go into its folder.
    std::function<const CProjectTree::Item*()> selectedTreeItem;

private:
    // Closes the document open on that file, if one is.
    void CloseDocumentOf(const std::string& path);

    ProjectModel& model_;
    ProjectServices* services_ = nullptr;
    BuildServiceIf* build_ = nullptr;
    AssemblerProject* program_ = nullptr;
};

} // namespace qor

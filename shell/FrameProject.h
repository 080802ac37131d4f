// The frame's project: opening, loading, saving and closing the project of the model through
// the project loader and saver, with the services the frame gives them; and the stand-alone
// assembler project's name and folder.
#pragma once
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"
#include "shell/MainFrameServices.h"

#include <functional>

namespace qor {

class FrameProject : public FrameProjectIf {
public:
    explicit FrameProject(ProjectModel& model) : model_(model) {}
    // The frame's services exist once its windows do; project operations wait for them.
    void AttachServices(ProjectServices& services) { services_ = &services; }

    bool ProjectOpen() const override { return model_.State().ProjectOpen; }
    bool LibraryMode() const override { return model_.Configuration().LibraryMode != 0; }
    std::string ProjectFolder() const override { return model_.State().ProjectDir; }
    std::string LinkedListingPath() const override;
    bool IsFileInProject(const std::string& path) const override;

    // Closes the open project, then loads the one named.
    void OpenProject(const std::string& path) override;
    // A project that did not load is closed again without saving over its file.
    void CloseProject() override;
    int LoadProject(const std::string& projectFile) override;
    void AddFileToProject(const std::string& path) override;
    void DeleteHexFile() override;
    bool SaveProject() override;
    void ShowBuildPane() override {
        if (showBuildPane)
            showBuildPane(true);
    }
    void ClearBuildCurrent() override {}

    std::string AssemblerProjectName() const override { return programName_; }
    std::string AssemblerProjectFolder() const override { return programFolder_; }
    void OpenAssemblerProject(const std::string& path) override;
    void CloseAssemblerProject() override;
    bool SymbolDirectoryHasModules() const override { return false; }

    // Shows or hides the project pane.
    std::function<void(bool shown)> showBuildPane;

private:
    ProjectModel& model_;
    ProjectServices* services_ = nullptr;
    std::string programName_, programFolder_;
};

} // namespace qor

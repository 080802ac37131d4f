// The frame's project services until the project model and the build are part of the program:
// no project is ever open, so the project branches of the open-document decisions only report on
// the status line that projects cannot be opened yet; the stand-alone assembler project keeps its
// name and folder so that the decisions about it hold, but nothing is assembled.
#pragma once
#include "platform/Prompt.h"
#include "shell/MainFrameServices.h"

namespace qor {

class MainFrameProjectStandIn : public FrameProjectIf {
public:
    explicit MainFrameProjectStandIn(PromptIf& prompt) : prompt_(prompt) {}

    bool ProjectOpen() const override { return false; }
    bool LibraryMode() const override { return false; }
    std::string ProjectFolder() const override { return {}; }
    std::string LinkedListingPath() const override { return {}; }
    bool IsFileInProject(const std::string&) const override { return false; }

    void OpenProject(const std::string& path) override;
    void CloseProject() override {}
    // Reports and answers 2 (as a refused load), so that the recent entry is kept.
    int LoadProject(const std::string& projectFile) override;
    void AddFileToProject(const std::string& path) override;
    void DeleteHexFile() override {}
    bool SaveProject() override { return false; }
    void ShowBuildPane() override {}
    void ClearBuildCurrent() override {}

    std::string AssemblerProjectName() const override { return programName_; }
    std::string AssemblerProjectFolder() const override { return programFolder_; }
    void OpenAssemblerProject(const std::string& path) override;
    void CloseAssemblerProject() override;
    bool SymbolDirectoryHasModules() const override { return false; }

private:
    PromptIf& prompt_;
    std::string programName_, programFolder_;
};

} // namespace qor

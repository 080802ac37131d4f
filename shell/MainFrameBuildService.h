// The IDE's build service: the main frame's build host (flags, log, build symbols) and the build
// driver over the open project, for the whole run of the frame. The documents are the frame's
// editors, which exist only once the frame's windows do; until Attach no build runs.
#pragma once
#include "build/BuildDriver.h"
#include "build/BuildHost.h"
#include "platform/MonotonicClock.h"
#include "platform/Prompt.h"
#include "project/ProjectModel.h"
#include "shell/BuildServiceIf.h"
#include "shell/ShellBuildEnvironment.h"

#include <memory>
#include <string>

namespace qor {

class MainFrameBuildService : public BuildServiceIf {
public:
    // programFolder: where kyvbind lies, ending with '/'.
    MainFrameBuildService(PromptIf& prompt, ProjectModel& project, std::string programFolder);
    ~MainFrameBuildService() override;

    void Attach(DocumentsIf& documents);

    bool BuildProject(bool rebuild) override;
    void BuildSingleFile(const std::string& path) override;
    void AppendBuildLine(const std::string& text) override;
    void ClearBuildLog() override;
    bool DebugSessionActive() const override;
    // The image on disk no longer counts as built from the current sources.
    void ClearBuildCurrent();
    void StartTarget(int) override {}
    void ShowBuildReport() override {}
    void FindInFiles() override {}
    void GoToNextListEntry(bool) override {}

private:
    PromptIf& prompt_;
    ProjectModel& project_;
    std::string programFolder_;
    MonotonicClock clock_;
    ShellBuildEnvironment environment_;
    std::unique_ptr<BuildHost> host_;
    std::unique_ptr<BuildDriver> driver_;
};

} // namespace qor

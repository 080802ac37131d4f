// The build environment of the IDE: the assembler's status texts go to the status line, its
// progress to the status-line progress bar and its messages to message boxes; user variables
// come from the open project.
#pragma once
#include "asm/base/BuildEnvironment.h"
#include "platform/Prompt.h"
#include "project/ProjectModel.h"

namespace qor {

class ShellBuildEnvironment : public BuildEnvironment {
public:
    ShellBuildEnvironment(PromptIf& prompt, ProjectModel& project) : prompt_(prompt), project_(project) {}

    void ShowStatus(const std::string& text) override { prompt_.SetStatusText(text); }
    void BeginProgress(int total) override { prompt_.SetProgressRange(0, total); }
    void SetProgress(int position) override { prompt_.SetProgressPosition(position); }
    void ShowMessage(const std::string& text) override;
    // The assembler's $TARGET reaches the status line; the configuration keeps its own profile.
    void ApplyTargetProfile(const std::string& profileText) override { prompt_.SetStatusText(profileText); }
    bool IsProjectLoaded() const override { return project_.State().ProjectOpen; }
    std::string ExpandUserVariables(const std::string& text) const override {
        return project_.Variables().Expanded(text);
    }

protected:
    // The trace driver of the configuration's chip.
    bool SelectedTraceDriver(int& driverSize, int& fifoSize) const override;

private:
    PromptIf& prompt_;
    ProjectModel& project_;
};

} // namespace qor

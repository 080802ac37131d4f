// The build service until the build subsystem is part of the program: nothing is built and no
// debug session ever runs; requests to build are answered on the status line.
#pragma once
#include "platform/Prompt.h"
#include "shell/BuildServiceIf.h"

namespace qor {

class MainFrameBuildStandIn : public BuildServiceIf {
public:
    explicit MainFrameBuildStandIn(PromptIf& prompt) : prompt_(prompt) {}

    bool BuildProject(bool rebuild) override;
    void BuildSingleFile(const std::string& path) override;
    void AppendBuildLine(const std::string&) override {}
    void ClearBuildLog() override {}
    bool DebugSessionActive() const override { return false; }
    void StartTarget(int) override {}
    void ShowBuildReport() override {}
    void FindInFiles() override {}
    void GoToNextListEntry(bool) override {}

private:
    PromptIf& prompt_;
};

} // namespace qor

// The main frame under the stand-alone assembler project (debug/listing/AssemblerProject.h):
// the loaded project file it closes, the debug session it stops, the output pane it shows, and
// the program's browse information (".dap") it reads and writes with the program symbol
// directory and the frame's record of the program. The frame hands in its parts; tests hand in
// doubles.
#pragma once
#include "buildsys/StandaloneBuild.h"
#include "common/TargetProfile.h"
#include "debug/listing/AssemblerProject.h"
#include "project/BrowseInfoSession.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class BuildServiceIf;
class FrameProjectIf;
class ProgramSymbolDirectory;
class PromptIf;

struct AssemblerProjectHostParts {
    FrameProjectIf& project;
    BuildServiceIf& build;
    PromptIf& prompt;
    // The program's modules, which the stand-alone build fills and the browse information keeps.
    ProgramSymbolDirectory& directory;
    const BrowseInfoServices& browse;
    // The frame's target, which a program without browse information is debugged for.
    std::function<TargetProfile()> targetProfile{};
    // Shows or hides the output pane of assembler projects.
    std::function<void(bool shown)> showWatchPane{};
    std::function<void()> forgetLocatedView{};
    std::function<void()> resetTitle{};
};

class AssemblerProjectHost : public AssemblerProjectHostIf {
public:
    explicit AssemblerProjectHost(AssemblerProjectHostParts parts) : parts_(std::move(parts)) {}

    // What the stand-alone build writes the program's first browse information through.
    const StandaloneBrowse* Browse() const { return &browse_; }
    const AssemblerProgramState& State() const { return state_; }

    bool ProjectLoaded() const override;
    void CloseProject() override;
    // A program without a browse file starts empty.
    void LoadBrowseInfo(const std::string& dapPath) override;
    // Only a program with modules is written: one never assembled or loaded here leaves its
    // browse file as it is. A file that cannot be written is reported.
    void SaveBrowseInfo(const std::string& dapPath) override;
    // The sources of the program's modules, absolute, each once.
    std::vector<std::string> BrowseDocuments() const override;
    void ClearBrowseLists() override;
    bool DebugSessionRunning() const override;
    void StopDebugSession() override;
    void ShowWatchPane(bool shown) override;
    void ForgetLocatedView() override;
    void ResetProjectTitle() override;

private:
    AssemblerProjectHostParts parts_;
    AssemblerProgramState state_;
    StandaloneBrowse browse_{state_, parts_.browse};
};

} // namespace qor

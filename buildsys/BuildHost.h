// The state a build shares with the IDE around it and the services it calls. The IDE's main
// frame owns one BuildHost for its whole run, the headless build driver and the tests make their
// own; build steps reach windows, editors, clock and outside programs only through it, so every
// step runs headless.
//
// No build step changes the process's current folder: steps pass explicit folders, and tools
// start in the folder their command names.
#pragma once
#include "asm/base/BuildEnvironment.h"
#include "buildsys/BuildConfigurationView.h"
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "platform/DocumentsIf.h"
#include "platform/MonotonicClock.h"
#include "platform/Process.h"
#include "platform/Prompt.h"
#include "project/ProjectServices.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

// Runs one outside program as RunToolProcess does; tests put a recording runner in its place.
using ToolRunner = std::function<ToolRunResult(const ToolCommand&, std::vector<std::string>&, PromptIf&)>;

struct BuildFlags {
    bool buildFailed = false;    // the current or last build failed
    bool imageUpToDate = false;  // the image on disk belongs to the current sources
    bool traceActive = false;    // the project's trace setting, as the last build took it
    bool sessionRunning = false; // a debug session runs
};

struct BuildHostServices {
    PromptIf& prompt;
    const ClockIf& clock;
    DocumentsIf& documents;
    BuildEnvironment& environment;
    ToolRunner toolRunner = RunToolProcess;
    BuildListOwnerIf* listOwner = nullptr; // null: no build list (headless)
    uint32_t ideVersionBcd = 0;            // the program's version, as GetProgramVersionBcd gives it
};

class BuildHost {
public:
    BuildHost(const BuildHostServices& services, ProjectModel& project);
    BuildHost(const BuildHost&) = delete;
    BuildHost& operator=(const BuildHost&) = delete;

    PromptIf& Prompt() { return services_.prompt; }
    const ClockIf& Clock() const { return services_.clock; }
    DocumentsIf& Documents() { return services_.documents; }
    BuildEnvironment& Environment() { return services_.environment; }
    uint32_t IdeVersionBcd() const { return services_.ideVersionBcd; }
    BuildLog& Log() { return log_; }
    BuildDefines& Defines() { return defines_; }
    const BuildDefines& Defines() const { return defines_; }
    BuildConfigurationView& Configuration() { return configuration_; }
    const BuildConfigurationView& Configuration() const { return configuration_; }

    // Runs the command through the tool runner; the output lines are appended.
    ToolRunResult RunTool(const ToolCommand& command, std::vector<std::string>& output);

    // Refills the build symbols for the active configuration and the given profile (null when
    // it has no chip class), with the user definitions the build collected.
    void FillDefines(const TargetProfile* profile, const std::vector<std::string>& userDefinitions);

    BuildFlags flags;
    // The optimiser's objects linked before all others, its wrapper objects, and the libraries
    // the link takes, in order.
    std::vector<std::string> linkFirst;
    std::vector<std::string> wrapperObjects;
    std::vector<std::string> linkLibraries;
    // Where the configuration's board is found, looked up again for each build and check since
    // a saved board definition changes its definitions; null: no board definitions.
    const BoardListIf* boards = nullptr;
    // The user definitions of the configuration's board; empty without a board.
    std::vector<std::string> BoardDefinitions() const;

private:
    BuildHostServices services_;
    BuildConfigurationView configuration_;
    BuildLog log_;
    BuildDefines defines_;
};

} // namespace qor

// The optimiser's view of a project build.
#include "optimiser/OptimBuildInputsFromHost.h"

#include "buildsys/BuildHost.h"
#include "common/TargetProfile.h"

namespace qor {

// Collects the optimiser's inputs from a build host into one value. The result keeps the addresses
// of the host's log, symbols and link-first list and of the caller's error flag, so it must not be
// used after any of them is gone.
OptimBuildInputs OptimBuildInputsFromHost(BuildHost& host, const TargetProfile* profile, bool& errorFlag,
                                          BuildLineIf* buildLines) {
    const BuildConfigurationView& configuration = host.Configuration();
    OptimBuildInputs inputs;
    inputs.log = &host.Log();
    inputs.errorFlag = &errorFlag;
    inputs.defines = &host.Defines();
    // The same word the build symbols give as "_TARGET_FLAGS".
    inputs.targetFlags = profile ? profile->Cpu().flags & 0xFFFFu : 0;
    inputs.traceActive = host.flags.traceActive;
    inputs.projectFolder = configuration.ProjectFolder();
    // Expand rewrites its argument in place, so it works on a copy. The configuration is captured
    // by reference and must still exist when the function is called.
    inputs.expand = [&configuration](const std::string& text) {
        std::string expanded = text;
        configuration.Expand(expanded);
        return expanded;
    };
    inputs.libraryFolders = configuration.Values().LibraryFolders;
    inputs.libraries = configuration.Values().Libraries;
    inputs.buildLines = buildLines;
    inputs.linkFirst = &host.linkFirst;
    return inputs;
}

} // namespace qor

// The build host's services and the refill of its build symbols.
#include "buildsys/BuildHost.h"

#include <optional>

namespace qor {

// Keeps the services, configuration view, log and build symbols of a build together and hands them
// to the build steps. The service struct is copied, but its prompt, clock, documents and
// environment stay references, so those objects must outlive the host. FillDefines takes the trace
// setting from flags.traceActive, so that flag must be set before the symbols are refilled.
BuildHost::BuildHost(const BuildHostServices& services, ProjectModel& project)
    : services_(services), configuration_(project), log_(services.listOwner, BuildListControlId, services.clock) {}

ToolRunResult BuildHost::RunTool(const ToolCommand& command, std::vector<std::string>& output) {
    return services_.toolRunner(command, output, services_.prompt);
}

std::vector<std::string> BuildHost::BoardDefinitions() const {
    const ProjectConfiguration& values = configuration_.Values();
    // BoardLegacyName counts only while BoardName is empty; when BoardName is set but not found,
    // the legacy name is not tried.
    const std::string& name = values.BoardName.empty() ? values.BoardLegacyName : values.BoardName;
    if (!boards || name.empty())
        return {};
    const std::optional<BoardMatch> board = boards->FindBoard(name);
    return board ? board->userDefinitions : std::vector<std::string>();
}

void BuildHost::FillDefines(const TargetProfile* profile, const std::vector<std::string>& userDefinitions) {
    const ProjectConfiguration& values = configuration_.Values();
    BuildSymbolSettings settings;
    settings.ideVersionBcd = services_.ideVersionBcd;
    settings.firmwareVersion = values.FirmwareVersion;
    settings.libraryMode = values.LibraryMode;
    settings.libraryVersion = values.LibraryVersion;
    settings.releaseBuild = configuration_.Kind() == BuildKind::Release;
    settings.traceActive = flags.traceActive;
    settings.userDefinitions = userDefinitions;
    defines_.Fill(settings, profile);
}

} // namespace qor

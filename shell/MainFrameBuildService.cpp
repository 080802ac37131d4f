// Builds run on the user-interface thread, one at a time, as the commands start them.
#include "shell/MainFrameBuildService.h"

#include "common/VersionInfo.h"

namespace qor {

// prompt and project are held by reference and must outlive the service. host_ and driver_ stay
// null until Attach, hence the tests for them in the other methods.
MainFrameBuildService::MainFrameBuildService(PromptIf& prompt, ProjectModel& project, std::string programFolder)
    : prompt_(prompt), project_(project), programFolder_(std::move(programFolder)), environment_(prompt, project) {}

MainFrameBuildService::~MainFrameBuildService() = default;

void MainFrameBuildService::Attach(DocumentsIf& documents) {
    BuildHostServices services{prompt_, clock_, documents, environment_};
    services.ideVersionBcd = GetProgramVersionBcd();
    // The host comes first because the driver is built over it. driver_ is also declared after
    // host_, so on destruction it goes before the host it works on.
    host_ = std::make_unique<BuildHost>(services, project_);
    BuildDriverParts parts;
    parts.programFolder = programFolder_;
    driver_ = std::make_unique<BuildDriver>(*host_, parts);
}

bool MainFrameBuildService::BuildProject(bool rebuild) {
    // Attach sets driver_ after host_, so a non-null driver_ also means that host_ can be
    // dereferenced below.
    if (!driver_ || !project_.State().ProjectOpen) {
        prompt_.SetStatusText("Cannot build: no project is open");
        return false;
    }
    // The configuration's trace choice holds unless a marked embedded image turned trace on.
    if (host_->Configuration().Kind() == BuildKind::DebugTrace)
        host_->flags.traceActive = true;
    return driver_->BuildProject(rebuild, false);
}

void MainFrameBuildService::BuildSingleFile(const std::string& path) {
    prompt_.SetStatusText("Cannot build " + path + ": Compile Current File is not available yet");
}

// Text that arrives before Attach is dropped, not kept for later.
void MainFrameBuildService::AppendBuildLine(const std::string& text) {
    if (host_)
        host_->Log().AppendBuildLine(text);
}

void MainFrameBuildService::ClearBuildLog() {
    if (host_)
        host_->Log().Clear();
}

bool MainFrameBuildService::DebugSessionActive() const {
    return host_ && host_->flags.sessionRunning;
}

// Only the flag is cleared; the image file itself is not touched.
void MainFrameBuildService::ClearBuildCurrent() {
    if (host_)
        host_->flags.imageUpToDate = false;
}

} // namespace qor

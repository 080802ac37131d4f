// Builds run on the user-interface thread, one at a time, as the commands start them. Start
// Target checks and builds, then starts the frame's debug session.
#include "shell/frame/MainFrameBuildService.h"

#include "common/VersionInfo.h"
#include "platform/InstallFolders.h"

namespace qor {

// Takes the references and folders only; the host, driver and commands stay null until Attach
// creates them, which is why most methods below test a pointer before they act.
MainFrameBuildService::MainFrameBuildService(PromptIf& prompt, ProjectModel& project, std::string programFolder,
                                             std::string installIncludeFolder)
    : prompt_(prompt), project_(project), programFolder_(std::move(programFolder)),
      installIncludeFolder_(std::move(installIncludeFolder)), environment_(prompt, project) {}

MainFrameBuildService::~MainFrameBuildService() = default;

// Works before or after Attach: the pointer is kept for Attach to put into the driver's parts, and
// a driver that already exists is told at once.
void MainFrameBuildService::SetBoardList(const BoardListIf* boards) {
    boards_ = boards;
    if (driver_)
        driver_->SetBoardList(boards);
}

void MainFrameBuildService::SetQspiSources(const BoardQspiListIf* boards, std::string driverFolder) {
    boardQspi_ = boards;
    // The assignment destroys any earlier catalogue, whose address an existing driver was given,
    // so the driver must get the new pointer before it is used again.
    qspiCatalog_ = std::make_unique<ProgrammerQspiCatalog>(linkDrivers_, std::move(driverFolder));
    if (driver_)
        driver_->SetQspiSources(boardQspi_, qspiCatalog_.get());
}

void MainFrameBuildService::Attach(DocumentsIf& documents, std::function<void(bool running)> sessionChanged,
                                   BuildPaneModel* pane, BuildListOwnerIf* listOwner) {
    BuildHostServices services{prompt_, clock_, documents, environment_};
    services.ideVersionBcd = GetProgramVersionBcd();
    services.listOwner = listOwner;
    pane_ = pane;
    // The host comes first because the up-to-date check, the optimiser, the driver and the
    // commands are all built on a reference to it.
    host_ = std::make_unique<BuildHost>(services, project_);
    UpToDateTools tools;
    tools.ideProgram = ExecutablePath();
    // The name is appended as it stands, so a folder without its closing '/' would give a wrong
    // path.
    tools.linkerProgram = programFolder_ + "kyvbind";
    tools.installIncludeFolder = installIncludeFolder_;
    upToDate_ = std::make_unique<UpToDateCheck>(*host_, tools);
    projectOptimiser_ = std::make_unique<BuildProjectOptimiser>(*host_, optimiser_);
    BuildDriverParts parts;
    parts.programFolder = programFolder_;
    parts.optimiser = projectOptimiser_.get();
    parts.upToDate = upToDate_.get();
    PostLinkStepOptions postLink;
    // The callback is looked up when the step asks, not copied here, so SetAutoDocument still
    // takes effect after Attach.
    postLink.autoDocument = [this] { return !autoDocument_ || autoDocument_(); };
    // Newly written documentation makes the project read its library index again.
    postLink.documentationWritten = [this] { project_.ReloadLibraryIndex(); };
    postLink_ = std::make_unique<PostLinkStep>(std::move(postLink));
    parts.postLink = postLink_.get();
    parts.pane = pane;
    // These three may still be null here; SetBoardList and SetQspiSources hand later values to the
    // driver.
    parts.boards = boards_;
    parts.boardQspi = boardQspi_;
    parts.qspiCatalog = qspiCatalog_.get();
    driver_ = std::make_unique<BuildDriver>(*host_, parts);
    // Takes whatever session is known by now, possibly null; SetDebugSession passes on a later
    // one.
    commands_ = std::make_unique<BuildCommandHandlers>(*host_, *driver_, *upToDate_, session_);
    commands_->sessionChanged = std::move(sessionChanged);
    if (pane_)
        pane_->AttachLog(host_->Log());
}

// More than a query: a refusal writes the status text, and success may switch trace on in the
// host's flags. It never switches trace off, so call it only when a build is really about to
// start.
bool MainFrameBuildService::CanBuild() {
    if (!driver_ || !project_.State().ProjectOpen) {
        prompt_.SetStatusText("Cannot build: no project is open");
        return false;
    }
    // The configuration's trace choice holds unless a marked embedded image turned trace on.
    if (host_->Configuration().Kind() == BuildKind::DebugTrace)
        host_->flags.traceActive = true;
    return true;
}

bool MainFrameBuildService::BuildProject(bool rebuild) {
    // The driver is touched only after CanBuild has found it non-null.
    return CanBuild() && driver_->BuildProject(rebuild, false);
}

bool MainFrameBuildService::RebuildAll() {
    // CanBuild tests only the driver, but that covers the commands too, since Attach creates both.
    return CanBuild() && commands_->RebuildAll();
}

void MainFrameBuildService::BuildSingleFile(const std::string& path) {
    if (CanBuild())
        driver_->BuildSingleFile(path);
}

void MainFrameBuildService::StartTarget(int flag) {
    if (!commands_)
        return;
    // A running session is stopped whatever is open; without a project nothing is built first.
    if (!DebugSessionActive() && !project_.State().ProjectOpen && session_) {
        // The caller's flag is not used on this path, and CanBuild is skipped because it would
        // refuse without a project.
        commands_->StartTarget(true);
        return;
    }
    // A running session skips CanBuild, so it can be stopped even when no project is open. With no
    // session running, no project and no debugger set, CanBuild refuses and the status bar says
    // so.
    if (DebugSessionActive() || CanBuild())
        commands_->StartTarget(flag != 0);
}

void MainFrameBuildService::SetDebugSession(DebugSessionIf* session) {
    session_ = session;
    if (commands_)
        commands_->SetSession(session);
}

void MainFrameBuildService::AppendBuildLine(const std::string& text) {
    if (host_)
        host_->Log().AppendBuildLine(text);
}

void MainFrameBuildService::ClearBuildLog() {
    if (host_)
        host_->Log().Clear();
}

// Reads the host's flag, not session_: a debugger that is set but not running counts as inactive.
bool MainFrameBuildService::DebugSessionActive() const {
    return host_ && host_->flags.sessionRunning;
}

void MainFrameBuildService::ClearBuildCurrent() {
    if (host_)
        host_->flags.imageUpToDate = false;
}

void MainFrameBuildService::GoToNextListEntry(bool previous) {
    if (pane_)
        pane_->GotoNextListEntry(previous);
}

std::string MainFrameBuildService::OutputImagePath() const {
    return host_ ? host_->Configuration().OutputImagePath() : std::string();
}

void MainFrameBuildService::DeleteCObjects() {
    if (commands_)
        commands_->DeleteCObjects();
}

void MainFrameBuildService::DeleteAsmObjects() {
    if (commands_)
        commands_->DeleteAsmObjects();
}

// Read straight from the project's configuration, so the answer does not depend on the host.
bool MainFrameBuildService::LibraryMode() const {
    return project_.Configuration().LibraryMode != 0;
}

// The listing is kept as a plain pointer and not owned, so it must outlive its use here.
void MainFrameBuildService::AttachListing(CStep* listing, std::function<std::string()> listingPath) {
    listing_ = listing;
    listingPath_ = std::move(listingPath);
}

// The linked listing's line tables come with the debug information of the last build: before
// one is loaded every source line reads as having no code, and the switch goes on to the
// assembler listing of the source.
ListingLookup MainFrameBuildService::LinkedListingLineOf(const std::string& file, int line, int& listingLine) {
    // Set before the early return, so a caller never reads a stale line number.
    listingLine = -1;
    if (!listing_ || !project_.State().ProjectOpen)
        return ListingLookup::None;
    // The path is asked for again at each query, so a change of project or configuration since the
    // last one is followed; without a callback it is empty.
    listing_->SetListingPath(listingPath_ ? listingPath_() : std::string());
    int32_t found = -1;
    const ListingLookup lookup = listing_->ListingLineForToggle(found, file, line);
    listingLine = found;
    return lookup;
}

std::string MainFrameBuildService::SourceNearLinkedListingLine(int listingLine, int& sourceLine) {
    sourceLine = -1;
    if (!listing_ || !project_.State().ProjectOpen)
        return {};
    // As in LinkedListingLineOf, the path must be set before the query.
    listing_->SetListingPath(listingPath_ ? listingPath_() : std::string());
    int32_t found = -1;
    std::string file = listing_->SourceNearListingLine(listingLine, found);
    sourceLine = found;
    return file;
}

// Each call makes a new object from the configuration's present files and output folder, so
// nothing is carried over from an earlier project. Callers must handle null.
std::unique_ptr<ListingSwitch> MainFrameBuildService::AssemblerListings() const {
    if (!host_ || !project_.State().ProjectOpen)
        return nullptr;
    return std::make_unique<ListingSwitch>(host_->Configuration().Files(), host_->Configuration().OutputFolder(),
                                           host_->Documents());
}

int MainFrameBuildService::FindListingLine(const std::string& file, int line, std::string& listingPath) {
    std::unique_ptr<ListingSwitch> listings = AssemblerListings();
    return listings ? listings->FindListingLine(file, line, listingPath) : -1;
}

// Without listings the name comes back empty and sourceLine keeps the caller's value, unlike
// SourceNearLinkedListingLine, which first sets it to -1; test the name before using the line.
std::string MainFrameBuildService::FindSourceLine(const std::string& listingPath, int listingLine, int& sourceLine) {
    std::unique_ptr<ListingSwitch> listings = AssemblerListings();
    return listings ? listings->FindSourceLine(listingPath, listingLine, sourceLine) : std::string();
}

bool MainFrameBuildService::IsFileAssembled(const std::string& file) {
    std::unique_ptr<ListingSwitch> listings = AssemblerListings();
    return listings && listings->IsFileAssembled(file);
}

bool MainFrameBuildService::LastBuildFailed() const {
    return host_ && host_->flags.buildFailed;
}

} // namespace qor

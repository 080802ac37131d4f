// The IDE's build service: the main frame's build host (flags, log, build symbols), the build
// driver, the C optimiser, the up-to-date check and the build commands over the open project,
// for the whole run of the frame. The documents are the frame's editors, which exist only once the frame's
// windows do; until Attach no build runs.
#pragma once
#include "buildsys/BuildCommandHandlers.h"
#include "buildsys/BuildDriver.h"
#include "buildsys/BuildHost.h"
#include "buildsys/BuildReport.h"
#include "buildsys/ListingSwitch.h"
#include "buildsys/ProjectFileSearch.h"
#include "buildsys/UpToDateCheck.h"
#include "debug/listing/PostLinkStep.h"
#include "optimiser/BuildOptimiser.h"
#include "optimiser/CProjectOptim.h"
#include "platform/MonotonicClock.h"
#include "platform/Prompt.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammerQspiCatalog.h"
#include "project/ProjectModel.h"
#include "shell/buildpane/BuildPaneModel.h"
#include "shell/frame/ShellBuildEnvironment.h"
#include "shell/services/BuildServiceIf.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

class LibraryIndex;

class MainFrameBuildService : public BuildServiceIf {
public:
    // Build Report on a project whose image was never linked.
    static constexpr std::string_view NotBuiltYet = "The project has not been built yet.";

    // programFolder: where kyvbind and the outside C tools lie; installIncludeFolder: the installation's include
    // folder; both ending with '/'.
    MainFrameBuildService(PromptIf& prompt, ProjectModel& project, std::string programFolder,
                          std::string installIncludeFolder);
    ~MainFrameBuildService() override;

    // `sessionChanged` is told when a debug session starts or stops (toolbar, panes). The build
    // pane (null without one) shows the log in its list and takes the build's messages and debug
    // information.
    void Attach(DocumentsIf& documents, std::function<void(bool running)> sessionChanged = {},
                BuildPaneModel* pane = nullptr, BuildListOwnerIf* listOwner = nullptr);
    // The listing queries over the debug information the build pane loads, and where the open
    // project's linked listing lies; until attached the linked listing has no lines.
    void AttachListing(CStep* listing, std::function<std::string()> listingPath);
    // Where builds find the configuration's board for its user defines; null: none.
    void SetBoardList(const BoardListIf* boards);
    // Where links find the configuration's board entries (null: none) and the installation's
    // flash-device descriptions, from which the QSPI controller words are computed.
    void SetQspiSources(const BoardQspiListIf* boards, std::string driverFolder);
    // Where the post-link step asks for the "Auto Document Project" setting at each build;
    // unset, the program is documented.
    void SetAutoDocument(std::function<bool()> autoDocument) { autoDocument_ = std::move(autoDocument); }

    bool BuildProject(bool rebuild) override;
    void BuildSingleFile(const std::string& path) override;
    void AppendBuildLine(const std::string& text) override;
    void ClearBuildLog() override;
    bool DebugSessionActive() const override;
    // The image on disk no longer counts as built from the current sources.
    void ClearBuildCurrent();
    // The objects of every C (or assembler) source, after a settings change made them stale;
    // nothing before Attach.
    void DeleteCObjects();
    void DeleteAsmObjects();
    // Without a project Start Target starts (or stops) the session on its own, with no build.
    void StartTarget(int flag) override;
    // The debugger's session Start Target starts and stops; until set it says there is none.
    void SetDebugSession(DebugSessionIf* session);
    // Build Report: with a project from the image's map, without one from the last stand-alone
    // assembly (MainFrameBuildReport.cpp).
    void ShowBuildReport() override;
    // Find in Files over the open project (MainFrameFindInFiles.cpp).
    void FindInFiles() override;
    // The same for a text and options given (the source view's Find entries).
    void FindInFiles(const ProjectSearchRequest& request);
    // "Locate ... in Header": the header files of the word's library searched for it; a single
    // hit opens at once.
    void ShowHeaderFilesIndex(const std::string& word, const LibraryIndex& index);
    void GoToNextListEntry(bool previous) override;
    ListingLookup LinkedListingLineOf(const std::string& file, int line, int& listingLine) override;
    std::string SourceNearLinkedListingLine(int listingLine, int& sourceLine) override;
    int FindListingLine(const std::string& file, int line, std::string& listingPath) override;
    std::string FindSourceLine(const std::string& listingPath, int listingLine, int& sourceLine) override;
    bool IsFileAssembled(const std::string& file) override;
    bool LastBuildFailed() const override;
    // The active configuration's image; empty before Attach.
    std::string OutputImagePath() const;

    // Where the Build Report's rows are shown (the dialog); unset, nothing is shown.
    void SetReportWindow(std::function<void(const BuildReportRows& rows)> show) { showReport_ = std::move(show); }
    // The Find in Files dialog (none when cancelled), and the build pane brought up for the results.
    void SetFindInFilesWindows(std::function<std::optional<ProjectSearchRequest>()> ask,
                               std::function<void()> showPane) {
        askFindInFiles_ = std::move(ask);
        showPane_ = std::move(showPane);
    }
    // What the last stand-alone assembly left for the report.
    void SetStandaloneMemoryUse(const StandaloneMemoryUse& use) { standaloneUse_ = use; }
    bool StandaloneMemoryUseKnown() const { return standaloneUse_.Known(); }

    // The state the build commands' enabling reads; false before Attach.
    bool LibraryMode() const;
    // Rebuild All: ends a running session first.
    bool RebuildAll();

private:
    // The assembler listings of the open project; null before Attach or without a project.
    std::unique_ptr<ListingSwitch> AssemblerListings() const;
    // False (with a status text) while nothing can be built.
    bool CanBuild();

    PromptIf& prompt_;
    ProjectModel& project_;
    std::string programFolder_;
    std::string installIncludeFolder_;
    MonotonicClock clock_;
    const BoardListIf* boards_ = nullptr;
    const BoardQspiListIf* boardQspi_ = nullptr;
    // The links' own catalogue: reading it again must not disturb the programmer's drivers.
    FlashDriverSet linkDrivers_;
    std::unique_ptr<ProgrammerQspiCatalog> qspiCatalog_;
    ShellBuildEnvironment environment_;
    std::unique_ptr<BuildHost> host_;
    std::unique_ptr<UpToDateCheck> upToDate_;
    // Its options and symbol table live as long as the frame, its build view as long as the host.
    CProjectOptim optimiser_;
    std::unique_ptr<BuildProjectOptimiser> projectOptimiser_;
    std::function<bool()> autoDocument_;
    std::unique_ptr<PostLinkStep> postLink_;
    std::unique_ptr<BuildDriver> driver_;
    std::unique_ptr<BuildCommandHandlers> commands_;
    DebugSessionIf* session_ = nullptr;
    BuildPaneModel* pane_ = nullptr;
    std::function<void(const BuildReportRows& rows)> showReport_;
    std::function<std::optional<ProjectSearchRequest>()> askFindInFiles_;
    std::function<void()> showPane_;
    StandaloneMemoryUse standaloneUse_;
    CStep* listing_ = nullptr;
    std::function<std::string()> listingPath_;
};

} // namespace qor

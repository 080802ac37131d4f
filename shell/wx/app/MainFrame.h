// The main window of Qorlan: menu bar from the frame's menu tables (menu 120 while no document
// is open, 122 while one is), tool bar, status line with its progress bar, the document tabs and
// the three dockable panes (empty until their subsystems fill them), the frame's timers, dropped
// files and the check for files changed outside.
#pragma once
#include "buildsys/LineDatabase.h"
#include "platform/CommandRouter.h"
#include "platform/wx/WxPrompt.h"
#include "platform/wx/WxTimerHost.h"
#include "project/ProjectModel.h"
#include "shell/documents/ActiveEditStyle.h"
#include "shell/documents/MainFrameModifiedCheck.h"
#include "shell/documents/SourceViewCommandsIf.h"
#include "shell/frame/DebugBarAdapter.h"
#include "shell/frame/FrameProject.h"
#include "shell/frame/MainFrameBuildService.h"
#include "shell/frame/MainFrameProgress.h"
#include "shell/frame/ShellBuildEnvironment.h"
#include "shell/menus/FolderMenu.h"
#include "shell/menus/MainFrameMenus.h"
#include "shell/menus/RecentProjectMenu.h"
#include "shell/services/MainFrameServices.h"
#include "shell/wx/settings/COptimDialog.h"

#include <functional>
#include <memory>
#include <wx/frame.h>

class wxAuiNotebookEvent;

namespace qor {

class BuildPaneDocuments;
class CBuildHooks;
class CBuildPane;
class CDocFindDlg;
class CDocReplaceDlg;
class ComPortOpener;
class CQorApp;
class CQorDoc;
class CStep;
class CSymbolListView;
class DeviceProgrammingServiceIf;
class DocumentationToolsServiceIf;
class DocumentsIf;
class FrameAssemblerProject;
class FrameCallStack;
class FrameCommands;
class FrameDebugBar;
class FrameDebugSession;
class FrameDebuggerService;
class FrameDocuments;
class FrameHoverEvaluator;
class FrameLibraryIndex;
class FrameProjectServices;
class FrameShell;
class FrameTrace;
class IEditorControl;
class ProjectCommands;
class SessionCacheFlash;
class SourceLocationResolver;
class SourceViewBuild;
class StatusProgressWindow;
class TargetToolCommands;
class WatchTreeModel;
class WxCommandBridge;
class WxDocumentRegistry;
class WxLocationChooser;
class WxPaneHost;
class WxProjectDialogs;
class WxTargetToolWindows;
struct SourceListingParts;
struct WatchEnvironment;

// Names of the panes in the pane host.
inline constexpr const char* DebugBarPane = "debugbar";
inline constexpr const char* OutputPane = "output";
inline constexpr const char* BuildPane = "build";
// The output panes' default height in pixels.
inline constexpr int OutputPaneHeight = 260;

class CMainFrame : public wxFrame, public CommandTarget, public DocumentHostIf, public SourceViewCommandsIf {
public:
    // The frame's constructor work that needs no window: recent projects from the profile.
    CMainFrame(CQorApp& app, CommandRouter& router);
    ~CMainFrame() override;

    // Creates the bars and panes; false when the status bar or tool bar cannot be made.
    bool Create();

    DocumentId OpenDocument(const std::string& path) override;
    void RestoreBreakpointMarkers() override;

    // The source views' commands and context menu (FrameSourceViewCommands.cpp).
    void CompleteSourceMenu(SourceMenuState& state, const std::string& path, int line) override;
    bool SessionRunning() const override;
    void OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) override;
    void AddToWatch(const std::string& expression) override;
    std::vector<std::string> IncludeFolders() const override;
    bool OpenFile(const std::string& path) override;
    // The library index's side of the views (MainFrameLibraryIndex.cpp).
    void ShowDocumentation(const std::string& name) override;
    void LocateInHeader(const std::string& word) override;
    void GoToDefinition(const std::string& word) override;
    void FindInFiles(const std::string& word, const ProjectSearchOptions& options) override;

    FrameProjectIf& Project() { return project_; }
    // The route every menu item, tool bar button and key of the frame takes.
    const CommandRouter& Router() const { return router_; }
    // The open source documents as the build and the debugger see them.
    DocumentsIf& Documents();
    PromptIf& Prompt() { return prompt_; }

    // Message 0x500 through the post host: start (1) or toggle (0) the target once the event in
    // hand has been handled.
    void PostStartTarget(int flag);
    // Message 0x504: the keyboard focus to the active source view's editor; false without one.
    bool FocusActiveEditor();
    // The trap configuration and firmware verification, which the debugger service runs on the
    // session's target (MainFrameTargetTools.cpp).
    TargetToolCommands& TargetTools() { return *targetTools_; }

    void BeginStatusProgress(int32_t total);
    void SetStatusProgress(int32_t position);

    // What the window shows, as lines: "menu <title>", "checked <menu>/<item>" for each checked
    // item, "tab <title>", "pane <name>" for each shown pane, "output-tab <title>" and "output
    // <line>" for the tab and list of a shown output pane, "build <line>" for each line of the
    // build list, "status <text>".
    std::vector<std::string> DescribeForReport();

    // The update check that timer 10373 runs once, 3000 ms after start, when "CheckUpdates" is
    // set (non-interactive: false). Empty while the program has no update check.
    std::function<bool(bool interactive)> checkForUpdate;

private:
    void BuildCommands();
    void SetMenuFor(FrameMenuId id);
    void ShowMenuForDocuments();
    void RefreshLockIndicators();
    void RefreshRecentMenus();
    void KeepFocusOnScreen();
    std::string RecentListsShown() const;
    void UpdateTitle();
    void RestoreWorkspace();
    void KeepWorkspace();
    void AddDocumentCommands();
    // Build, Rebuild All, Compile Current File and Start Target, enabled by the build's table.
    void AddBuildCommands();
    // TAG A and TAG B, Toggle Source/Listing.
    void AddSourceViewCommands();
    // The command map of the frame (shell/frame/FrameCommands.h) over the frame's state, the find
    // tools, the document navigator and the About box.
    void AddFrameCommands();
    void ShowFindTools(bool replace);
    // The active source view's editor, or null.
    IEditorControl* ActiveEditor() const;
    void RunDocumentNavigator(bool fromLast);
    void ShowAbout();
    // Rebuilds the popups that change with the settings and folders as their menu opens.
    void OnMenuOpen(wxMenuEvent& event);
    // The Documentation and Tools popups, as their builders give them.
    void FillDocumentationAndTools();
    // The debugger views' shell and build hooks, and the watch list on the build pane's Watch tab
    // (MainFrameDebugViews.cpp).
    void AttachDebugViews();
    void AttachTargetTools();
    // The editors' library index, its pages on the Info tab and the views' completion parts.
    void AttachLibraryIndex();
    // The programmer dialog, device-list export and board detection (MainFrameProgrammer.cpp).
    DeviceProgrammingServiceIf* DeviceProgramming();
    // The Wyx debug bar and the output pane of assembler projects in their panes
    // (MainFrameDebugBar.cpp).
    void AttachDebugBar();
    // The debug session Start Target starts and stops (MainFrameDebugSession.cpp).
    void AttachDebugSession();
    // The trace capture and the build pane's Trace page over it (MainFrameTrace.cpp).
    void AttachTrace();
    // The debugger service over the session, handed to the commands, views and project load.
    void AttachDebuggerService();
    // The source views' hover tip over the session (MainFrameHover.cpp).
    void AttachHover();
    // The build pane's Call Stack tab over the session's frames (MainFrameCallStack.cpp).
    void AttachCallStack();
    // The listing queries over the build pane's debug information, and the stand-alone assembler
    // project over the output pane (MainFrameListing.cpp).
    void AttachListingQueries();
    void AttachAssemblerProject();
    void PostClose(CQorDoc* document);
    // Loads a built-in key or a configuration file; when it loaded, it becomes "EditStyle" and
    // every open view shows it.
    void SetEditStyle(const std::string& name);
    // Edit Styles: the Style Editor; what it saved and applied becomes the current configuration
    // (MainFrameStyleEditor.cpp).
    void RunStyleEditor();

    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnPageClosed(wxAuiNotebookEvent& event);
    void OnIdle(wxIdleEvent& event);

    std::vector<WatchedDocumentIf*> WatchedDocuments() const;

    CQorApp& app_;
    CommandRouter& router_;
    WxPrompt prompt_;
    // The open project, its configuration, user variables and recent list.
    ProjectModel model_;
    FrameProject project_;
    MainFrameBuildService build_;
    // F7 without a project: the program open in the editor is assembled on its own.
    ShellBuildEnvironment standaloneEnvironment_{prompt_, model_};
    std::unique_ptr<SourceViewBuild> sourceBuild_;
    ModifiedOutsideCheck modifiedCheck_;
    StatusProgress progress_;
    WxTimerHost timers_;
    std::unique_ptr<WxPaneHost> panes_;
    std::unique_ptr<WxDocumentRegistry> documents_;
    // Goes before the tabs it shows its documents in.
    ActiveEditStyle editStyle_; // outlives the views that point at it
    std::unique_ptr<FrameDocuments> sources_;
    // The listing queries' line tables, filled when the build pane loads the debug file.
    LineDatabase lines_;
    std::unique_ptr<BuildPaneDocuments> paneDocuments_;
    CBuildPane* buildPane_ = nullptr; // a child window, destroyed before the members it uses
    std::unique_ptr<FrameProjectServices> projectServices_;
    std::unique_ptr<WxProjectDialogs> projectDialogs_;
    WxOptimiserService optimiserService_{this};
    std::unique_ptr<ProjectCommands> projectCommands_;
    std::unique_ptr<SourceListingParts> listingParts_;
    std::unique_ptr<FrameCommands> frameCommands_;
    // The Help menu's documents and the Tools menu's external tools, scanned once per run.
    DocumentationMenu documentationMenu_;
    ToolsMenu toolsMenu_;
    // The Float Helper and Table Helper behind the Tools commands.
    std::unique_ptr<DocumentationToolsServiceIf> toolsService_;
    std::unique_ptr<DeviceProgrammingServiceIf> programmerService_;
    // Made on first use and kept (hidden when closed) for the run; children of the frame.
    CDocFindDlg* findDialog_ = nullptr;
    CDocReplaceDlg* replaceDialog_ = nullptr;
    std::unique_ptr<WxLocationChooser> locationChooser_;
    std::unique_ptr<FrameShell> debugShell_;
    std::unique_ptr<CBuildHooks> buildHooks_;
    std::unique_ptr<WatchEnvironment> watchEnvironment_;
    std::unique_ptr<WatchTreeModel> watchList_;
    CSymbolListView* watchView_ = nullptr; // on the build pane's Watch page
    std::unique_ptr<WxTargetToolWindows> targetWindows_;
    std::unique_ptr<TargetToolCommands> targetTools_;
    DebugBarAdapter debugBarState_;
    std::unique_ptr<CStep> listing_;
    std::unique_ptr<FrameAssemblerProject> assemblerProject_;
    std::unique_ptr<FrameLibraryIndex> libraryIndex_;
    std::unique_ptr<WxCommandBridge> bridge_;
    StatusProgressWindow* progressWindow_ = nullptr;
    FrameMenuId menuId_ = FrameMenuId::NoDocument;
    wxMenu* projectMenu_ = nullptr;
    wxMenu* fileMenu_ = nullptr;
    std::vector<std::unique_ptr<wxMenuBar>> retiredMenuBars_;
    // The recent lists as the File and Project popups show them now.
    std::string recentListsShown_;
    bool closing_ = false;
    // Goes first: its windows close before the frame's other parts.
    std::unique_ptr<FrameDebugBar> debugBar_;
    // The session works on the bar's model: it goes before the bar.
    MonotonicClock sessionClock_;
    std::unique_ptr<ComPortOpener> portOpener_;
    // Outlives the session, which hands it bytes until it ends.
    std::unique_ptr<FrameTrace> trace_;
    std::unique_ptr<SourceLocationResolver> sessionLocations_;
    // Outlives the sessions: their target access keeps its catalogue.
    std::unique_ptr<SessionCacheFlash> sessionFlash_;
    std::unique_ptr<FrameDebugSession> debugSession_;
    std::unique_ptr<FrameDebuggerService> debuggerService_; // goes before the session it joins
    std::unique_ptr<FrameHoverEvaluator> hoverEvaluator_;
    std::unique_ptr<FrameCallStack> callStack_;
};

} // namespace qor

// The main window: bars, panes, tabs, command routing and the frame's own handlers.
#include "shell/wx/app/MainFrame.h"

#include "common/Paths.h"
#include "debugviews/CBuildHooks.h"
#include "debugviews/SourceLocations.h"
#include "debugviews/WatchTreeModel.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxCommandBridge.h"
#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxDocumentRegistry.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxPalette.h"
#include "platform/wx/WxPaneHost.h"
#include "platform/wx/WxText.h"
#include "programmer/SessionCacheFlash.h"
#include "project/BoardDefinitionsReload.h"
#include "shell/app/ProfileSettings.h"
#include "shell/buildpane/BuildPaneDocuments.h"
#include "shell/documents/OpenDocument.h"
#include "shell/documents/ToggleSourceListing.h"
#include "shell/frame/FrameAssemblerProject.h"
#include "shell/frame/FrameCallStack.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameDebuggerService.h"
#include "shell/frame/FrameHoverEvaluator.h"
#include "shell/frame/FrameLibraryIndex.h"
#include "shell/frame/FrameShell.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/MainFrameClose.h"
#include "shell/frame/MainFrameTitle.h"
#include "shell/frame/ProjectCommands.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/frame/WorkspaceLayout.h"
#include "shell/services/DeviceProgrammingServiceIf.h"
#include "shell/services/DocumentationToolsServiceIf.h"
#include "shell/styles/BuiltinStyles.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MenuBarBuilder.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/app/StatusProgressWindow.h"
#include "shell/wx/app/ToolbarIcons.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/dialogs/WxLocationChooser.h"
#include "shell/wx/project/WxProjectDialogs.h"
#include "shell/wx/target/WxTargetToolWindows.h"

#include <cstdio>
#include <wx/evtloop.h>
#include <wx/iconbndl.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace qor {

namespace {

constexpr uint32_t UpdateCheckTimerId = 10373;
constexpr uint32_t UpdateCheckDelayMs = 3000;
constexpr int ProgressField = 2;
// Field widths: message, line, progress, stretching, CAP, NUM, SCRL, OVR.
const int StatusWidths[] = {380, 100, 400, -1, 40, 40, 40, 40};
constexpr int OvertypeField = 7;

#include "resources/qorlan16.xpm"
#include "resources/qorlan32.xpm"
#include "resources/qorlan48.xpm"

wxIconBundle ProgramIcons() {
    wxIconBundle icons;
    for (const char* const* xpm : {qorlan16_xpm, qorlan32_xpm, qorlan48_xpm})
        icons.AddIcon(wxIcon(xpm));
    return icons;
}

const MonotonicClock& Clock() {
    static const MonotonicClock clock;
    return clock;
}

} // namespace

CMainFrame::CMainFrame(CQorApp& app, CommandRouter& router)
    : app_(app), router_(router), prompt_(this, 0), project_(model_),
      build_(prompt_, model_, app.Folders().bin, app.Folders().include), debugBar_(std::make_unique<FrameDebugBar>()) {
    model_.Recent().Read(app_.Profile());
    model_.SetInstallFolders(app_.Folders());
}

CMainFrame::~CMainFrame() {
    // The documents closing below leave the menu bar as it is.
    closing_ = true;
    app_.ForgetMainFrame();
    // Documents closing below must not reach the assembler project over parts already gone.
    project_.AttachAssemblerProject(nullptr);
    bridge_.reset();
    frameCommands_.reset();
    listingParts_.reset();
    sourceBuild_.reset();
    projectCommands_.reset();
    projectServices_.reset();
    model_.SetLibraryIndexLoader(nullptr);
    libraryIndex_.reset();
    sources_.reset();
    documents_.reset();
    panes_.reset();
    delete buildPane_;
    router_.SetActiveView(nullptr);
    router_.SetFrame(nullptr);
}

DocumentsIf& CMainFrame::Documents() {
    return sources_->Engines();
}

bool CMainFrame::Create() {
    if (!wxFrame::Create(nullptr, wxID_ANY, ToWx(model_.WindowTitle()), wxDefaultPosition, wxSize(1000, 700)))
        return false;
    SetIcons(ProgramIcons());
    model_.titleChanged = [this](const std::string&) { UpdateTitle(); };
    router_.SetFrame(this);

    SetMenuFor(FrameMenuId::NoDocument);

    wxStatusBar* status = CreateStatusBar(static_cast<int>(std::size(StatusWidths)));
    if (!status)
        return false;
    status->SetStatusWidths(static_cast<int>(std::size(StatusWidths)), StatusWidths);
    SetStatusText("Ready", 0);
    progressWindow_ = new StatusProgressWindow(status, ProgressField);

    wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
    if (!toolbar)
        return false;
    for (const ToolbarButton& button : FrameToolbar()) {
        if (button.id == 0)
            toolbar->AddSeparator();
        else
            toolbar->AddTool(ToWxId(button.id), button.tip, DrawToolIcon(button.icon), button.tip);
    }
    toolbar->Realize();

    panes_ = std::make_unique<WxPaneHost>(this);
    documents_ = std::make_unique<WxDocumentRegistry>(this, router_);
    panes_->SetCentre(documents_->Notebook());
    sources_ = std::make_unique<FrameDocuments>(this, *documents_, project_, build_, prompt_);
    sources_->Views().commands = this;
    paneDocuments_ = std::make_unique<BuildPaneDocuments>(BuildPaneDocumentsParts{
        sources_->Documents(), project_, [this](const std::string& path) { return app_.OpenDocumentFile(path) != 0; },
        [this] { return sources_ ? sources_->ActiveDocument() : nullptr; },
        [this] { return build_.OutputImagePath(); }});
    buildPane_ = new CBuildPane(this, *paneDocuments_, prompt_, lines_, project_);
    sources_->buildMessages = [this](const std::string& path) {
        std::vector<BuildMessageMark> marks;
        if (const auto* entries =
                buildPane_->Model().Messages().FindFile(PathMakeRelative(path, project_.ProjectFolder())))
            for (const FileLineMessages::LineEntry& entry : *entries)
                marks.push_back({entry.line, entry.kind, entry.text});
        return marks;
    };
    // The debug bar docks left or right, the two output panes top or bottom; all start hidden.
    panes_->AddPane(DebugBarPane, new wxPanel(this), "Processor Registers", PaneDock::Right);
    panes_->AddPane(OutputPane, new wxPanel(this), "Assembly Project / Debug", PaneDock::Bottom);
    panes_->AddPane(BuildPane, buildPane_, "Project / Debug", PaneDock::Bottom);
    panes_->Manager().GetPane(DebugBarPane).TopDockable(false).BottomDockable(false);
    panes_->Manager().GetPane(OutputPane).LeftDockable(false).RightDockable(false);
    panes_->Manager().GetPane(BuildPane).LeftDockable(false).RightDockable(false);
    // Tall enough for a build's last lines with the tabs and the project line above them.
    for (const char* pane : {OutputPane, BuildPane})
        panes_->Manager().GetPane(pane).BestSize(240, OutputPaneHeight);
    for (const char* pane : {DebugBarPane, OutputPane, BuildPane})
        panes_->Show(pane, false);
    // The build pane's controls wait until a project, a build or the user shows it.
    panes_->MakeOnFirstShow(BuildPane, [this] { buildPane_->MakeControls(); });
    ApplyVisualStyle(app_.Settings().visualStyle, *panes_, *documents_);
    documents_->SetColouredTabs(app_.Settings().tabColors != 0);
    build_.Attach(
        sources_->Engines(),
        [this](bool running) {
            panes_->Show(DebugBarPane, running);
            // A program debugged without a project reports in the output pane; the project's own
            // pane stays as its close left it.
            if (running)
                panes_->Show(project_.ProjectOpen() ? BuildPane : OutputPane, true);
        },
        &buildPane_->Model(), buildPane_);
    build_.SetAutoDocument([this] { return app_.Settings().autoDoc != 0; });
    sources_->tabsChanged = [this] { ShowMenuForDocuments(); };
    sources_->titleChanged = [this] { UpdateTitle(); };
    sources_->offerRecentFile = [this](const std::string& path) { app_.AddToRecentFileList(path); };
    sources_->editStyle = &editStyle_;
    SetEditStyle(app_.Settings().editStyle);
    projectServices_ =
        std::make_unique<FrameProjectServices>(this, *sources_, *documents_, *buildPane_, model_, prompt_,
                                               app_.Profile(), ConfigFolder(app_.Profile(), app_.Folders().root));
    // The installed boards from the start; a project load and a saved .BDL read them again.
    projectServices_->Boards().Rebuild();
    build_.SetBoardList(&projectServices_->Boards());
    build_.SetQspiSources(&projectServices_->Boards(), DriverFolder(app_.Profile(), app_.Folders().root));
    sources_->reloadBoards = [this] {
        if (projectServices_)
            ReloadBoardDefinitions(projectServices_->Boards(), model_, prompt_);
    };
    project_.AttachServices(projectServices_->Services());
    project_.showBuildPane = [this](bool shown) {
        if (panes_)
            panes_->Show(BuildPane, shown);
    };
    project_.AttachBuild(build_);
    project_.clearBuildCurrent = [this] { build_.ClearBuildCurrent(); };
    project_.selectedTreeItem = [this] { return projectServices_->SelectedTreeItem(); };
    projectServices_->deleteHexFile = [this] { project_.DeleteHexFile(); };
    projectServices_->focusEditor = [this] { timers_.Post([this] { FocusActiveEditor(); }); };
    projectDialogs_ = std::make_unique<WxProjectDialogs>(this, prompt_, app_.Profile(), app_.Settings().noAsk);
    projectCommands_ = std::make_unique<ProjectCommands>(ProjectCommandsParts{
        model_, project_, projectServices_->Services(), build_, *projectDialogs_, app_.Profile(),
        [this](const std::string& path) { app_.OpenDocumentFile(path); },
        [this](bool shown) {
            if (panes_)
                panes_->Show(OutputPane, shown);
        },
        [this] { build_.DeleteCObjects(); }, [this] { build_.DeleteAsmObjects(); }, &optimiserService_});
    // A tab's close button closes its document as File Close does, after the click has been
    // handled: the document's questions may keep the tab.
    documents_->canClose = [this](wxWindow* page) {
        if (WxSourceView* view = sources_->ViewOf(page))
            PostClose(view->Document());
        return false;
    };
    RestoreWorkspace();

    BuildCommands();
    AddDocumentCommands();
    AddBuildCommands();
    AddSourceViewCommands();
    AddFrameCommands();
    AttachLibraryIndex();
    AttachDebugViews();
    AttachTargetTools();
    AttachDebugBar();
    AttachAssemblerProject();
    AttachTrace();
    AttachDebugSession();
    AttachDebuggerService();
    AttachHover();
    AttachCallStack();
    bridge_ = std::make_unique<WxCommandBridge>(this, router_);
    std::vector<std::string> refusedKeys;
    SetAcceleratorTable(BuildAcceleratorTable(FrameKeys(), refusedKeys));
    bridge_->ClaimKeys(FrameClaimedKeys(), refusedKeys);
    for (const std::string& key : refusedKeys)
        std::fprintf(stderr, "qorlan: key not available: %s\n", key.c_str());
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
    Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
    documents_->Notebook()->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, &CMainFrame::OnPageClosed, this);
    documents_->Notebook()->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& event) {
        event.Skip();
        UpdateTitle();
    });

    if (app_.Settings().checkUpdates) {
        timers_.SetTimer(this, UpdateCheckTimerId, UpdateCheckDelayMs, [this] {
            timers_.KillTimer(this, UpdateCheckTimerId);
            if (checkForUpdate)
                checkForUpdate(false);
        });
    }
    return true;
}

void CMainFrame::BuildCommands() {
    CommandTable& t = Commands();
    ProfileSettings& s = app_.Settings();

    t.On(cmd::ViewToolbar, [this](CommandId) {
        if (wxToolBar* bar = GetToolBar()) {
            bar->Show(!bar->IsShown());
            SendSizeEvent();
        }
    });
    t.Update(cmd::ViewToolbar, [this](CommandUi& ui) { ui.SetCheck(GetToolBar() && GetToolBar()->IsShown()); });
    t.On(cmd::ViewStatusBar, [this](CommandId) {
        if (wxStatusBar* bar = GetStatusBar()) {
            bar->Show(!bar->IsShown());
            SendSizeEvent();
        }
    });
    t.Update(cmd::ViewStatusBar, [this](CommandUi& ui) { ui.SetCheck(GetStatusBar() && GetStatusBar()->IsShown()); });

    t.OnRange(cmd::FirstTheme, cmd::LastTheme, [this, &s](CommandId id) {
        s.visualStyle = static_cast<int32_t>(id - cmd::FirstTheme);
        ApplyVisualStyle(s.visualStyle, *panes_, *documents_);
        Refresh();
    });
    t.UpdateRange(cmd::FirstTheme, cmd::LastTheme,
                  [&s](CommandUi& ui) { ui.SetRadio(ui.Id() == cmd::FirstTheme + CommandId(s.visualStyle)); });
    for (const BuiltinStyle& style : BuiltinStyles) {
        t.On(CommandId(style.command), [this, &style](CommandId) { SetEditStyle(style.key); });
        t.Update(CommandId(style.command), [&s, &style](CommandUi& ui) { ui.SetCheck(s.editStyle == style.key); });
    }
    t.On(cmd::ColouredTabs, [this, &s](CommandId) {
        s.tabColors = s.tabColors ? 0 : 1;
        documents_->SetColouredTabs(s.tabColors != 0);
    });
    t.Update(cmd::ColouredTabs, [&s](CommandUi& ui) { ui.SetCheck(s.tabColors != 0); });

    t.On(cmd::ProjectBar, [this](CommandId) { panes_->Toggle(project_.ProjectOpen() ? BuildPane : OutputPane); });
    t.Update(cmd::ProjectBar, [this](CommandUi& ui) {
        ui.Enable(project_.ProjectOpen() || !project_.AssemblerProjectName().empty() || panes_->IsShown(OutputPane));
        ui.SetCheck(panes_->IsShown(project_.ProjectOpen() ? BuildPane : OutputPane));
    });
    t.On(cmd::RegistersBar, [this](CommandId) { panes_->Toggle(DebugBarPane); });
    t.Update(cmd::RegistersBar, [this](CommandUi& ui) {
        ui.Enable(build_.DebugSessionActive());
        ui.SetCheck(panes_->IsShown(DebugBarPane));
    });

    projectCommands_->AddTo(t);
    for (size_t i = 0; i < RecentProjects::Count; ++i)
        t.On(RecentProjectCommandIds[i],
             [this, i](CommandId) { OpenRecentProject(model_.Recent(), i, project_, build_); });
    // Menu 120 shows the first entry's item grayed while it holds its placeholder.
    t.Update(RecentProjectCommandIds[0], [this](CommandUi& ui) {
        ui.Enable(menuId_ != FrameMenuId::NoDocument || !model_.Recent().Entry(0).empty());
    });
}

void CMainFrame::SetMenuFor(FrameMenuId id) {
    if (GetMenuBar() && id == menuId_)
        return;
    menuId_ = id;
    wxMenuBar* old = GetMenuBar();
    std::vector<std::string> refused;
    recentListsShown_ = RecentListsShown();
    wxMenuBar* bar = BuildMenuBar(FrameMenuWithRecent(id, app_.RecentFiles(), model_.Recent()), refused);
    for (const std::string& text : refused)
        std::fprintf(stderr, "qorlan: menu item without a window id: %s\n", text.c_str());
    SetMenuBar(bar);
    TakeMenuKeysAtOnce(*this);
    // The command that opened or closed a document may be running from an item of the bar
    // replaced: that bar goes once the event in hand has been handled.
    if (old) {
        retiredMenuBars_.emplace_back(old);
        timers_.Post([this] { retiredMenuBars_.clear(); });
    }
    int project = bar->FindMenu("Project");
    projectMenu_ = project == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(project));
    fileMenu_ = bar->GetMenuCount() ? bar->GetMenu(0) : nullptr;
    FillDocumentationAndTools();
}

std::string CMainFrame::RecentListsShown() const {
    std::string shown;
    for (const std::string& file : app_.RecentFiles().Entries())
        shown += file + '\n';
    shown += '\n';
    for (size_t i = 0; i < RecentProjects::Count; ++i)
        shown += model_.Recent().Entry(i) + '\n';
    return shown;
}

// Runs when the program is idle, so after the command that changed a list has returned and
// never while a popup is open (nothing changes the lists then). The lists are written to the
// settings file as they change.
void CMainFrame::RefreshRecentMenus() {
    std::string shown = RecentListsShown();
    if (shown == recentListsShown_)
        return;
    recentListsShown_ = shown;
    // A changed list goes to the settings file at once, not only at exit.
    model_.Recent().Write(app_.Profile());
    std::string error;
    if (!app_.SaveProfile(error))
        std::fprintf(stderr, "qorlan: cannot write the settings: %s\n", error.c_str());
    std::vector<MenuItem> bar = FrameMenuWithRecent(menuId_, app_.RecentFiles(), model_.Recent());
    for (const MenuItem& popup : bar) {
        if (popup.text == "&File" && fileMenu_)
            ReplaceMenuItemsFrom(fileMenu_, 0, popup.items);
        if (popup.text == "&Project" && projectMenu_)
            ReplaceMenuItemsFrom(projectMenu_, RecentProjectMenuPosition, popup.items);
    }
}

void CMainFrame::UpdateTitle() {
    CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr;
    wxString title = ToWx(MainFrameTitle(model_.WindowTitle(), document ? document->Title() : std::string()));
    if (GetTitle() != title)
        SetTitle(title);
}

void CMainFrame::SetEditStyle(const std::string& name) {
    if (!editStyle_.Select(name, ConfigFolder(app_.Profile(), app_.Folders().root)))
        return;
    app_.Settings().editStyle = name;
    editStyle_.ApplyToViews(sources_->Documents());
    // A style configuration sets every keyword list: the library names go back in.
    if (libraryIndex_)
        libraryIndex_->UpdateApiKeywords();
}

void CMainFrame::RestoreWorkspace() {
    WorkspaceLayout layout = ReadWorkspaceLayout(app_.Profile());
    if (!layout.panes.empty() && !panes_->LoadLayout(layout.panes))
        std::fprintf(stderr, "qorlan: the saved pane layout cannot be read; the panes start as created\n");
    GetToolBar()->Show(layout.toolbarShown);
    GetStatusBar()->Show(layout.statusBarShown);
    SendSizeEvent();
}

void CMainFrame::KeepWorkspace() {
    WorkspaceLayout layout;
    layout.toolbarShown = GetToolBar() && GetToolBar()->IsShown();
    layout.statusBarShown = GetStatusBar() && GetStatusBar()->IsShown();
    layout.panes = panes_->SaveLayout();
    WriteWorkspaceLayout(layout, app_.Profile());
}

// Closing waits until the event in hand has been handled: the command or the click that asked
// for it may come from the very tab that goes. The document may have gone meanwhile.
void CMainFrame::PostClose(CQorDoc* document) {
    if (!document)
        return;
    timers_.Post([this, document] {
        if (!sources_)
            return;
        for (CQorDoc* open : sources_->Documents().Documents())
            if (open == document) {
                document->Close();
                return;
            }
    });
}

// File Close, Save and Save As act on the document of the selected tab.
void CMainFrame::AddDocumentCommands() {
    CommandTable& t = Commands();
    auto active = [this] { return sources_ ? sources_->ActiveDocument() : nullptr; };
    auto enableWithDocument = [active](CommandUi& ui) { ui.Enable(active() != nullptr); };
    t.On(cmd::FileClose, [this, active](CommandId) { PostClose(active()); });
    t.Update(cmd::FileClose, enableWithDocument);
    t.On(cmd::FileSave, [active](CommandId) {
        if (CQorDoc* document = active())
            document->OnSave();
    });
    t.Update(cmd::FileSave, enableWithDocument);
    t.On(cmd::FileSaveAs, [active](CommandId) {
        if (CQorDoc* document = active())
            document->OnSaveAs();
    });
    t.Update(cmd::FileSaveAs, enableWithDocument);
}

// The tags and Toggle Source/Listing act on the source view of the selected tab.
void CMainFrame::AddSourceViewCommands() {
    CommandTable& t = Commands();
    auto active = [this] { return sources_ ? sources_->ActiveView() : nullptr; };
    AddTagCommands(t, sources_->TagA(), sources_->TagB(), active);
    listingParts_ = std::make_unique<SourceListingParts>(
        SourceListingParts{sources_->Views(), project_, build_, prompt_, active,
                           [this](const std::string& path) { return app_.OpenDocumentFile(path) != 0; },
                           [this] { return sourceBuild_ ? &sourceBuild_->Directory() : nullptr; },
                           [this] {
                               return LocatedPlace{paneDocuments_->LocatedPath(), paneDocuments_->LocatedLine()};
                           }});
    t.On(cmd::ToggleSourceListing, [this](CommandId) { ToggleSourceListing(*listingParts_, -1); });
    t.Update(cmd::ToggleSourceListing, [active](CommandUi& ui) { ui.Enable(active() != nullptr); });
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (closing_) {
        event.Skip();
        return;
    }
    // A timer may fire inside a wait of the event loop that holds the window's own events back:
    // Paste's update rule waits so for the clipboard's answer while the tool bar is being updated.
    // Closing there would close the documents under the handlers still running, so the close is
    // posted: the wait holds the posted call back until it is over.
    if (const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        loop && loop->IsYielding() && !loop->IsEventAllowedInsideYield(wxEVT_CATEGORY_UI)) {
        const bool force = !event.CanVeto();
        if (event.CanVeto())
            event.Veto();
        timers_.Post([this, force] { Close(force); });
        return;
    }
    if (sources_ && event.CanVeto()) {
        for (CQorDoc* document : sources_->Documents().Documents()) {
            if (!document->SaveModified()) {
                event.Veto();
                return;
            }
        }
        // Each document has been saved or let go by the user: closing the project's documents
        // below must not ask again.
        for (CQorDoc* document : sources_->Documents().Documents())
            document->SetModifiedFlag(false);
    }
    closing_ = true;
    KeepWorkspace();
    FrameCloseState state;
    state.show = IsIconized() ? WindowShow::Minimised : IsMaximized() ? WindowShow::Maximised : WindowShow::Normal;
    wxRect r = GetRect();
    state.windowRect = ScreenRect{r.x, r.y, int64_t(r.x) + r.width, int64_t(r.y) + r.height};
    auto paneState = [this](const char* name) {
        PaneCloseState pane;
        wxAuiPaneInfo& info = panes_->Manager().GetPane(name);
        if (info.IsOk() && info.IsFloating()) {
            pane.floating = true;
            pane.left = info.floating_pos.x;
            pane.top = info.floating_pos.y;
        }
        return pane;
    };
    state.debugBar = paneState(DebugBarPane);
    state.buildPane = paneState(BuildPane);
    state.outputPane = paneState(OutputPane);
    CloseMainFrame(project_, build_, app_.Settings(), state);

    timers_.KillTimer(this, UpdateCheckTimerId);
    // The frame's parts go with the frame, once the loop deletes it: the close may come from a
    // command of these very parts (File Exit) with their handlers still on the stack, and idle
    // updates of the menus and tools may still ask them for their state until then.
    Hide();
    Destroy();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
    if (!event.GetActive()) {
        event.Skip();
        return;
    }
    if (!modifiedCheck_.OnFocus(Clock().NowMilliseconds()))
        return;
    event.Skip();
    timers_.Post([this] { modifiedCheck_.Run(WatchedDocuments(), prompt_); });
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        app_.OpenDocumentFile(FromWx(event.GetFiles()[i]));
}

std::vector<WatchedDocumentIf*> CMainFrame::WatchedDocuments() const {
    std::vector<WatchedDocumentIf*> watched;
    if (sources_)
        for (WxSourceView* view : sources_->Pages())
            watched.push_back(view);
    return watched;
}

void CMainFrame::OnPageClosed(wxAuiNotebookEvent& event) {
    event.Skip();
    ShowMenuForDocuments();
}

// The menu bar (and with it the keys of its items: Ctrl+S, F7) follows the documents as a tab
// comes or goes, before the user's next key is read. A call posted for it was seen to run only
// after the typing that followed.
void CMainFrame::ShowMenuForDocuments() {
    if (closing_ || !documents_)
        return;
    SetMenuFor(documents_->Count() ? FrameMenuId::SourceDocument : FrameMenuId::NoDocument);
    UpdateTitle();
}

DocumentId CMainFrame::OpenDocument(const std::string& path) {
    CQorDoc* document = sources_->Documents().OpenDocumentFile(path);
    if (!document)
        return 0;
    std::vector<CQorDoc*> open = sources_->Documents().Documents();
    for (size_t i = 0; i < open.size(); ++i)
        if (open[i] == document)
            return static_cast<DocumentId>(i + 1);
    return 0;
}

void CMainFrame::BeginStatusProgress(int32_t total) {
    progressWindow_->Apply(progress_.Begin(progressWindow_->FitToField(), total));
}

void CMainFrame::SetStatusProgress(int32_t position) {
    progressWindow_->Apply(progress_.Set(position));
}

// The lock keys' indicators and the active view's overtype indicator.
void CMainFrame::RefreshLockIndicators() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    const struct {
        int field;
        wxKeyCode key;
        const char* text;
    } locks[] = {{4, WXK_CAPITAL, "CAP"}, {5, WXK_NUMLOCK, "NUM"}, {6, WXK_SCROLL, "SCRL"}};
    for (const auto& lock : locks) {
        wxString text = wxGetKeyState(lock.key) ? lock.text : "";
        if (bar->GetStatusText(lock.field) != text)
            bar->SetStatusText(text, lock.field);
    }
    CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr;
    CScintillamfcView* view = document ? document->GetFirstView() : nullptr;
    wxString overtype = view ? ToWx(view->OvertypeText()) : wxString();
    if (bar->GetStatusText(OvertypeField) != overtype)
        bar->SetStatusText(overtype, OvertypeField);
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    RefreshLockIndicators();
    RefreshRecentMenus();
    KeepFocusOnScreen();
}

// At start wx gives the focus to the first control of the frame, which sits in a pane that is
// hidden; the window system then delivers no key to it, and the frame's keys (Ctrl+N, Ctrl+O)
// did nothing until a document was clicked. A focus that is not on the screen goes to the
// selected document, or to the documents' notebook itself while none is open (which takes the
// focus only when told that it may).
void CMainFrame::KeepFocusOnScreen() {
    // With the hidden panes' controls not made yet, an active frame may start with no focus at all.
    wxWindow* focus = FindFocus();
    if (focus == nullptr ? !IsActive() : focus->IsShownOnScreen() || wxGetTopLevelParent(focus) != this)
        return;
    wxAuiNotebook* notebook = documents_->Notebook();
    if (wxWindow* page = notebook->GetCurrentPage()) {
        page->SetFocus();
        return;
    }
    // The notebook passes a focus on to its children (none now); the window's own call keeps it.
    notebook->SetCanFocus(true);
    notebook->wxWindow::SetFocus();
}

namespace {

void DescribeCheckedItems(const wxMenu* menu, const std::string& path, std::vector<std::string>& lines) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        std::string label = path + "/" + FromWx(item->GetItemLabelText());
        if (item->IsSubMenu())
            DescribeCheckedItems(item->GetSubMenu(), label, lines);
        else if (item->IsCheckable() && item->IsChecked())
            lines.push_back("checked " + label);
    }
}

} // namespace

std::vector<std::string> CMainFrame::DescribeForReport() {
    std::vector<std::string> lines;
    lines.push_back("title " + FromWx(GetTitle()));
    // The menus as they would show when opened: their update rules run first.
    DoMenuUpdates();
    if (wxMenuBar* bar = GetMenuBar()) {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            lines.push_back("menu " + FromWx(bar->GetMenuLabelText(i)));
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            DescribeCheckedItems(bar->GetMenu(i), FromWx(bar->GetMenuLabelText(i)), lines);
    }
    // The recent files as the File menu holds them before it is ever opened (not the placeholder
    // of an empty list).
    if (fileMenu_)
        for (const wxMenuItem* item : fileMenu_->GetMenuItems()) {
            CommandId id = FromWxId(item->GetId());
            std::string label = FromWx(item->GetItemLabelText());
            if (id >= RecentFileList::FirstCommand && id < RecentFileList::FirstCommand + RecentFileList::Capacity &&
                label != "Recent File")
                lines.push_back("recent " + label);
        }
    if (documents_) {
        wxAuiNotebook* notebook = documents_->Notebook();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            lines.push_back("tab " + FromWx(notebook->GetPageText(i)));
    }
    if (panes_)
        for (const char* pane : {DebugBarPane, OutputPane, BuildPane})
            if (panes_->IsShown(pane))
                lines.push_back(std::string("pane ") + pane);
    if (ProjectPaneModel* output = debugBar_->Pane(); output && panes_ && panes_->IsShown(OutputPane)) {
        lines.push_back("output-tab " + output->TabTitles()[static_cast<size_t>(output->CurrentTab())]);
        for (const std::string& line : output->ListLines())
            lines.push_back("output " + line);
    }
    if (projectServices_)
        for (const std::string& item : projectServices_->DescribeTree())
            lines.push_back("tree " + item);
    if (buildPane_) {
        const BuildListIf* list = buildPane_->FindList(BuildListControlId);
        for (int i = 0; i < list->Count(); ++i)
            lines.push_back("build " + list->ItemText(i));
    }
    if (GetStatusBar())
        lines.push_back("status " + FromWx(GetStatusBar()->GetStatusText(0)));
    return lines;
}

} // namespace qor

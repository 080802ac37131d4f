// The main window: bars, panes, tabs, command routing and the frame's own handlers.
#include "shell/wx/app/MainFrame.h"

#include "common/Paths.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxPalette.h"
#include "platform/wx/WxText.h"
#include "shell/MainFrameClose.h"
#include "shell/wx/app/MenuBarBuilder.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/app/SourceTab.h"
#include "shell/wx/app/StatusProgressWindow.h"
#include "shell/wx/app/ToolbarIcons.h"

#include <cstdio>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace qor {

namespace {

constexpr uint32_t UpdateCheckTimerId = 10373;
constexpr uint32_t UpdateCheckDelayMs = 3000;
constexpr int ProgressField = 2;
// Field widths: message, line, progress, stretching, CAP, NUM, SCRL.
const int StatusWidths[] = {380, 100, 400, -1, 40, 40, 40};

const MonotonicClock& Clock() {
  static const MonotonicClock clock;
  return clock;
}

} // namespace

CMainFrame::CMainFrame(CQorApp& app, CommandRouter& router)
    : app_(app), router_(router), prompt_(this, 0), project_(prompt_), build_(prompt_) {
  model_.Recent().Read(app_.Profile());
  model_.SetInstallFolders(app_.Folders());
}

CMainFrame::~CMainFrame() {
  app_.ForgetMainFrame();
  bridge_.reset();
  documents_.reset();
  panes_.reset();
  router_.SetActiveView(nullptr);
  router_.SetFrame(nullptr);
}

bool CMainFrame::Create() {
  if (!wxFrame::Create(nullptr, wxID_ANY, ToWx(model_.WindowTitle()), wxDefaultPosition, wxSize(1000, 700)))
    return false;
  model_.titleChanged = [this](const std::string& title) { SetTitle(ToWx(title)); };
  router_.SetFrame(this);

  SetMenuFor(FrameMenuId::NoDocument);

  wxStatusBar* status = CreateStatusBar(static_cast<int>(std::size(StatusWidths)));
  if (!status) return false;
  status->SetStatusWidths(static_cast<int>(std::size(StatusWidths)), StatusWidths);
  SetStatusText("Ready", 0);
  progressWindow_ = new StatusProgressWindow(status, ProgressField);

  wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
  if (!toolbar) return false;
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
  // The debug bar docks left or right, the two output panes top or bottom; all start hidden.
  panes_->AddPane(DebugBarPane, new wxPanel(this), "Processor Registers", PaneDock::Right);
  panes_->AddPane(OutputPane, new wxPanel(this), "Assembly Project / Debug", PaneDock::Bottom);
  panes_->AddPane(BuildPane, new wxPanel(this), "Project / Debug", PaneDock::Bottom);
  panes_->Manager().GetPane(DebugBarPane).TopDockable(false).BottomDockable(false);
  panes_->Manager().GetPane(OutputPane).LeftDockable(false).RightDockable(false);
  panes_->Manager().GetPane(BuildPane).LeftDockable(false).RightDockable(false);
  for (const char* pane : {DebugBarPane, OutputPane, BuildPane}) panes_->Show(pane, false);
  ApplyVisualStyle(app_.Settings().visualStyle, *panes_, *documents_);

  BuildCommands();
  bridge_ = std::make_unique<WxCommandBridge>(this, router_);
  std::vector<std::string> refusedKeys;
  SetAcceleratorTable(BuildAcceleratorTable(FrameKeys(), refusedKeys));
  bridge_->ClaimKeys(FrameClaimedKeys(), refusedKeys);
  for (const std::string& key : refusedKeys) std::fprintf(stderr, "qorlan: key not available: %s\n", key.c_str());
  Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
  documents_->Notebook()->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, &CMainFrame::OnPageClosed, this);

  if (app_.Settings().checkUpdates) {
    timers_.SetTimer(this, UpdateCheckTimerId, UpdateCheckDelayMs, [this] {
      timers_.KillTimer(this, UpdateCheckTimerId);
      if (checkForUpdate) checkForUpdate(false);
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
  t.On(cmd::ColouredTabs, [&s](CommandId) { s.tabColors = s.tabColors ? 0 : 1; });
  t.Update(cmd::ColouredTabs, [&s](CommandUi& ui) { ui.SetCheck(s.tabColors != 0); });

  struct Toggle {
    CommandId id;
    int32_t ProfileSettings::*value;
  };
  for (Toggle toggle : {Toggle{7221, &ProfileSettings::autoComplete}, Toggle{7222, &ProfileSettings::autoCallTip},
                        Toggle{7223, &ProfileSettings::autoDoc}, Toggle{7224, &ProfileSettings::apiHighlight}}) {
    t.On(toggle.id, [&s, toggle](CommandId) { s.*toggle.value = s.*toggle.value ? 0 : 1; });
    t.Update(toggle.id, [&s, toggle](CommandUi& ui) { ui.SetCheck(s.*toggle.value != 0); });
  }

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

  for (size_t i = 0; i < RecentProjects::Count; ++i)
    t.On(RecentProjectCommandIds[i], [this, i](CommandId) { OpenRecentProject(model_.Recent(), i, project_, build_); });
  // Menu 120 shows the first entry's item grayed while it holds its placeholder.
  t.Update(RecentProjectCommandIds[0], [this](CommandUi& ui) {
    ui.Enable(menuId_ != FrameMenuId::NoDocument || !model_.Recent().Entry(0).empty());
  });
}

void CMainFrame::SetMenuFor(FrameMenuId id) {
  if (GetMenuBar() && id == menuId_) return;
  menuId_ = id;
  wxMenuBar* old = GetMenuBar();
  std::vector<std::string> refused;
  wxMenuBar* bar = BuildMenuBar(FrameMenu(id), refused);
  for (const std::string& text : refused) std::fprintf(stderr, "qorlan: menu item without a window id: %s\n", text.c_str());
  SetMenuBar(bar);
  delete old;
  int project = bar->FindMenu("Project");
  projectMenu_ = project == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(project));
  fileMenu_ = bar->GetMenuCount() ? bar->GetMenu(0) : nullptr;
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event) {
  event.Skip();
  if (fileMenu_ && event.GetMenu() == fileMenu_)
    ReplaceMenuItemsFrom(fileMenu_, 0, app_.RecentFiles().FilePopupWithEntries(FrameMenu(menuId_).at(0).items));
  if (projectMenu_ && event.GetMenu() == projectMenu_)
    ReplaceMenuItemsFrom(projectMenu_, RecentProjectMenuPosition,
                         ProjectPopupWithRecent(ProjectPopupItems(menuId_), model_.Recent()));
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  if (closing_) {
    event.Skip();
    return;
  }
  closing_ = true;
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
  bridge_.reset();
  documents_.reset();
  panes_.reset();
  Destroy();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
  if (!event.GetActive()) {
    event.Skip();
    return;
  }
  if (!modifiedCheck_.OnFocus(Clock().NowMilliseconds())) return;
  event.Skip();
  timers_.Post([this] { modifiedCheck_.Run(WatchedDocuments(), prompt_); });
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) app_.OpenDocumentFile(FromWx(event.GetFiles()[i]));
}

SourceTab* CMainFrame::TabOf(wxWindow* page) const { return dynamic_cast<SourceTab*>(page); }

std::vector<WatchedDocumentIf*> CMainFrame::WatchedDocuments() const {
  std::vector<WatchedDocumentIf*> watched;
  if (documents_)
    for (wxWindow* page : documents_->Pages())
      if (SourceTab* tab = TabOf(page)) watched.push_back(tab);
  return watched;
}

void CMainFrame::OnPageClosed(wxAuiNotebookEvent& event) {
  event.Skip();
  ScheduleMenuSwitch();
}

// The menu bar changes after the event in hand: the command that opened or closed a document
// may be running from the very menu that is replaced.
void CMainFrame::ScheduleMenuSwitch() {
  timers_.Post([this] {
    if (documents_) SetMenuFor(documents_->Count() ? FrameMenuId::SourceDocument : FrameMenuId::NoDocument);
  });
}

DocumentId CMainFrame::OpenDocument(const std::string& path) {
  std::vector<wxWindow*> pages = documents_->Pages();
  if (!path.empty()) {
    for (size_t i = 0; i < pages.size(); ++i) {
      SourceTab* tab = TabOf(pages[i]);
      if (tab && !tab->Path().empty() && IsSameFile(tab->Path(), path)) {
        documents_->Activate(pages[i]);
        return static_cast<DocumentId>(i + 1);
      }
    }
  }
  std::string resolved = path.empty() ? path : ResolveExistingPath(path);
  auto* tab = new SourceTab(documents_->Notebook(), resolved.empty() ? path : resolved);
  if (!path.empty() && !tab->Load()) {
    tab->Destroy();
    prompt_.MessageBox(path + ": cannot open file", "Qorlan", PromptButtons::Ok, PromptIcon::Error);
    return 0;
  }
  // Closing waits until the command that asked for it has returned: the tab's own command table
  // is running it.
  tab->Commands().On(cmd::FileClose, [this, tab](CommandId) {
    timers_.Post([this, tab] {
      if (documents_ && documents_->Close(tab)) ScheduleMenuSwitch();
    });
  });
  documents_->Open(tab, tab, tab->Title());
  ScheduleMenuSwitch();
  return static_cast<DocumentId>(documents_->Count());
}

void CMainFrame::BeginStatusProgress(int32_t total) {
  progressWindow_->Apply(progress_.Begin(progressWindow_->FitToField(), total));
}

void CMainFrame::SetStatusProgress(int32_t position) { progressWindow_->Apply(progress_.Set(position)); }

void CMainFrame::RefreshLockIndicators() {
  wxStatusBar* bar = GetStatusBar();
  if (!bar) return;
  const struct {
    int field;
    wxKeyCode key;
    const char* text;
  } locks[] = {{4, WXK_CAPITAL, "CAP"}, {5, WXK_NUMLOCK, "NUM"}, {6, WXK_SCROLL, "SCRL"}};
  for (const auto& lock : locks) {
    wxString text = wxGetKeyState(lock.key) ? lock.text : "";
    if (bar->GetStatusText(lock.field) != text) bar->SetStatusText(text, lock.field);
  }
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  RefreshLockIndicators();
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
  // The menus as they would show when opened: their update rules run first.
  DoMenuUpdates();
  if (wxMenuBar* bar = GetMenuBar()) {
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) lines.push_back("menu " + FromWx(bar->GetMenuLabelText(i)));
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
      DescribeCheckedItems(bar->GetMenu(i), FromWx(bar->GetMenuLabelText(i)), lines);
  }
  if (documents_) {
    wxAuiNotebook* notebook = documents_->Notebook();
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) lines.push_back("tab " + FromWx(notebook->GetPageText(i)));
  }
  if (panes_)
    for (const char* pane : {DebugBarPane, OutputPane, BuildPane})
      if (panes_->IsShown(pane)) lines.push_back(std::string("pane ") + pane);
  if (GetStatusBar()) lines.push_back("status " + FromWx(GetStatusBar()->GetStatusText(0)));
  return lines;
}

} // namespace qor

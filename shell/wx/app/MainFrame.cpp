// The main window: bars, panes, tabs, command routing and the frame's own handlers.
#include "shell/wx/app/MainFrame.h"

#include "common/Paths.h"
#include "platform/MonotonicClock.h"
#include "platform/Palette.h"
#include "shell/MainFrameClose.h"
#include "shell/wx/app/MenuBarBuilder.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/app/SourceTab.h"
#include "shell/wx/app/StatusProgressWindow.h"
#include "shell/wx/app/ToolbarIcons.h"

#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace qor {

namespace {

constexpr int UpdateCheckTimerId = 10373;
constexpr int UpdateCheckDelayMs = 3000;
constexpr int ProgressField = 2;
// Field widths: message, line, progress, stretching, CAP, NUM, SCRL.
const int StatusWidths[] = {380, 100, 400, -1, 40, 40, 40};

wxString Text(const std::string& text) { return wxString(text.data(), wxConvISO8859_1, text.size()); }
std::string Bytes(const wxString& text) {
  std::string out;
  for (wxUniChar c : text) out += static_cast<char>(c.GetValue() & 0xFF);
  return out;
}

wxColour Colour(const Rgb& rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

void CollectKinds(const std::vector<MenuItem>& items, std::set<CommandId>& checkable, std::set<CommandId>& grayed) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItemKind::Check || item.kind == MenuItemKind::Radio) checkable.insert(item.id);
    if (item.grayed) grayed.insert(item.id);
    CollectKinds(item.items, checkable, grayed);
  }
}

const MonotonicClock& Clock() {
  static const MonotonicClock clock;
  return clock;
}

} // namespace

CMainFrame::CMainFrame(CQorApp& app, CommandRouter& router)
    : app_(app), router_(router), prompt_(this), project_(prompt_), updateCheckTimer_(this, UpdateCheckTimerId) {
  recent_.Read(app_.Profile());
}

CMainFrame::~CMainFrame() {
  router_.SetActiveView(nullptr);
  router_.SetFrame(nullptr);
}

bool CMainFrame::Create() {
  if (!wxFrame::Create(nullptr, wxID_ANY, "Qorlan", wxDefaultPosition, wxSize(1000, 700))) return false;
  router_.SetFrame(this);
  panes_.SetManagedWindow(this);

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
      toolbar->AddTool(MenuItemIdFor(button.id), button.tip, DrawToolIcon(button.icon), button.tip);
  }
  toolbar->Realize();

  notebook_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
  panes_.AddPane(notebook_, wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
  panes_.AddPane(new wxPanel(this), wxAuiPaneInfo()
                                        .Name(DebugBarPane)
                                        .Caption("Processor Registers")
                                        .Right()
                                        .LeftDockable(true)
                                        .RightDockable(true)
                                        .TopDockable(false)
                                        .BottomDockable(false)
                                        .BestSize(260, 400)
                                        .Hide());
  panes_.AddPane(new wxPanel(this), wxAuiPaneInfo()
                                        .Name(OutputPane)
                                        .Caption("Assembly Project / Debug")
                                        .Bottom()
                                        .LeftDockable(false)
                                        .RightDockable(false)
                                        .BestSize(600, 200)
                                        .Hide());
  panes_.AddPane(new wxPanel(this), wxAuiPaneInfo()
                                        .Name(BuildPane)
                                        .Caption("Project / Debug")
                                        .Bottom()
                                        .LeftDockable(false)
                                        .RightDockable(false)
                                        .BestSize(600, 200)
                                        .Hide());
  ApplyVisualStyle();
  panes_.Update();

  BuildCommands();
  Bind(wxEVT_MENU, &CMainFrame::OnMenu, this, 1, 0x7FFE);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUi, this, 1, 0x7FFE);
  Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
  Bind(wxEVT_TIMER, &CMainFrame::OnUpdateCheckTimer, this, UpdateCheckTimerId);
  notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnPageChanged, this);
  notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, &CMainFrame::OnPageClosed, this);

  if (app_.Settings().checkUpdates) updateCheckTimer_.StartOnce(UpdateCheckDelayMs);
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
    ApplyVisualStyle();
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

  t.On(cmd::ProjectBar, [this](CommandId) { TogglePane(project_.ProjectOpen() ? BuildPane : OutputPane); });
  t.Update(cmd::ProjectBar, [this](CommandUi& ui) {
    const char* pane = project_.ProjectOpen() ? BuildPane : OutputPane;
    ui.Enable(project_.ProjectOpen() || !project_.AssemblerProjectName().empty() || PaneShown(OutputPane));
    ui.SetCheck(PaneShown(pane));
  });
  t.On(cmd::RegistersBar, [this](CommandId) { TogglePane(DebugBarPane); });
  t.Update(cmd::RegistersBar, [this](CommandUi& ui) {
    ui.Enable(project_.DebugSessionActive());
    ui.SetCheck(PaneShown(DebugBarPane));
  });

  for (size_t i = 0; i < RecentProjects::Count; ++i)
    t.On(RecentProjects::CommandIds[i], [this, i](CommandId) { OpenRecentProject(recent_, i, project_); });
}

void CMainFrame::SetMenuFor(FrameMenuId id) {
  if (GetMenuBar() && id == menuId_) return;
  menuId_ = id;
  wxMenuBar* old = GetMenuBar();
  wxMenuBar* bar = BuildMenuBar(id);
  SetMenuBar(bar);
  delete old;
  checkable_.clear();
  grayed_.clear();
  for (const MenuBarPopup& popup : FrameMenu(id)) CollectKinds(popup.items, checkable_, grayed_);
  int project = bar->FindMenu("Project");
  projectMenu_ = project == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(project));
}

void CMainFrame::ApplyVisualStyle() {
  const Palette& palette = PaletteForVisualStyle(app_.Settings().visualStyle);
  wxAuiDockArt* art = panes_.GetArtProvider();
  art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, Colour(palette.frame));
  art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, Colour(palette.caption));
  art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, Colour(palette.captionText));
  art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, Colour(palette.border));
  SetBackgroundColour(Colour(palette.frame));
  if (wxToolBar* bar = GetToolBar()) bar->SetBackgroundColour(Colour(palette.frame));
  if (wxStatusBar* bar = GetStatusBar()) {
    bar->SetBackgroundColour(Colour(palette.frame));
    bar->SetForegroundColour(Colour(palette.frameText));
  }
  if (notebook_) notebook_->SetBackgroundColour(Colour(palette.pane));
  for (const char* name : {DebugBarPane, OutputPane, BuildPane}) {
    wxAuiPaneInfo& pane = panes_.GetPane(name);
    if (pane.IsOk()) pane.window->SetBackgroundColour(Colour(palette.pane));
  }
  panes_.Update();
  Refresh();
}

bool CMainFrame::PaneShown(const char* name) {
  wxAuiPaneInfo& pane = panes_.GetPane(name);
  return pane.IsOk() && pane.IsShown();
}

void CMainFrame::TogglePane(const char* name) {
  wxAuiPaneInfo& pane = panes_.GetPane(name);
  if (!pane.IsOk()) return;
  pane.Show(!pane.IsShown());
  panes_.Update();
}

void CMainFrame::OnMenu(wxCommandEvent& event) {
  CommandId id = CommandForMenuItemId(event.GetId());
  if (id == 0 || !router_.Execute(id)) event.Skip();
}

void CMainFrame::OnUpdateUi(wxUpdateUIEvent& event) {
  CommandId id = CommandForMenuItemId(event.GetId());
  if (id == 0) {
    event.Skip();
    return;
  }
  if (grayed_.count(id)) {
    // The recent-project item is grayed only while it shows its placeholder text.
    bool placeholder = true;
    if (id == RecentProjects::CommandIds[0]) {
      wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(event.GetId()) : nullptr;
      placeholder = item && item->GetItemLabelText() == "Recent Project";
    }
    if (placeholder) {
      event.Enable(false);
      return;
    }
  }
  CommandState state = router_.QueryState(id);
  event.Enable(state.enabled);
  if (checkable_.count(id)) event.Check(state.check != 0);
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event) {
  event.Skip();
  if (!projectMenu_ || event.GetMenu() != projectMenu_) return;
  const std::vector<MenuItem>* items = nullptr;
  for (const MenuBarPopup& popup : FrameMenu(menuId_))
    if (popup.title == "&Project") items = &popup.items;
  if (!items) return;
  std::vector<MenuItem> shown = ProjectPopupWithRecent(*items, recent_);
  ReplaceMenuItemsFrom(projectMenu_, RecentProjectMenuPosition, shown);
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
    wxAuiPaneInfo& info = panes_.GetPane(name);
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
  CloseMainFrame(project_, app_.Settings(), state);

  updateCheckTimer_.Stop();
  router_.SetActiveView(nullptr);
  panes_.UnInit();
  Destroy();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
  if (!event.GetActive()) {
    event.Skip();
    return;
  }
  if (!modifiedCheck_.OnFocus(Clock().NowMilliseconds())) return;
  event.Skip();
  CallAfter([this] { RunModifiedCheck(); });
}

void CMainFrame::RunModifiedCheck() { modifiedCheck_.Run(WatchedDocuments(), prompt_); }

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) app_.OpenDocumentFile(Bytes(event.GetFiles()[i]));
}

SourceTab* CMainFrame::ActiveTab() const {
  int page = notebook_ ? notebook_->GetSelection() : wxNOT_FOUND;
  return page == wxNOT_FOUND ? nullptr : dynamic_cast<SourceTab*>(notebook_->GetPage(static_cast<size_t>(page)));
}

std::vector<WatchedDocumentIf*> CMainFrame::WatchedDocuments() const {
  std::vector<WatchedDocumentIf*> documents;
  for (size_t i = 0; notebook_ && i < notebook_->GetPageCount(); ++i)
    if (auto* tab = dynamic_cast<SourceTab*>(notebook_->GetPage(i))) documents.push_back(tab);
  return documents;
}

size_t CMainFrame::TabCount() const { return notebook_ ? notebook_->GetPageCount() : 0; }

void CMainFrame::DocumentsChanged() {
  router_.SetActiveView(ActiveTab());
  SetMenuFor(TabCount() ? FrameMenuId::SourceDocument : FrameMenuId::NoDocument);
}

void CMainFrame::OnPageChanged(wxAuiNotebookEvent& event) {
  event.Skip();
  router_.SetActiveView(ActiveTab());
}

void CMainFrame::OnPageClosed(wxAuiNotebookEvent& event) {
  event.Skip();
  DocumentsChanged();
}

DocumentId CMainFrame::OpenDocument(const std::string& path) {
  if (!path.empty()) {
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
      auto* tab = dynamic_cast<SourceTab*>(notebook_->GetPage(i));
      if (tab && IsSameFile(tab->Path(), path)) {
        notebook_->SetSelection(i);
        return static_cast<DocumentId>(i + 1);
      }
    }
  }
  std::string resolved = path.empty() ? path : ResolveExistingPath(path);
  auto* tab = new SourceTab(notebook_, resolved.empty() ? path : resolved);
  std::string error;
  if (!path.empty() && !tab->Load(error)) {
    tab->Destroy();
    prompt_.MessageBox(error, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
    return 0;
  }
  notebook_->AddPage(tab, Text(tab->Title()), true);
  DocumentsChanged();
  return static_cast<DocumentId>(notebook_->GetPageCount());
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

void CMainFrame::OnUpdateCheckTimer(wxTimerEvent&) {
  if (checkForUpdate) checkForUpdate(false);
}

std::vector<std::string> CMainFrame::DescribeForReport() const {
  std::vector<std::string> lines;
  if (wxMenuBar* bar = GetMenuBar())
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) lines.push_back("menu " + Bytes(bar->GetMenuLabelText(i)));
  for (size_t i = 0; notebook_ && i < notebook_->GetPageCount(); ++i)
    lines.push_back("tab " + Bytes(notebook_->GetPageText(i)));
  if (GetStatusBar()) lines.push_back("status " + Bytes(GetStatusBar()->GetStatusText(0)));
  return lines;
}

} // namespace qor

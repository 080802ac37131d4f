// The main window of Qorlan: menu bar from the frame's menu tables (menu 120 while no document
// is open, 122 while one is), tool bar, status line with its progress bar, the document tabs and
// the three dockable panes (empty until their subsystems fill them), the frame's timers, dropped
// files and the check for files changed outside.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/MainFrameMenus.h"
#include "shell/MainFrameModifiedCheck.h"
#include "shell/MainFrameProgress.h"
#include "shell/MainFrameProjectStandIn.h"
#include "shell/MainFrameServices.h"
#include "shell/RecentProjects.h"
#include "shell/wx/app/FramePrompt.h"

#include <functional>
#include <map>
#include <set>
#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace qor {

class CQorApp;
class SourceTab;
class StatusProgressWindow;

// Names of the panes in the pane manager.
inline constexpr const char* DebugBarPane = "debugbar";
inline constexpr const char* OutputPane = "output";
inline constexpr const char* BuildPane = "build";

class CMainFrame : public wxFrame, public CommandTarget, public DocumentHostIf {
public:
  // The frame's constructor work that needs no window: recent projects from the profile.
  CMainFrame(CQorApp& app, CommandRouter& router);
  ~CMainFrame() override;

  // Creates the bars and panes; false when the status bar or tool bar cannot be made.
  bool Create();

  DocumentId OpenDocument(const std::string& path) override;
  void RestoreBreakpointMarkers() override {}

  FrameProjectIf& Project() { return project_; }
  PromptIf& Prompt() { return prompt_; }
  const RecentProjects& Recent() const { return recent_; }

  void BeginStatusProgress(int32_t total);
  void SetStatusProgress(int32_t position);

  // What the window shows, as lines: "menu <title>", "tab <title>", "status <text>".
  std::vector<std::string> DescribeForReport() const;
  size_t TabCount() const;

  // The update check that timer 10373 runs once, 3000 ms after start, when "CheckUpdates" is
  // set (non-interactive: false). Empty while the program has no update check.
  std::function<bool(bool interactive)> checkForUpdate;

private:
  void BuildCommands();
  void SetMenuFor(FrameMenuId id);
  void ApplyVisualStyle();
  void TogglePane(const char* name);
  bool PaneShown(const char* name);
  void RefreshLockIndicators();

  void OnMenu(wxCommandEvent& event);
  void OnUpdateUi(wxUpdateUIEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnDropFiles(wxDropFilesEvent& event);
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnPageClosed(wxAuiNotebookEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnUpdateCheckTimer(wxTimerEvent& event);

  SourceTab* ActiveTab() const;
  std::vector<WatchedDocumentIf*> WatchedDocuments() const;
  void RunModifiedCheck();
  void DocumentsChanged();

  CQorApp& app_;
  CommandRouter& router_;
  FramePrompt prompt_;
  MainFrameProjectStandIn project_;
  RecentProjects recent_;
  ModifiedOutsideCheck modifiedCheck_;
  StatusProgress progress_;
  wxAuiManager panes_;
  wxAuiNotebook* notebook_ = nullptr;
  StatusProgressWindow* progressWindow_ = nullptr;
  wxTimer updateCheckTimer_;
  FrameMenuId menuId_ = FrameMenuId::NoDocument;
  wxMenu* projectMenu_ = nullptr;
  std::set<CommandId> checkable_;
  std::set<CommandId> grayed_;
  bool closing_ = false;
};

} // namespace qor

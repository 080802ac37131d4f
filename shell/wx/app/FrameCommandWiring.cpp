// The frame's command map (shell/frame/FrameCommands.h) wired to the frame's windows and state, and
// the windows it opens: the find tools, the document navigator and the About box.
//
// The documentation tools run the Float Helper and Table Helper windows; device programming runs
// the programmer and the board-definition writer (MainFrameProgrammer.cpp). The debugger's
// commands join the map once the debug session exists (MainFrameDebuggerService.cpp).
#include "common/Paths.h"
#include "common/VersionInfo.h"
#include "platform/DetachedLaunch.h"
#include "platform/wx/WxCommandIds.h"
#include "shell/app/ProfileSettings.h"
#include "shell/dialogs/AboutTree.h"
#include "shell/documents/NavigatorModel.h"
#include "shell/documents/ScintillaView.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameDebuggerService.h"
#include "shell/frame/FrameLibraryIndex.h"
#include "shell/menus/FrameDynamicMenus.h"
#include "shell/services/DocumentationToolsServiceIf.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/dialogs/AboutDialog.h"
#include "shell/wx/doctools/WxDocumentationTools.h"
#include "shell/wx/documents/DocumentNavigatorDialog.h"
#include "shell/wx/documents/FindToolDialogs.h"
#include "shell/wx/menus/WxFolderMenus.h"
#include "shell/wx/menus/WxPopupMenu.h"

#include <wx/utils.h>

namespace qor {

namespace {
constexpr CommandId EditRepeat = 57640; // the Edit menu's "Find Next"
}

// Null when the frame has no documents object yet or when the selected tab is not a source view,
// so callers must test the result. The editor is looked up on each call and not kept, because
// another tab may be in front the next time.
IEditorControl* CMainFrame::ActiveEditor() const {
    CQorView* view = sources_ ? sources_->ActiveView() : nullptr;
    return view ? &view->Editor() : nullptr;
}

// Gathers the callbacks and services in `parts`, hands them to FrameCommands, then enters the
// commands in the table. debugBar_ and sources_ must exist beforehand, since both are dereferenced
// here directly. Most of the other lambdas that use sources_ test it when they run.
void CMainFrame::AddFrameCommands() {
    FrameCommandParts parts(build_, app_.Settings(), prompt_);
    parts.projectOpen = [this] { return project_.ProjectOpen(); };
    parts.libraryMode = [this] { return project_.LibraryMode(); };
    parts.assemblerProjectLoaded = [this] { return !project_.AssemblerProjectName().empty(); };
    // An empty string stands for no listing; the document pointer is tested before its path is
    // read.
    parts.assemblerListing = [this] {
        CQorDoc* listing = sources_ ? sources_->Documents().AssemblerListing() : nullptr;
        return listing ? listing->Path() : std::string();
    };
    parts.assemblerMemoryUseKnown = [this] { return build_.StandaloneMemoryUseKnown(); };
    parts.projectFolder = [this] { return project_.ProjectFolder(); };
    parts.activeEditor = [this] { return ActiveEditor(); };
    parts.activeDocumentPath = [this] {
        CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr;
        return document ? document->Path() : std::string();
    };
    parts.ctrlHeld = [] { return wxGetKeyState(WXK_CONTROL); };
    // The session is tested at each call because the map is built before there is one; until then
    // the answer is false.
    parts.activeSourceIsWyx = [this] { return debugSession_ && debugSession_->ActiveSourceIsWyx(); };
    // Needs both an active source view and the debugger service; if either is absent the command
    // does nothing. IsListing goes along with the line so the service can tell a listing's line
    // from a source line.
    parts.toggleBreakpointAtCaret = [this] {
        CQorView* view = sources_ ? sources_->ActiveView() : nullptr;
        if (view && debuggerService_)
            debuggerService_->ToggleBreakpointAt(view->Document().Path(), view->Editor().GetCurrentLine(),
                                                 view->IsListing());
    };
    parts.closeAssemblerProject = [this] { project_.CloseAssemblerProject(); };
    // The folder is listed at each call, so a style file added while the program runs turns up
    // without a restart.
    parts.styleFiles = [this] { return ListStyleFiles(ConfigFolder(app_.Profile(), app_.Folders().root)); };
    parts.setEditStyle = [this](const std::string& name) { SetEditStyle(name); };
    parts.editStyles = [this] { RunStyleEditor(); };
    parts.runNavigator = [this](bool fromLast) { RunDocumentNavigator(fromLast); };
    parts.apiHighlightChanged = [this] { libraryIndex_->UpdateApiKeywords(); };
    // The service is a member of the debug bar object, not something Attach makes, so this address
    // is valid before Attach and for as long as debugBar_ keeps that object.
    parts.debugViews = &debugBar_->Service();
    parts.openDocumentation = [this](CommandId id) { documentationMenu_.OpenDocumentationItem(id, LaunchDetached); };
    parts.startTool = [this](CommandId id) { toolsMenu_.OpenToolsItem(id, LaunchDetached); };
    // toolsService_ owns the object and FrameCommands gets only the raw pointer, so the service
    // has to be made before the next line and must not be replaced while the commands use it.
    toolsService_ = std::make_unique<WxDocumentationTools>(this, app_.Profile(), prompt_);
    parts.tools = toolsService_.get();
    parts.programmer = DeviceProgramming();
    parts.pasteIntoActiveView = [this] {
        if (CQorView* view = sources_ ? sources_->ActiveView() : nullptr)
            view->PasteAndSyncBreakpoints();
    };
    // `parts` is moved from here and must not be read afterwards; a new callback has to be set
    // above this line.
    frameCommands_ = std::make_unique<FrameCommands>(std::move(parts));

    CommandTable& t = Commands();
    frameCommands_->AddTo(t);
    // Find Next uses the same Search() object that ShowFindTools gives to the find and replace
    // dialogs, so both work on one search state.
    t.On(EditRepeat, [this](CommandId) { frameCommands_->Search().FindNext(ActiveEditor(), false, prompt_); });
    t.On(cmd::AppAbout, [this](CommandId) { ShowAbout(); });
    // FrameDocuments::CreateView copies this callback into each view as it makes it. A view made
    // before this assignment would have no find tools, so it has to be set before the first
    // document opens.
    sources_->openFindTools = [this](bool replace) { ShowFindTools(replace); };
}

// The flag is captured by value, and frameCommands_ is tested inside the posted call, not at
// posting time, so the message is dropped if there is no command map when it runs.
void CMainFrame::PostStartTarget(int flag) {
    timers_.Post([this, flag] {
        if (frameCommands_)
            frameCommands_->OnStartTargetMessage(flag);
    });
}

bool CMainFrame::FocusActiveEditor() {
    return frameCommands_ && frameCommands_->OnFocusEditorMessage();
}

// Reached through sources_->openFindTools, which is set after frameCommands_ is made; the search
// object is therefore used without a test. The dialogs get a function for the editor and not an
// editor, so an open dialog follows the user from tab to tab.
void CMainFrame::ShowFindTools(bool replace) {
    TextHistories& histories = projectServices_->Histories();
    FindToolsParts parts{[this] { return ActiveEditor(); }, histories.find, histories.replace, frameCommands_->Search(),
                         prompt_};
    if (replace) {
        // A closed replace dialog comes back fresh: one shown again may be left without the
        // keys by the window system, its focus on the button used last. Hidden, it is in no
        // event handler of its own and can go at once.
        if (replaceDialog_ && !replaceDialog_->IsShown()) {
            // The pointer is cleared at once so that the test below makes a new dialog. A replace
            // dialog still on screen skips this and is only brought up again.
            delete replaceDialog_;
            replaceDialog_ = nullptr;
        }
        if (!replaceDialog_)
            replaceDialog_ = new CDocReplaceDlg(this, parts);
        replaceDialog_->ShowAgain();
    } else {
        // Unlike the replace dialog, the find dialog is made once and used again after it was
        // hidden.
        if (!findDialog_)
            findDialog_ = new CDocFindDlg(this, parts);
        findDialog_->ShowAgain();
    }
}

// Lets the user pick an open document from a list in order of recent use. Without an active source
// document there is nothing to start from and no window appears.
void CMainFrame::RunDocumentNavigator(bool fromLast) {
    CQorDoc* active = sources_ ? sources_->ActiveDocument() : nullptr;
    if (!active)
        return;
    // `titles` is filled in the same order as `documents`, and the navigator answers with an index
    // into it. With three documents, an answer of 1 activates documents[1], even if two of them
    // have the same title. Sorting or filtering one list alone would activate the wrong document.
    const std::vector<CQorDoc*> documents = DocumentsByRecentUse(active);
    std::vector<std::string> titles;
    for (CQorDoc* document : documents)
        titles.push_back(document->Title());
    DocumentNavigator navigator(this, titles, fromLast);
    const std::optional<size_t> chosen = navigator.Run();
    // No value means that nothing was chosen, and the current tab stays in front.
    if (chosen && *chosen < documents.size())
        sources_->ActivateView(*documents[*chosen]);
}

void CMainFrame::ShowAbout() {
    AboutTreeInputs inputs;
    // The name is joined on directly, so the bin folder text has to end with its separator.
    inputs.linkerPath = app_.Folders().bin + "kyvbind";
    inputs.programPath = ExecutablePath();
    inputs.toolsFolder = app_.Folders().tools;
    // Resolves variables in the configured library folders, which are then made absolute from the
    // project folder before they go into the tree.
    const PathExpander expand = [this](const std::string& text) { return model_.Variables().Expanded(text); };
    for (const std::string& folder : model_.Configuration().LibraryFolders)
        inputs.libraryFolders.push_back(PathMakeAbsolute(project_.ProjectFolder(), folder, expand));
    CAboutDlg about(this, GetProgramVersionText(), BuildAboutTree(inputs));
    about.ShowModal();
}

// Refills the syntax highlight submenu when the menu that holds it opens, so its entries are up to
// date before the user reaches them.
void CMainFrame::OnMenuOpen(wxMenuEvent& event) {
    // Skipped first, so that other handlers still get the event whichever way this one returns.
    event.Skip();
    wxMenu* menu = event.GetMenu();
    if (!menu)
        return;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        // The submenu is recognised by its label without mnemonic or shortcut. If the label
        // changes in the menu, this text must change too, or the submenu is no longer filled.
        if (item->IsSubMenu() && item->GetItemLabelText() == "Syntax Highlight...")
            FillPopupMenu(item->GetSubMenu(),
                          SyntaxHighlightMenu(app_.Settings(),
                                              ListStyleFiles(ConfigFolder(app_.Profile(), app_.Folders().root))));
    }
}

// Fills the same two menu objects that the openDocumentation and startTool callbacks later ask to
// open an item by its command id. The frame's menu bar must be set before this.
void CMainFrame::FillDocumentationAndTools() {
    FillFolderMenus(GetMenuBar(), documentationMenu_, app_.Folders().doc, toolsMenu_, app_.Folders().tools);
}

} // namespace qor

// The main frame's source documents: the template with the open documents, their windows as
// tabs of the frame's notebook, what the documents and their views ask of the frame (project
// state, the debug session, Save As, the recent-file list, build messages, the status-bar line),
// the two tags and the views' shared records, and the engines' view of the documents.
#pragma once
#include "platform/wx/WxDeferredStatusText.h"
#include "platform/wx/WxDocumentRegistry.h"
#include "shell/documents/ActiveEditStyle.h"
#include "shell/documents/DocumentTag.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/ShellDocuments.h"
#include "shell/documents/SourceFiles.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"
#include "shell/wx/documents/WxSourceView.h"
#include "shell/wx/documents/WxViewDialogs.h"

#include <functional>
#include <memory>

namespace qor {

class FrameDocuments : public DocumentWindowsIf, public DocumentFrameIf, public SourceViewFrameIf {
public:
    FrameDocuments(wxWindow* frame, WxDocumentRegistry& tabs, FrameProjectIf& project, BuildServiceIf& build,
                   PromptIf& prompt);
    ~FrameDocuments() override;

    CQorMultiDocTemplate& Documents() { return *documents_; }
    DocumentsIf& Engines() { return engines_; }
    WxSourceView* ViewOf(wxWindow* page) const;
    // The document of the selected tab, or null.
    CQorDoc* ActiveDocument() const;
    // The source view of the selected tab, or null.
    CQorView* ActiveView() const;
    SourceViewContext& Views() { return context_; }
    DocumentTag& TagA() { return tagA_; }
    DocumentTag& TagB() { return tagB_; }
    std::vector<WxSourceView*> Pages() const;

    // Called when a tab comes or goes, and when the title of a document changes.
    std::function<void()> tabsChanged;
    std::function<void()> titleChanged;
    // Reads the board definitions again after a .BDL file was saved.
    std::function<void()> reloadBoards;
    // Offers a path to the application's recent-file list.
    std::function<void(const std::string&)> offerRecentFile;
    // The frame's style configuration, given to every new view.
    ActiveEditStyle* editStyle = nullptr;
    // Opens the find (false) or replace (true) dialog for the views' Find and Replace.
    std::function<void(bool replace)> openFindTools;
    // The last build's messages for a file (its path relative to the project folder).
    std::function<std::vector<BuildMessageMark>(const std::string& path)> buildMessages;

    // DocumentWindowsIf
    CScintillamfcView* CreateView(CQorDoc& document) override;
    void DestroyViews(CQorDoc& document) override;
    void ActivateView(CQorDoc& document) override;
    void TitleChanged(CQorDoc& document) override;

    // DocumentFrameIf
    bool ProjectOpen() const override { return project_.ProjectOpen(); }
    std::string ProjectFolder() const override { return project_.ProjectFolder(); }
    std::string OutputImageBaseName() const override;
    std::string AssemblerProjectName() const override { return project_.AssemblerProjectName(); }
    bool AutoSaveOn() const override { return true; }
    bool DebugSessionRunning() const override { return build_.DebugSessionActive(); }
    void StopDebugSession() override;
    void BoardDefinitionSaved(const std::string& path) override;
    void SourceClosing(const std::string& path) override;
    void OfferRecentFile(const std::string& path) override;
    std::string ChooseSaveAsPath(const std::string& currentPath, const std::string& initialFolder, const char* filter,
                                 const char* defaultExtension) override;

    // SourceViewFrameIf
    void SetupSourceView(CQorDoc& document) override;
    std::vector<BuildMessageMark> BuildMessagesFor(const std::string& path) override;
    void ShowLineInStatusBar(int line) override;
    // The frame keeps nothing per focused view, and without a debugger there are no debug views.
    void OnViewFocus(bool) override {}
    void RefreshDebugViews() override {}

private:
    WxSourceView* PageOf(const CQorDoc& document) const;

    wxWindow* frame_;
    WxDocumentRegistry& tabs_;
    FrameProjectIf& project_;
    BuildServiceIf& build_;
    PromptIf& prompt_;
    DiskSourceFiles files_;
    WxViewDialogs dialogs_;
    std::unique_ptr<CQorMultiDocTemplate> documents_;
    ShellDocuments engines_;
    DocumentTag tagA_;
    DocumentTag tagB_;
    // The program has no debugger yet: the views mark no debugger state.
    SourceViewContext context_;
    // Status-bar field 1: the caret line, which the editor reports from inside its paint.
    std::unique_ptr<WxDeferredStatusText> lineStatus_;
};

} // namespace qor

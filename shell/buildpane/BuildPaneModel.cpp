// The pages of the other tabs (watch, call stack, find results, trace) fill themselves through
// the hooks their owners set; choosing the Build tab always re-reads the log's messages, so the
// editors' annotations follow edits made since the build.
#include "shell/buildpane/BuildPaneModel.h"

#include "common/Paths.h"
#include "shell/buildpane/TraceSourceLine.h"
#include "shell/editor/EditorControl.h"

namespace qor {

// The host and the prompt are kept by reference and must outlive the model. Registering as the
// debug information's views routes its requests to ResetInfoPage, ReparseSymbolList and
// FillFunctionSelector below.
BuildPaneModel::BuildPaneModel(BuildPaneHostIf& host, PromptIf& prompt, LineDatabase& lines)
    : host_(host), prompt_(prompt), debug_(prompt, lines) {
    debug_.SetViews(this);
}

BuildPaneModel::~BuildPaneModel() = default;

void BuildPaneModel::AttachLog(BuildLog& log) {
    log_ = &log;
    // The list gets listHost_ instead of host_, so that its request for the Build tab selects the
    // tab here while document calls pass on to the frame. The log is held by pointer and must
    // outlive its use here.
    buildList_ = std::make_unique<BuildListActions>(log, messages_, listHost_, prompt_);
}

void BuildPaneModel::ClearBuildLog() {
    if (log_)
        log_->Clear();
}

void BuildPaneModel::Select(BuildPaneTab tab) {
    tab_ = tab;
    if (view_)
        view_->SelectTab(tab);
}

void BuildPaneModel::ShowProjectTab() {
    host_.ForgetLocatedView();
    Select(BuildPaneTab::Project);
}

// Handles a tab the window already shows, so tab_ is set without calling the view back. Only -1
// goes through Select, because then the window has no current tab and must be given one.
void BuildPaneModel::TabChosen(int index) {
    if (index < 0) {
        Select(BuildPaneTab::Project);
        index = 0;
    }
    tab_ = static_cast<BuildPaneTab>(index);
    host_.ForgetLocatedView();
    // Passing false re-reads the messages without asking for the last one to be selected.
    if (tab_ == BuildPaneTab::Build)
        UpdateBuildMessages(false);
    else if (tab_ == BuildPaneTab::Watch)
        RefreshDebugViews(false);
}

void BuildPaneModel::ToggleHex() {
    watchFormat_ = watchFormat_ == WatchFormatHex ? WatchFormatDecimal : WatchFormatHex;
    RefreshDebugViews(false);
}

void BuildPaneModel::RefreshDebugViews(bool withStack) {
    if (refreshDebugViews)
        refreshDebugViews(withStack);
}

// Tabs other than Build and Find in Files ignore the keys, as does the Build tab until a log is
// attached.
void BuildPaneModel::GotoNextListEntry(bool previous) {
    if (tab_ == BuildPaneTab::Build && buildList_)
        buildList_->GotoNextBuildEntry(previous);
    else if (tab_ == BuildPaneTab::FindInFiles)
        GotoNextFindResult(previous);
}

void BuildPaneModel::OpenSelectedBuildLine() {
    if (buildList_)
        buildList_->OpenSelectedLine();
}

// An unknown name gives index -1, which LocateDocEntry turns down, so nothing opens.
void BuildPaneModel::FunctionChosen(const std::string& name) {
    LocateDocEntry(FindDocEntry(name));
}

int BuildPaneModel::FindDocEntry(const std::string& name) {
    // The qualifier is needed: a plain FindDocEntry would find this one-argument member and not
    // the free function.
    return qor::FindDocEntry(debug_.FunctionList(), name);
}

// The selection ends where the editor says the line's text ends, so a file with LF line ends
// keeps its last character selected as one with CR LF does.
bool BuildPaneModel::LocateDocEntry(int index) {
    const std::vector<FunctionListEntry>& functions = debug_.FunctionList();
    if (index < 0 || static_cast<size_t>(index) >= functions.size())
        return false;
    return LocateFunction(functions[static_cast<size_t>(index)]);
}

// The file must be opened first, because ActiveEditor then stands for the view just opened.
bool BuildPaneModel::LocateFunction(const FunctionListEntry& entry) {
    if (!host_.OpenDocumentFile(PathMakeAbsolute(host_.ProjectFolder(), entry.fileName)))
        return false;
    IEditorControl* editor = host_.ActiveEditor();
    if (!editor)
        return false;
    // Function lines count from one and editor lines from zero: 12 becomes 11, while 0 or a
    // negative line falls back to the first line.
    const int line = entry.firstLine > 0 ? entry.firstLine - 1 : 0;
    host_.ShowLocatedLine(line);
    editor->SetSelection(editor->PositionFromLine(line), editor->LineEndPosition(line));
    return true;
}

// True means that the file opened, even if there was no active editor to select the line in. No
// located-line marker is set, unlike in LocateFunction.
bool BuildPaneModel::OpenTraceSourceLine(const std::string& path, int32_t line) {
    if (!host_.OpenDocumentFile(path))
        return false;
    if (IEditorControl* editor = host_.ActiveEditor())
        SelectWholeSourceLine(*editor, line);
    return true;
}

void BuildPaneModel::UpdateBuildMessages(bool selectLast) {
    if (buildList_)
        buildList_->UpdateBuildMessages(selectLast);
}

// Drops both memories of the last message: the list's saved selection and the marker in the
// source.
void BuildPaneModel::ResetMessagePosition() {
    if (buildList_)
        buildList_->ResetSavedSelection();
    host_.ForgetLocatedView();
}

void BuildPaneModel::DiscardDebugInfo() {
    debug_.ClearDebugInfoLoaded();
}

// A failed load is reported only in the status text; the caller gets no result to test.
void BuildPaneModel::LoadDebugFile() {
    if (!debug_.LoadDebugFile(DebugFileLocation{host_.ImagePath(), host_.ProjectFolder()}))
        prompt_.SetStatusText(debug_.LastError());
}

void BuildPaneModel::ResetInfoPage() {
    if (view_)
        view_->ShowInfoRootPage();
}

void BuildPaneModel::ReparseSymbolList() {
    if (reparseSymbolLists)
        reparseSymbolLists();
}

// Without a view the names are dropped, not kept for one attached later.
void BuildPaneModel::FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) {
    if (view_)
        view_->FillFunctionSelector(names, selected);
}

} // namespace qor

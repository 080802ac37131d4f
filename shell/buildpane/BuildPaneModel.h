// The build pane without its window: which tab is shown and what choosing a tab does, the watch
// display format behind the "Hex" box, F4/Shift+F4, the build list's messages and double-click,
// the function selector, and the debugger's state that the pane owns for the build and the
// debugger (debug information, map of the last link, function list). The window
// (shell/wx/buildpane/CBuildPane.h) only forwards its events here and shows what this decides.
#pragma once
#include "buildsys/BuildDriverSteps.h"
#include "buildsys/BuildListActions.h"
#include "buildsys/BuildListNavigation.h"
#include "common/FileLineMessages.h"
#include "debug/info/CBuild.h"
#include "debug/info/DebugInfoViewsIf.h"
#include "shell/buildpane/BuildPaneHost.h"
#include "tools/docs/DocPageGenerator.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// What the model asks of the pane's window.
class BuildPaneViewIf {
public:
    virtual ~BuildPaneViewIf() = default;
    // Shows the tab's page as the current one, without the handling of a tab the user chose.
    virtual void SelectTab(BuildPaneTab tab) = 0;
    virtual void FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) = 0;
    // The Info page goes back to its root page.
    virtual void ShowInfoRootPage() = 0;
    // The Find in Files list shows the lines with that one selected (none for -1).
    virtual void FillFindResults(const std::vector<std::string>& lines, int selection) = 0;
};

// The list of the Find in Files tab.
inline constexpr int FindListControlId = 1466;

// The watch display formats of the symbol lists.
inline constexpr int WatchFormatHex = 3;
inline constexpr int WatchFormatDecimal = 2;

class BuildPaneModel : public BuildDriverPaneIf, public DebugInfoViewsIf, public DocLocatorIf {
public:
    BuildPaneModel(BuildPaneHostIf& host, PromptIf& prompt, LineDatabase& lines);
    ~BuildPaneModel() override;
    BuildPaneModel(const BuildPaneModel&) = delete;
    BuildPaneModel& operator=(const BuildPaneModel&) = delete;

    void AttachView(BuildPaneViewIf* view) { view_ = view; }
    // The build's log, shown in the Build tab; the build list's actions work from then on.
    void AttachLog(BuildLog& log);
    // Empties the log and its list (a project was loaded); nothing before AttachLog.
    void ClearBuildLog();

    BuildPaneTab Tab() const { return tab_; }
    // Files may be dropped only while the project tree is shown.
    bool AcceptsDroppedFiles() const { return tab_ == BuildPaneTab::Project; }
    // The user chose a tab (-1, no tab, counts as the first).
    void TabChosen(int index);
    // A project's tree is filled: its tab comes to the front, the last located line is forgotten.
    void ShowProjectTab();
    // Select their tab directly, without the handling of a chosen tab.
    void ShowTraceTab() { Select(BuildPaneTab::Trace); }
    void ShowInfoTab() { Select(BuildPaneTab::Info); }
    void ShowWatchTab() { Select(BuildPaneTab::Watch); }
    void ShowBuildTab() { Select(BuildPaneTab::Build); }

    int WatchFormat() const { return watchFormat_; }
    // The "Hex" box: hexadecimal becomes decimal, anything else hexadecimal; the lists refresh.
    void ToggleHex();
    // The watch and locals lists show their values again (and, with the stack, the call stack
    // is unwound again); set by the debugger views.
    std::function<void(bool withStack)> refreshDebugViews;
    void RefreshDebugViews(bool withStack);
    // The symbol lists parse their items again after the debug information changed; set by the
    // debugger views.
    std::function<void()> reparseSymbolLists;

    // F4 (next) and Shift+F4 (previous) while a project is open.
    void GotoNextListEntry(bool previous);
    // A double-click on the build list.
    void OpenSelectedBuildLine();

    // Find in Files (BuildPaneFindResults.cpp): the search's lines (heading, hits, summary) go to
    // their tab, nothing selected; a double-click (or F4) on a hit opens its file at its line and
    // keeps it selected; the heading and the summary lead nowhere.
    void ShowFindResults(std::vector<std::string> lines);
    void OpenFindResult(int index);
    const std::vector<std::string>& FindResults() const { return findResults_; }
    int FindSelection() const { return findSelection_; }

    // The function selector: the function chosen by its text.
    void FunctionChosen(const std::string& name);
    // Opens the function's source and selects its first line (without the line end); false for
    // a negative index or a function whose source cannot be opened.
    bool LocateDocEntry(int index) override;
    // The function of that name in the function list (-1 for none): the documentation pages'
    // links to a function's source.
    int FindDocEntry(const std::string& name) override;
    // The same for one function of the list.
    bool LocateFunction(const FunctionListEntry& entry);
    // A click on a trace row: the statement's source (an absolute path) opens and its zero-based
    // line is selected whole; false when the file does not open.
    bool OpenTraceSourceLine(const std::string& path, int32_t line);

    CBuild& Debug() { return debug_; }
    FileLineMessages& Messages() { return messages_; }

    // BuildDriverPaneIf
    void UpdateBuildMessages(bool selectLast) override;
    void ResetMessagePosition() override;
    void DiscardDebugInfo() override;
    void LoadDebugFile() override;

    // DebugInfoViewsIf
    void ResetInfoPage() override;
    void ReparseSymbolList() override;
    void FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) override;

private:
    // The build list's view of the frame: the documents are the frame's, the Build tab is ours.
    class ListHost : public BuildListHostIf {
    public:
        explicit ListHost(BuildPaneModel& pane) : pane_(pane) {}
        std::string ProjectFolder() const override { return pane_.host_.ProjectFolder(); }
        void FocusBuildTab() override { pane_.Select(BuildPaneTab::Build); }
        bool OpenDocumentFile(const std::string& path) override { return pane_.host_.OpenDocumentFile(path); }
        void ShowLocatedLine(int zeroBasedLine) override { pane_.host_.ShowLocatedLine(zeroBasedLine); }
        void ForEachDocument(const std::function<void(const std::string& path)>& visit) override {
            pane_.host_.ForEachDocument(visit);
        }
        void ResetAnnotations(const std::string& path) override { pane_.host_.ResetAnnotations(path); }
        void AddAnnotation(const std::string& path, const std::string& text, char kind, int32_t line) override {
            pane_.host_.AddAnnotation(path, text, kind, line);
        }

    private:
        BuildPaneModel& pane_;
    };

    void Select(BuildPaneTab tab);
    void GotoNextFindResult(bool previous);

    BuildPaneHostIf& host_;
    PromptIf& prompt_;
    BuildPaneViewIf* view_ = nullptr;
    ListHost listHost_{*this};
    FileLineMessages messages_;
    BuildLog* log_ = nullptr;
    std::unique_ptr<BuildListActions> buildList_;
    CBuild debug_;
    BuildPaneTab tab_ = BuildPaneTab::Project;
    int watchFormat_ = WatchFormatHex;
    std::vector<std::string> findResults_;
    int findSelection_ = -1;
};

} // namespace qor

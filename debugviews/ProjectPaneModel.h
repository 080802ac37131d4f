// The output pane of a stand-alone assembler project without its window: the project name,
// target profile, symbol choice and XDATA page above one row of tabs ("Project", "Build",
// "Watch", "Find in Files" and, while trace is in use, "Trace"), the lines each list tab shows,
// the way from a line to the place in a source it names (double click, F4 and Shift+F4), the
// search in the project files, the check that the program image is older than its sources and
// the read-only state of the sources while a debug session runs.
//
// A build or find line names its place as "<kind> <path>(<line>): <text>" (find lines have no
// kind). The path is taken up to the last '(' before the first "):", so a folder whose name
// holds blanks or parentheses (common on Linux) still yields the whole path.
#pragma once
#include "debug/views/WatchPaneIf.h"
#include "debugviews/HtmlTemplateWriter.h"
#include "debugviews/WatchItems.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

class DocumentsIf;
class FileChooserIf;
class ProgramSymbolDirectory;
class PromptIf;
class SourceViewIf;
class WatchTreeModel;

// What the pane reads of the main frame and the one value it writes back.
class ProjectPaneHostIf {
public:
    virtual ~ProjectPaneHostIf() = default;
    // The assembler project's folder (ending with a separator) and name; empty while none is open.
    virtual std::string ProjectFolder() const = 0;
    virtual std::string ProjectName() const = 0;
    virtual std::string TargetProfileText() const = 0;
    virtual std::string XdataPageText() const = 0;
    virtual void SetXdataPageText(const std::string& text) = 0;
};

struct ProjectPaneServices {
    ProjectPaneHostIf& host;
    const ProgramSymbolDirectory& symbols;
    DocumentsIf& documents;
    SourceViewIf& views;
    PromptIf& prompt;
};

// A place a list line names: the path as the line gives it and the 0-based line.
struct ListLineLocation {
    std::string path;
    int32_t line = -1;
};

// Splits "<kind> <path>(<n>): ..." (withKind) or "<path>(<n>): ..." into path and n - 1; false
// for a line that names no place.
bool ParseListLineLocation(const std::string& text, bool withKind, ListLineLocation& location);

class ProjectPaneModel : public WatchPaneIf {
public:
    enum Tab : int { ProjectTab = 0, BuildTab = 1, WatchTab = 2, FindTab = 3, TraceTab = 4 };
    // The two watch lists by their control ids.
    static constexpr int Watch1Id = 1147;
    static constexpr int Watch2Id = 1148;
    static constexpr const char* FoundSuffix = " occurence(s) have been found";

    explicit ProjectPaneModel(const ProjectPaneServices& services);

    // The watch lists the pane shows; null leaves that list out.
    void SetWatchLists(WatchTreeModel* first, WatchTreeModel* second);
    // Called after every change the window must show.
    std::function<void()> changed;

    // WatchPaneIf.
    bool IsImageOutOfDate() const override;
    int CountBuildErrors() const override;
    void RefreshWatch() override;
    void ShowBuildTab() override;
    void ShowTraceTab() override;
    void SetSourcesReadOnly(bool readOnly) override;
    void FillProjectSymbols() override;

    void ShowTargetProfile();
    // The stored build output; ShowBuildTab shows it.
    void SetBuildLines(std::vector<std::string> lines) { buildLines_ = std::move(lines); }
    const std::vector<std::string>& BuildLines() const { return buildLines_; }
    // The project's files (as the program symbol directory names them), in project order.
    const std::vector<std::string>& ProjectFiles() const { return projectFiles_; }

    // The tabs, trace's included while trace is in use.
    std::vector<std::string> TabTitles() const;
    void SetTraceActive(bool active);
    bool TraceActive() const { return traceActive_; }
    int CurrentTab() const { return currentTab_; }
    // A tab chosen in the tab control; -1 selects the first.
    void SelectTab(int tab);

    // What the list box shows, and its selection (-1: none).
    const std::vector<std::string>& ListLines() const { return listLines_; }
    int ListSelection() const { return listSelection_; }
    bool ListBoxShown() const { return listBoxShown_; }
    bool WatchListsShown() const { return watchListsShown_; }
    bool TraceListShown() const { return traceListShown_; }

    // Double click on a list box line: opens the place it names.
    void OpenListLine(int index);
    // F4 (next) and Shift+F4 (previous), wrapping.
    void GoToNextItem(bool previous);

    // Searches every project file; an invalid pattern shows why and changes nothing.
    void FindInFiles(const std::string& pattern, bool matchCase, bool wholeWord);
    const std::vector<std::string>& FindLines() const { return findLines_; }

    // The symbol combo: entries and the chosen one.
    const std::vector<std::string>& Symbols() const { return symbols_; }
    int SymbolSelection() const { return symbolSelection_; }
    void ChooseSymbol(int index);
    void GoToSymbolDefinition(const std::string& word, int32_t line, const std::string& documentPath);
    // Adds the word (with its Wyx program in front when the line lies in one) to list 1147 or 1148.
    void AddToWatch(int listId, const std::string& word, int32_t line, const std::string& documentPath);

    // The texts above the tabs.
    const std::string& ProjectNameText() const { return projectNameText_; }
    const std::string& TargetText() const { return targetText_; }
    const std::string& XdataLabelText() const { return xdataLabelText_; }
    const std::string& XdataValueText() const { return xdataValueText_; }
    // "Hex" ticked: format 3 (hexadecimal), else 2.
    bool Hex() const { return listFormat_ == WatchFormat::Hex; }
    WatchFormat ListFormat() const { return listFormat_; }
    void ToggleHex();
    // Edit 1002 lost the focus with this text.
    void XdataPageEdited(const std::string& text);

    // The trace component's rows: how many the trace list has and what a chosen row does.
    std::function<int()> traceRowCount;
    std::function<void(int row)> traceRowChosen;
    int TraceSelection() const { return traceSelection_; }
    // "Save trace to file...": the trace rows as an HTML page named after the project.
    bool SaveTrace(FileChooserIf& chooser, const std::vector<std::string>& columnTitles, const ListRows& rows) const;

private:
    void Changed();
    void ShowList(int tab, const std::vector<std::string>& lines, int selection);
    std::string Absolute(const std::string& path) const;
    std::string PrefixedWithWyxProgram(const std::string& word, int32_t line, const std::string& documentPath) const;
    void OpenLocation(const ListLineLocation& location);
    void OpenSymbol(const std::string& text);

    ProjectPaneServices services_;
    WatchTreeModel* watch1_ = nullptr;
    WatchTreeModel* watch2_ = nullptr;
    std::vector<std::string> projectFiles_;
    std::vector<std::string> buildLines_;
    std::vector<std::string> findLines_;
    std::vector<std::string> listLines_;
    std::vector<std::string> symbols_;
    int symbolSelection_ = -1;
    int listSelection_ = -1;
    int lastBuildLine_ = -1;
    int lastFindLine_ = -1;
    int traceSelection_ = -1;
    int currentTab_ = ProjectTab;
    bool traceActive_ = false;
    bool listBoxShown_ = true;
    bool watchListsShown_ = false;
    bool traceListShown_ = false;
    WatchFormat listFormat_ = WatchFormat::Hex;
    std::string projectNameText_;
    std::string targetText_;
    std::string xdataLabelText_;
    std::string xdataValueText_;
};

} // namespace qor

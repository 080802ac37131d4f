// The output pane of assembler projects without its window; see ProjectPaneModel.h.
#include "debugviews/ProjectPaneModel.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "common/FindInFilesSearch.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextFileLines.h"
#include "common/TextHelpers.h"
#include "debug/views/SourceViewIf.h"
#include "debugviews/CDumpTrace.h"
#include "debugviews/WatchTreeModel.h"
#include "platform/DocumentsIf.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// The trace name has to stay last, because TabTitles leaves it off by cutting the array to its
// first four entries while tracing is inactive.
constexpr const char* TabNames[] = {"Project", "Build", "Watch", "Find in Files", "Trace"};
constexpr int32_t NoXdataPage = -1;

// The text between the kind field's blank (or the start) and the last '(' before "):".
bool SplitPlace(const std::string& text, bool withKind, size_t& pathStart, size_t& open, size_t& close) {
    pathStart = 0;
    if (withKind) {
        const size_t blank = text.find(' ');
        if (blank == std::string::npos)
            return false;
        pathStart = blank + 1;
    }
    close = text.find("):", pathStart);
    if (close == std::string::npos)
        return false;
    open = text.rfind('(', close);
    return open != std::string::npos && open > pathStart;
}

std::string WithoutOuterBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A file whose time cannot be read counts as later, so a missing source makes the image out of
// date. Equal times do not.
bool ModifiedLater(const std::filesystem::path& file, std::filesystem::file_time_type image) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    return error || time > image;
}

} // namespace

bool ParseListLineLocation(const std::string& text, bool withKind, ListLineLocation& location) {
    size_t pathStart = 0, open = 0, close = 0;
    if (!SplitPlace(text, withKind, pathStart, open, close))
        return false;
    location.path = text.substr(pathStart, open - pathStart);
    // The number in the brackets is stored less one, so a decoded 12 becomes 11. On failure the
    // function returns before this point and leaves location as it was.
    location.line = DecodeValue(std::string_view(text).substr(open + 1, close - open - 1)) - 1;
    return true;
}

ProjectPaneModel::ProjectPaneModel(const ProjectPaneServices& services) : services_(services) {}

// The lists are kept as plain pointers and not owned, so they must outlive their use here. Either
// may be null; RefreshWatch and AddToWatch test for that.
void ProjectPaneModel::SetWatchLists(WatchTreeModel* first, WatchTreeModel* second) {
    watch1_ = first;
    watch2_ = second;
}

void ProjectPaneModel::Changed() {
    if (changed)
        changed();
}

std::string ProjectPaneModel::Absolute(const std::string& path) const {
    return PathMakeAbsolute(services_.host.ProjectFolder(), path);
}

// Unsaved edits are looked for first, then file times. With the image present, no project files
// and no edits, the answer is false.
bool ProjectPaneModel::IsImageOutOfDate() const {
    for (const OpenDocumentInfo& document : services_.documents.OpenDocuments()) {
        if (document.IsListing() || !services_.documents.IsModified(document.path))
            continue;
        const bool ofProject = std::any_of(projectFiles_.begin(), projectFiles_.end(), [&](const std::string& file) {
            // FindDocument gives an empty text for a file that is not open. Without this test, two
            // such results would compare equal and pass as the same document.
            return !services_.documents.FindDocument(Absolute(file)).empty() &&
                   services_.documents.FindDocument(Absolute(file)) == services_.documents.FindDocument(document.path);
        });
        if (ofProject)
            return true;
    }
    std::error_code error;
    // The parts are joined without a separator, so the folder text has to end with one. The
    // listing path in OpenLocation is built in the same way.
    const std::string image = services_.host.ProjectFolder() + services_.host.ProjectName() + ".bin";
    const auto imageTime = std::filesystem::last_write_time(image, error);
    // Without a readable image there is nothing to compare against, and it counts as out of date.
    if (error)
        return true;
    return std::any_of(projectFiles_.begin(), projectFiles_.end(),
                       [&](const std::string& file) { return ModifiedLater(Absolute(file), imageTime); });
}

// Only lines starting with "!E" count. Other lines starting with '!' can still be opened from the
// build tab but do not add to the number.
int ProjectPaneModel::CountBuildErrors() const {
    return static_cast<int>(std::count_if(buildLines_.begin(), buildLines_.end(),
                                          [](const std::string& line) { return line.starts_with("!E"); }));
}

// The XDATA label is refreshed on every tab, but the watch values are updated only while the watch
// tab is current. Callers that want the watch lists shown must therefore set currentTab_ first, as
// SelectTab and AddToWatch do.
void ProjectPaneModel::RefreshWatch() {
    xdataLabelText_ = services_.host.XdataPageText();
    if (currentTab_ == WatchTab) {
        listBoxShown_ = false;
        traceListShown_ = false;
        watchListsShown_ = true;
        if (watch2_)
            watch2_->UpdateValues(listFormat_);
        if (watch1_)
            watch1_->UpdateValues(listFormat_);
    }
    Changed();
}

void ProjectPaneModel::ShowList(int tab, const std::vector<std::string>& lines, int selection) {
    currentTab_ = tab;
    watchListsShown_ = false;
    traceListShown_ = false;
    listBoxShown_ = true;
    listLines_ = lines;
    // The range is checked against the lines just stored, so a remembered index that no longer
    // fits becomes -1: with three lines, 2 is kept and 3 is dropped.
    listSelection_ = selection >= 0 && selection < static_cast<int>(listLines_.size()) ? selection : -1;
    Changed();
}

// Each build line yields exactly one shown line in the same order, so lastBuildLine_ is valid for
// both lists. Paths are shortened only for display; OpenLocation makes them absolute again through
// the project folder.
void ProjectPaneModel::ShowBuildTab() {
    const std::string folder = services_.host.ProjectFolder();
    std::vector<std::string> shown;
    shown.reserve(buildLines_.size());
    for (const std::string& line : buildLines_) {
        size_t pathStart = 0, open = 0, close = 0;
        if (!folder.empty() && SplitPlace(line, true, pathStart, open, close)) {
            const std::string path = line.substr(pathStart, open - pathStart);
            std::string text = line;
            ReplaceAll(text, path, PathMakeRelative(path, folder));
            shown.push_back(std::move(text));
        } else {
            shown.push_back(line);
        }
    }
    ShowList(BuildTab, shown, lastBuildLine_);
}

void ProjectPaneModel::ShowTraceTab() {
    // SetTraceActive(true) only sets the flag and notifies. It does not select a tab, so this call
    // cannot lead back here.
    if (!traceActive_)
        SetTraceActive(true);
    currentTab_ = TraceTab;
    listBoxShown_ = false;
    watchListsShown_ = false;
    traceListShown_ = true;
    Changed();
}

void ProjectPaneModel::SetSourcesReadOnly(bool readOnly) {
    for (const OpenDocumentInfo& document : services_.documents.OpenDocuments()) {
        if (document.IsListing())
            continue;
        const std::string open = services_.documents.FindDocument(document.path);
        // Both paths go through FindDocument, so the comparison does not depend on how the module
        // and the open document spell the same file.
        const bool ofProject = std::any_of(projectFiles_.begin(), projectFiles_.end(), [&](const std::string& file) {
            return services_.documents.FindDocument(Absolute(file)) == open;
        });
        if (ofProject)
            services_.documents.SetReadOnly(document.path, readOnly);
    }
}

// Rebuilds the symbol and file lists from the program's modules and then switches the pane to the
// project tab. The other tabs depend on projectFiles_ from here for the out-of-date test, the
// read-only marking and the file search.
void ProjectPaneModel::FillProjectSymbols() {
    projectNameText_ = services_.host.ProjectName();
    targetText_ = services_.host.TargetProfileText();
    xdataLabelText_ = services_.host.XdataPageText();
    symbols_.clear();
    projectFiles_.clear();
    const ProgramSymbolDirectory& directory = services_.symbols;
    for (int32_t index = 0; index < directory.GetModuleCount(); ++index) {
        const ProgramModule* module = directory.ModuleAt(index).Module();
        if (!module)
            continue;
        for (const ProgramSymbol& symbol : module->Symbols()) {
            if (module->wyx) {
                // Symbols of such a module are listed as "Program:name", the same form
                // PrefixedWithWyxProgram builds, so OpenSymbol can look up either. They skip the
                // XDATAPAGE handling below.
                if (symbol.name != "$SIGNATURE")
                    symbols_.push_back(module->WyxProgramName() + ":" + symbol.name);
                continue;
            }
            if (symbol.name.starts_with("_2A"))
                continue;
            symbols_.push_back(symbol.name);
            // A defined page replaces the host's text with the symbol's name and shows its value
            // in hex beside it. If several modules define it, the last one wins.
            if (symbol.name == "XDATAPAGE" && symbol.value != NoXdataPage) {
                xdataLabelText_ = "XDATAPAGE";
                xdataValueText_ = HexString4(static_cast<uint32_t>(symbol.value));
                services_.host.SetXdataPageText("XDATAPAGE");
            }
        }
        // Modules that share a source, compared without regard to case, give one row in the file
        // list, though the symbols of each are listed.
        const bool listed = std::any_of(projectFiles_.begin(), projectFiles_.end(), [&](const std::string& file) {
            return StrEqualNoCase(file, module->SourceName());
        });
        if (!listed)
            projectFiles_.push_back(module->SourceName());
    }
    symbolSelection_ = symbols_.empty() ? -1 : 0;
    const std::string folder = services_.host.ProjectFolder();
    std::vector<std::string> shown;
    for (const std::string& file : projectFiles_)
        shown.push_back(folder.empty() ? file : PathMakeRelative(file, folder));
    ShowList(ProjectTab, shown, -1);
}

void ProjectPaneModel::ShowTargetProfile() {
    targetText_ = services_.host.TargetProfileText();
    Changed();
}

std::vector<std::string> ProjectPaneModel::TabTitles() const {
    return {std::begin(TabNames), std::begin(TabNames) + (traceActive_ ? 5 : 4)};
}

void ProjectPaneModel::SetTraceActive(bool active) {
    traceActive_ = active;
    // Either branch notifies: leaving the trace tab does so through ShowList, the other case
    // directly. The pane thus never stays on a tab whose title has gone.
    if (!active && currentTab_ == TraceTab)
        SelectTab(ProjectTab);
    else
        Changed();
}

// A negative index falls back to the project tab. The trace tab is ignored while tracing is
// inactive, and an unknown index changes nothing.
void ProjectPaneModel::SelectTab(int tab) {
    if (tab < 0)
        tab = ProjectTab;
    switch (tab) {
    case ProjectTab: {
        const std::string folder = services_.host.ProjectFolder();
        std::vector<std::string> shown;
        for (const std::string& file : projectFiles_)
            shown.push_back(folder.empty() ? file : PathMakeRelative(file, folder));
        ShowList(ProjectTab, shown, -1);
        break;
    }
    case BuildTab:
        ShowBuildTab();
        break;
    case WatchTab:
        currentTab_ = WatchTab;
        RefreshWatch();
        break;
    case FindTab:
        ShowList(FindTab, findLines_, lastFindLine_);
        break;
    case TraceTab:
        if (traceActive_)
            ShowTraceTab();
        break;
    default:
        break;
    }
}

// Shows the source line, then the matching line of the listing if that is already open, and
// finally the source again so that it is the document opened last. A negative listing line means
// there is no match, and the listing is left alone.
void ProjectPaneModel::OpenLocation(const ListLineLocation& location) {
    const std::string path = Absolute(location.path);
    if (!services_.views.OpenDocumentFile(path))
        return;
    services_.views.ShowLocatedLine(location.line);
    const int32_t listingLine = services_.symbols.LineIndexOf(path, location.line, false);
    const std::string listing = services_.host.ProjectFolder() + services_.host.ProjectName() + ".lst";
    if (listingLine < 0 || services_.documents.FindDocument(listing).empty())
        return;
    if (services_.views.OpenDocumentFile(listing))
        services_.views.ShowLocatedLine(listingLine);
    if (services_.views.OpenDocumentFile(path))
        services_.views.ShowLocatedLine(location.line);
}

void ProjectPaneModel::OpenListLine(int index) {
    if (index < 0 || index >= static_cast<int>(listLines_.size()))
        return;
    // The selection moves even when the line turns out to have no location, so GoToNextItem can
    // step past headings and plain messages instead of sticking on them.
    listSelection_ = index;
    const std::string& text = listLines_[static_cast<size_t>(index)];
    ListLineLocation location;
    switch (currentTab_) {
    case ProjectTab:
        services_.views.OpenDocumentFile(Absolute(text));
        break;
    case BuildTab:
        if (!text.starts_with('!') || !ParseListLineLocation(text, true, location))
            return;
        lastBuildLine_ = index;
        OpenLocation(location);
        break;
    case FindTab:
        // The last line of the find results is the hit count added by FindInFiles, so it is never
        // opened as a location.
        if (index + 1 == static_cast<int>(listLines_.size()) || !ParseListLineLocation(text, false, location))
            return;
        lastFindLine_ = index;
        OpenLocation(location);
        break;
    default:
        break;
    }
}

void ProjectPaneModel::GoToNextItem(bool previous) {
    // Steps wrap at both ends: with five rows, next from 4 gives 0 and previous from 0 gives (0 +
    // 5 - 1) % 5 = 4. A selection outside the rows starts at 0 in either direction.
    auto step = [previous](int selection, int count) {
        if (selection < 0 || selection >= count)
            return 0;
        return previous ? (selection + count - 1) % count : (selection + 1) % count;
    };
    if (currentTab_ == TraceTab) {
        const int rows = traceRowCount ? traceRowCount() : 0;
        if (rows <= 0)
            return;
        traceSelection_ = step(traceSelection_, rows);
        if (traceRowChosen)
            traceRowChosen(traceSelection_);
        Changed();
        return;
    }
    if (currentTab_ == WatchTab || listLines_.empty())
        return;
    const int next = step(listSelection_, static_cast<int>(listLines_.size()));
    OpenListLine(next);
    listSelection_ = next;
    Changed();
}

// Hits are gathered in a local list and replace findLines_ only at the end, so a pattern that
// Begin rejects shows its error and keeps the earlier results. Files that cannot be loaded are
// passed over.
void ProjectPaneModel::FindInFiles(const std::string& pattern, bool matchCase, bool wholeWord) {
    std::vector<std::string> results;
    FindInFilesSearch search(results);
    std::string error;
    if (!search.Begin(pattern, matchCase, wholeWord, error)) {
        services_.prompt.MessageBox(error, "", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    const std::string folder = services_.host.ProjectFolder();
    for (const std::string& file : projectFiles_) {
        TextFileLines text;
        if (!text.Load(Absolute(file)))
            continue;
        const std::vector<std::string> lines(text.Lines().begin(), text.Lines().end());
        search.SearchFile(lines, folder.empty() ? file : PathMakeRelative(file, folder));
    }
    results.push_back(std::to_string(search.HitLines()) + FoundSuffix);
    findLines_ = std::move(results);
    // The remembered index belonged to the replaced results and would otherwise select an
    // unrelated line.
    lastFindLine_ = -1;
    ShowList(FindTab, findLines_, lastFindLine_);
}

// Does nothing when the symbol is unknown, has no source, or its source cannot be opened.
void ProjectPaneModel::OpenSymbol(const std::string& text) {
    int32_t value = 0, line = 0;
    uint32_t kind = 0;
    std::string source;
    if (!services_.symbols.FindSymbol(text, value, kind, source, line, false) || source.empty())
        return;
    if (!services_.views.OpenDocumentFile(Absolute(source)))
        return;
    services_.views.ShowLocatedLine(line);
    services_.views.SelectLine(line);
}

void ProjectPaneModel::ChooseSymbol(int index) {
    if (index < 0 || index >= static_cast<int>(symbols_.size()))
        return;
    symbolSelection_ = index;
    OpenSymbol(symbols_[static_cast<size_t>(index)]);
}

// Inside a program named Main, the word " count " becomes "Main:count"; elsewhere it becomes
// "count". For a listing, an empty path is passed with the line instead of the document's own.
std::string ProjectPaneModel::PrefixedWithWyxProgram(const std::string& word, int32_t line,
                                                     const std::string& documentPath) const {
    const std::string trimmed = WithoutOuterBlanks(word);
    bool listing = false;
    const std::string open = services_.documents.FindDocument(documentPath);
    for (const OpenDocumentInfo& document : services_.documents.OpenDocuments())
        if (services_.documents.FindDocument(document.path) == open && !open.empty())
            listing = document.IsListing();
    std::string program;
    if (services_.symbols.WyxProgramAtLine(program, line, listing ? std::string_view() : documentPath) &&
        !program.empty())
        return program + ":" + trimmed;
    return trimmed;
}

void ProjectPaneModel::GoToSymbolDefinition(const std::string& word, int32_t line, const std::string& documentPath) {
    OpenSymbol(PrefixedWithWyxProgram(word, line, documentPath));
}

void ProjectPaneModel::AddToWatch(int listId, const std::string& word, int32_t line, const std::string& documentPath) {
    // An unknown list id or a list not set gives null, and the pane then stays on its current tab.
    WatchTreeModel* list = listId == Watch1Id ? watch1_ : listId == Watch2Id ? watch2_ : nullptr;
    if (!list)
        return;
    list->AddExpression(PrefixedWithWyxProgram(word, line, documentPath));
    currentTab_ = WatchTab;
    RefreshWatch();
}

// RefreshWatch applies the new format at once only on the watch tab; otherwise it takes effect
// when that tab is next selected.
void ProjectPaneModel::ToggleHex() {
    listFormat_ = Hex() ? WatchFormat::UnsignedDecimal : WatchFormat::Hex;
    RefreshWatch();
}

void ProjectPaneModel::XdataPageEdited(const std::string& text) {
    // The host must have the new text first, because RefreshWatch reads the label back from it.
    services_.host.SetXdataPageText(text);
    RefreshWatch();
}

// The project name is the one stored by the last FillProjectSymbols, whereas the folder is asked
// from the host now.
bool ProjectPaneModel::SaveTrace(FileChooserIf& chooser, const std::vector<std::string>& columnTitles,
                                 const ListRows& rows) const {
    const CDumpTrace page(columnTitles);
    return page.SaveAsHtml(chooser, services_.prompt, services_.host.ProjectFolder(), projectNameText_, rows);
}

} // namespace qor

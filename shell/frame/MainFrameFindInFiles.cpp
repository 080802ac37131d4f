// Find in Files over the open project: the dialog's text and options, the files they choose, and
// the results on the build pane's Find in Files tab.
#include "shell/frame/MainFrameBuildService.h"

#include "shell/frame/HeaderFilesIndex.h"

namespace qor {

void MainFrameBuildService::FindInFiles() {
    if (!host_ || !project_.State().ProjectOpen || !askFindInFiles_)
        return;
    if (const std::optional<ProjectSearchRequest> request = askFindInFiles_())
        FindInFiles(*request);
}

namespace {

// The results on the Find in Files tab; false when there are none (or the pattern was refused,
// which the user is told).
bool ShowSearch(ProjectSearchResult result, PromptIf& prompt, const std::function<void()>& showPane,
                BuildPaneModel* pane) {
    if (!result.error.empty()) {
        prompt.MessageBox(result.error, "Find in Files", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    if (result.lines.empty())
        return false;
    if (showPane)
        showPane();
    if (pane)
        pane->ShowFindResults(std::move(result.lines));
    return pane != nullptr;
}

} // namespace

void MainFrameBuildService::FindInFiles(const ProjectSearchRequest& request) {
    if (!host_ || !project_.State().ProjectOpen || request.text.empty())
        return;
    BuildConfigurationView& configuration = host_->Configuration();
    const ProjectSearchOptions& options = request.options;
    const std::vector<std::string> files = ProjectSearchFiles(
        configuration.Files(), options.includeFolders ? configuration.IncludeFolders() : std::vector<std::string>{},
        options);
    ShowSearch(SearchProjectFiles(request.text, files, options.matchCase, options.wholeWord,
                                  configuration.ProjectFolder(), clock_),
               prompt_, showPane_, pane_);
}

void MainFrameBuildService::ShowHeaderFilesIndex(const std::string& word, const LibraryIndex& index) {
    if (!host_ || word.empty())
        return;
    BuildConfigurationView& configuration = host_->Configuration();
    const std::optional<std::vector<std::string>> files =
        HeaderFilesIndex(index, word, configuration.IncludeFolders(), configuration.Files());
    if (!files)
        return;
    if (ShowSearch(SearchProjectFiles(word, *files, true, true, configuration.ProjectFolder(), clock_), prompt_,
                   showPane_, pane_) &&
        pane_->FindResults().size() == 3)
        pane_->OpenFindResult(1);
}

} // namespace qor

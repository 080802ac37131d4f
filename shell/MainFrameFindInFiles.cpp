// Find in Files over the open project: the dialog's text and options, the files they choose, and
// the results on the build pane's Find in Files tab.
#include "shell/MainFrameBuildService.h"

namespace qor {

void MainFrameBuildService::FindInFiles() {
    if (!host_ || !project_.State().ProjectOpen || !askFindInFiles_)
        return;
    const std::optional<ProjectSearchRequest> request = askFindInFiles_();
    if (!request || request->text.empty())
        return;
    BuildConfigurationView& configuration = host_->Configuration();
    const ProjectSearchOptions& options = request->options;
    const std::vector<std::string> files = ProjectSearchFiles(
        configuration.Files(), options.includeFolders ? configuration.IncludeFolders() : std::vector<std::string>{},
        options);
    ProjectSearchResult result = SearchProjectFiles(request->text, files, options.matchCase, options.wholeWord,
                                                    configuration.ProjectFolder(), clock_);
    if (!result.error.empty()) {
        prompt_.MessageBox(result.error, "Find in Files", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    if (result.lines.empty())
        return;
    if (showPane_)
        showPane_();
    if (pane_)
        pane_->ShowFindResults(std::move(result.lines));
}

} // namespace qor

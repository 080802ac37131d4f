// The Find in Files tab of the build pane.
#include "buildsys/ProjectFileSearch.h"
#include "shell/buildpane/BuildPaneModel.h"

namespace qor {

void BuildPaneModel::ShowFindResults(std::vector<std::string> lines) {
    findResults_ = std::move(lines);
    findSelection_ = -1;
    Select(BuildPaneTab::FindInFiles);
    if (view_)
        view_->FillFindResults(findResults_, findSelection_);
}

void BuildPaneModel::OpenFindResult(int index) {
    // The last line is the summary.
    if (index < 0 || index + 1 >= int(findResults_.size()))
        return;
    const std::optional<FindResultLocation> place = FindResultPlace(findResults_[size_t(index)], host_.ProjectFolder());
    if (!place)
        return;
    findSelection_ = index;
    if (view_)
        view_->FillFindResults(findResults_, findSelection_);
    if (host_.OpenDocumentFile(place->path))
        host_.ShowLocatedLine(place->line - 1);
}

// The hits lie between the heading and the summary; the steps wrap around among them.
void BuildPaneModel::GotoNextFindResult(bool previous) {
    const int hits = int(findResults_.size()) - 2;
    if (hits <= 0)
        return;
    int hit = findSelection_ - 1; // index among the hits
    if (findSelection_ < 1)
        hit = previous ? hits - 1 : 0;
    else
        hit = (hit + (previous ? hits - 1 : 1)) % hits;
    OpenFindResult(hit + 1);
}

} // namespace qor

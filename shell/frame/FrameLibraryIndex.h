// The program's one library index of the editors: the frame owns it, the project model asks it
// to load again (a project loaded, its settings or its own library changed), and after each load
// and each change of "Highlight API" every open source view takes the new list of library names.
// The documentation pages of the build pane's Info tab are made from the same index.
#pragma once
#include "project/ProjectModel.h"
#include "tools/docs/DocPageGenerator.h"
#include "tools/docs/LibraryIndex.h"
#include "tools/docs/LibraryIndexDocView.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class CQorMultiDocTemplate;

class FrameLibraryIndex : public LibraryIndexLoaderIf {
public:
    // `model` gives the $(NAME) values and the project folder the request's folders are read
    // against; `documents` are the views that show the library names; `locator` finds the
    // sources of documented functions for the pages.
    FrameLibraryIndex(const ProjectModel& model, CQorMultiDocTemplate& documents, DocLocatorIf& locator)
        : model_(model), documents_(documents), pages_(docView_, locator) {}

    const LibraryIndex& Index() const { return index_; }
    DocPageGenerator& DocPages() { return pages_; }

    // Empties the index and loads the standard libraries' indexes, the request's and the
    // project's own; then the views' keywords follow.
    void Reload(const LibraryIndexRequest& request) override;
    // Every open source view takes the library names again (or none with "Highlight API" off).
    void UpdateApiKeywords();

    // Why index files of the last load were refused; a missing index is no message.
    const std::vector<std::string>& Refused() const { return refused_; }
    // Told of each refused file.
    std::function<void(const std::string& message)> reportRefused;

private:
    const ProjectModel& model_;
    CQorMultiDocTemplate& documents_;
    LibraryIndex index_;
    LibraryIndexDocView docView_{index_};
    DocPageGenerator pages_;
    std::vector<std::string> refused_;
};

} // namespace qor

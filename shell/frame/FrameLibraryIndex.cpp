/*
 * Loads the library index for the open project's folders and settings, collects the messages of
 * refused index files, and then has each open source view take its keywords again.
 */
#include "shell/frame/FrameLibraryIndex.h"

#include "common/Paths.h"
#include "shell/documents/DocumentVisitors.h"
#include "shell/documents/QorView.h"

namespace qor {

namespace {

class UpdateApiKeywordsEnum : public QorViewEnum {
public:
    bool VisitView(CScintillamfcView& view) override {
        if (CQorView* source = AsQorView(&view))
            source->UpdateApiKeywords();
        return false;
    }
};

} // namespace

void FrameLibraryIndex::Reload(const LibraryIndexRequest& request) {
    PathContext context;
    context.expand = [this](const std::string& text) { return model_.Variables().Expanded(text); };
    context.projectFolder = model_.State().ProjectDir;
    std::string ownIndex;
    // An empty name stays empty; made absolute, it could turn into the project folder itself.
    if (!request.projectIndexFile.empty())
        ownIndex = PathMakeAbsolute(context.projectFolder, request.projectIndexFile, context.expand);
    refused_.clear();
    index_.Reload(request.libraryFolders, request.libraries, ownIndex, context, refused_);
    if (reportRefused)
        for (const std::string& message : refused_)
            reportRefused(message);
    // Last, so that the views read the names of the index just loaded.
    UpdateApiKeywords();
}

void FrameLibraryIndex::UpdateApiKeywords() {
    UpdateApiKeywordsEnum visitor;
    ForEachQorDoc(documents_, visitor);
}

} // namespace qor

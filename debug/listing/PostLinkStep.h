// The post-link step of a program build: the linked listing (".lst") of the whole Kyv program
// from the listings of the linked modules, the line tables of the Kyv program and its Wyx
// programs appended to the debug file, the project sources the linker did not use offered for
// exclusion, and the program's library index written from the linked listing. The build
// driver runs it after every successful link; each run starts afresh.
#pragma once
#include "buildsys/BuildDriverSteps.h"

#include <functional>
#include <memory>

namespace qor {

class CommentDocIf;
class LineDatabase;

struct PostLinkStepOptions {
    // Emptied before the listing is converted: its listing lines no longer hold until the
    // debug file is loaded again. Null where there is none (headless builds).
    LineDatabase* lineDatabase = nullptr;
    // The "Auto Document Project" setting, asked at each run; null counts as on.
    std::function<bool()> autoDocument;
    // Makes the documentation collector; null: the documentation tools' own.
    std::function<std::unique_ptr<CommentDocIf>()> makeCommentDoc;
    // Called once the library index was written (the IDE reloads it and shows the
    // documentation's root page).
    std::function<void()> documentationWritten;
};

class PostLinkStep : public PostLinkStepIf {
public:
    explicit PostLinkStep(PostLinkStepOptions options = {}) : options_(std::move(options)) {}

    // Nothing is done when the linked listing exists already. False (after a message box
    // where the reason is the user's to see) when the image, the map or a module listing
    // cannot be used, the listing cannot be written, or the debug file is missing or cannot
    // be written; the build itself still counts as successful.
    bool CreateListFiles(BuildHost& host) override;

private:
    PostLinkStepOptions options_;
};

} // namespace qor

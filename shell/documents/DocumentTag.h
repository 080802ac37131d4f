// TAG A and TAG B: two bookmarks, each on one line of one file, that the user jumps back to from
// anywhere. A tag shows as its pixmap marker in the editor of its file; the project file keeps
// both, and a tag read from it for a file that is not open shows once the file is opened.
#pragma once
#include "platform/CommandRouter.h"
#include "project/ProjectServices.h"
#include "shell/documents/DocumentVisitors.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace qor {

class CQorMultiDocTemplate;
class CQorView;

namespace cmd {
inline constexpr CommandId ToggleTagA = 32845, ToggleTagB = 32847, GotoTagA = 32849, GotoTagB = 32851;
} // namespace cmd

class DocumentTag {
public:
    // `marker` is EditorMarker::TagA or TagB.
    DocumentTag(int marker, CQorMultiDocTemplate& documents) : marker_(marker), documents_(documents) {}

    int Marker() const { return marker_; }
    // 0-based; -1 while the tag is not set.
    int Line() const { return line_; }
    const std::string& Path() const { return path_; }
    bool IsSet() const { return line_ >= 0; }

    // Sets the tag on the caret line of the view, or clears it when it is already there. True
    // when the tag is set afterwards.
    bool Toggle(CQorView& view);
    // A tag read from the project file: its marker shows when the document is next shown.
    void Set(const std::string& path, int line);
    void Clear();
    // Opens the tag's file (or takes the open document) and shows its line as the located line;
    // false when the tag is not set or the file cannot be opened.
    bool Goto();
    // In the tag's document, every marker of the tag goes and the tag's line (when set) gets it;
    // true for that document, which ends a walk.
    bool UpdateInDocument(CQorDoc& document);

private:
    void RemoveMarker();

    int marker_;
    CQorMultiDocTemplate& documents_;
    int line_ = -1;
    std::string path_;
};

class UpdateDocumentTagEnum : public QorViewEnum {
public:
    explicit UpdateDocumentTagEnum(DocumentTag& tag) : tag_(tag) {}
    bool VisitDocument(CQorDoc& document) override { return tag_.UpdateInDocument(document); }

private:
    DocumentTag& tag_;
};

// The two tags as the project file reads and writes them ([MARKER]: TAG A, then TAG B).
class ProjectDocumentTags : public EditorTagsIf {
public:
    ProjectDocumentTags(DocumentTag& tagA, DocumentTag& tagB) : tags_{&tagA, &tagB} {}
    void ClearTags() override;
    void SetTag(int tag, const std::string& path, int32_t line) override;
    std::optional<TagPosition> Tag(int tag) const override;

private:
    std::array<DocumentTag*, 2> tags_;
};

// The four tag commands of the frame: the toggles act on the active source view (nothing
// without one) and show a check mark while their tag is set; the gotos are enabled while it is.
void AddTagCommands(CommandTable& table, DocumentTag& tagA, DocumentTag& tagB, std::function<CQorView*()> activeView);

} // namespace qor

// The open source documents, in the order they were opened, and how one opens and closes: the
// document is made and classified, its window made and the text loaded; a file that cannot be
// read completely is not opened at all (a later save would write the part over the whole file).
// Closing a document while a walk over the documents runs is safe: the document leaves the list
// at once but is destroyed only when the last walk has ended.
//
// The template also keeps what the frame records about the documents: the one that is the
// loaded stand-alone program's listing, and the head of the recently-used ring.
#pragma once
#include "platform/Prompt.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/SourceDocumentServices.h"
#include "shell/documents/SourceFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class CQorMultiDocTemplate {
public:
    CQorMultiDocTemplate(DocumentFrameIf& frame, DocumentWindowsIf& windows, PromptIf& prompt, SourceFilesIf& files);
    // Closes every document left without asking.
    ~CQorMultiDocTemplate();
    CQorMultiDocTemplate(const CQorMultiDocTemplate&) = delete;
    CQorMultiDocTemplate& operator=(const CQorMultiDocTemplate&) = delete;

    DocumentFrameIf& Frame() const { return frame_; }
    DocumentWindowsIf& Windows() const { return windows_; }
    PromptIf& Prompt() const { return prompt_; }
    SourceFilesIf& Files() const { return files_; }

    // Opens the file in a new document, or activates the document that has it open. An empty
    // path makes an untitled document. Null when the file cannot be opened or read completely
    // (the user has been told which file).
    CQorDoc* OpenDocumentFile(const std::string& path);
    // The open document of that file (the same file however it is named), or null.
    CQorDoc* FindDocument(const std::string& path) const;
    std::vector<CQorDoc*> Documents() const;
    size_t Count() const { return documents_.size(); }

    // The base close, without questions: OnCloseDocument, the views go, the document is
    // destroyed (after the walks that run).
    void CloseDocument(CQorDoc& document);

    CQorDoc* AssemblerListing() const { return assemblerListing_; }
    void SetAssemblerListing(CQorDoc* document) { assemblerListing_ = document; }
    RecentDocumentRing& Recent() { return recent_; }

    // Held while the documents are walked (see ForEachQorDoc).
    class WalkGuard {
    public:
        explicit WalkGuard(CQorMultiDocTemplate& owner);
        ~WalkGuard();
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        CQorMultiDocTemplate& owner_;
    };

private:
    void Discard(CQorDoc& document);

    DocumentFrameIf& frame_;
    DocumentWindowsIf& windows_;
    PromptIf& prompt_;
    SourceFilesIf& files_;
    std::vector<std::unique_ptr<CQorDoc>> documents_;
    std::vector<std::unique_ptr<CQorDoc>> closedDuringWalk_;
    int walks_ = 0;
    CQorDoc* assemblerListing_ = nullptr;
    RecentDocumentRing recent_;
};

} // namespace qor

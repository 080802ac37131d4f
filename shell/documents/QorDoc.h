// One file open in an editor: its path and title, the modified flag that the editor's save
// points drive (" *" ends the title while it is set), what kind of file it is, the file time of
// its last open or save (for the check for changes made outside), its place in the frame's
// recently-used ring, and saving and closing with their questions.
//
// The document does not read the file: its view loads the text into the editor, and saving
// writes the editor's text back through the view.
#pragma once
#include "shell/documents/DocumentClassification.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class CQorDoc;
class CQorMultiDocTemplate;
class CScintillamfcView;
class QorViewEnum;

// The head of the recently-used ring (the frame's most recent document).
class RecentDocumentRing {
public:
    CQorDoc* Head() const { return head_; }

private:
    friend class CQorDoc;
    CQorDoc* head_ = nullptr;
};

// The filter of the Save As dialog.
extern const char* const SaveAsFilter;

class CQorDoc {
public:
    explicit CQorDoc(CQorMultiDocTemplate& owner);
    ~CQorDoc();
    CQorDoc(const CQorDoc&) = delete;
    CQorDoc& operator=(const CQorDoc&) = delete;

    // Takes the path, classifies the file and keeps its time; false when the file cannot be
    // opened (nothing is read here). An empty path makes an untitled document.
    bool OnOpenDocument(const std::string& path);

    const std::string& Path() const { return path_; }
    const std::string& Title() const { return title_; }
    bool IsModified() const { return modified_; }
    // Stores the flag and sets the title: the file name, " *" appended while modified.
    void SetModifiedFlag(bool modified);
    const DocumentClassification& Kind() const { return kind_; }
    bool IsAssemblerSource() const { return kind_.assemblerSource; }
    bool IsCSource() const { return kind_.cSource; }
    bool IsAssemblerProjectListing() const { return kind_.assemblerProjectListing; }
    bool IsApplicationListing() const { return kind_.applicationListing; }
    int64_t FileTime() const { return fileTime_; }
    void SetFileTime(int64_t time) { fileTime_ = time; }

    // File Save: writes the first view's text, asking Retry or Cancel while it fails; false when
    // cancelled. An untitled document goes to Save As.
    bool OnSave();
    // The save the build makes before it runs: only a modified document, only while the
    // automatic-save switch is on; true when nothing needed saving or the save succeeded.
    bool AutoSave();
    // File Save As: the new path is taken only when the write succeeds.
    void OnSaveAs();

    // File Close: closes the document when CanCloseFrame allows it (no second save question);
    // true when it was closed. The document is destroyed once the walk over the documents that
    // may be running has ended.
    bool Close();
    // Whether the document may close: the question to save changes, then, for the listing of a
    // loaded stand-alone program, whether to give up debugging it.
    bool CanCloseFrame();
    // The question to save changes of a modified document: true for Yes after a successful save
    // and for No, false for Cancel or a failed save; true at once when unmodified.
    bool SaveModified();
    // Runs as the document closes, before its views go.
    void OnCloseDocument();
    bool IsClosed() const { return closed_; }

    // The recently-used ring.
    void MakeMostRecent(RecentDocumentRing& owner);
    void UnlinkRecent();
    CQorDoc* OlderDocument() const { return older_; }
    CQorDoc* NewerDocument() const { return newer_; }

    // Views.
    CScintillamfcView* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
    const std::vector<CScintillamfcView*>& Views() const { return views_; }
    void AddView(CScintillamfcView& view);
    void RemoveView(CScintillamfcView& view);
    void SetReadOnly(bool on);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    // Walks over the document's views; true as soon as a visitor's VisitView does.
    bool ForEachView(QorViewEnum& visitor);
    void UpdateViewsPath(const std::string& path);
    void ResetAnnotations();
    // `line` is 1-based; line 0 changes nothing.
    void AddAnnotation(int line, char kind, const std::string& text);

private:
    friend class CQorMultiDocTemplate;
    bool SaveWithRetry();
    void SetPath(const std::string& path);
    void UpdateTitle();
    // The title without the modified mark.
    std::string PlainTitle() const;

    CQorMultiDocTemplate& owner_;
    std::string path_;
    std::string title_;
    bool modified_ = false;
    bool closed_ = false;
    DocumentClassification kind_;
    int64_t fileTime_ = 0;
    CQorDoc* older_ = this;
    CQorDoc* newer_ = this;
    RecentDocumentRing* ringOwner_ = nullptr;
    std::vector<CScintillamfcView*> views_;
};

} // namespace qor

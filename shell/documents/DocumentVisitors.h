// The one road for a change that must reach every editor showing a file (markers, build
// annotations, tags, a new path): a short-lived visitor built on the stack with the data of one
// change, handed to ForEachQorDoc (all documents) or to one document's ForEachView. A visit that
// returns true ends the walk. A visitor may close documents: the walk skips the closed ones.
#pragma once
#include "shell/documents/QorDoc.h"

#include <string>

namespace qor {

class CQorMultiDocTemplate;
class CScintillamfcView;

class QorViewEnum {
public:
    virtual ~QorViewEnum() = default;
    // Called for every open document; by default walks the document's views.
    virtual bool VisitDocument(CQorDoc& document) { return document.ForEachView(*this); }
    // Called for every view of a visited document. The default ends the walk, so a visitor that
    // keeps the default VisitDocument overrides this and returns false to reach every view.
    virtual bool VisitView(CScintillamfcView& /*view*/) { return true; }
};

// Visits the documents in the order they were opened, until a visit returns true.
void ForEachQorDoc(CQorMultiDocTemplate& documents, QorViewEnum& visitor);

// Deletes every marker of one number in every view.
class ClearAllViewMarkerEnum : public QorViewEnum {
public:
    explicit ClearAllViewMarkerEnum(int marker) : marker_(marker) {}
    bool VisitView(CScintillamfcView& view) override;

private:
    int marker_;
};

// Puts a build message under a 1-based line; line 0 (a message without a line) changes nothing.
class QorDocViewAddAnno : public QorViewEnum {
public:
    QorDocViewAddAnno(int line, char kind, std::string text) : line_(line), kind_(kind), text_(std::move(text)) {}
    bool VisitView(CScintillamfcView& view) override;

private:
    int line_;
    char kind_;
    std::string text_;
};

class QorDocViewResetAnno : public QorViewEnum {
public:
    bool VisitView(CScintillamfcView& view) override;
};

// The document took a new path: each view takes the lexer of its extension.
class ViewUpdatePath : public QorViewEnum {
public:
    explicit ViewUpdatePath(std::string path) : path_(std::move(path)) {}
    bool VisitView(CScintillamfcView& view) override;

private:
    std::string path_;
};

// The base of visitors that act on listings only: the stand-alone program's listing and the
// application listing go on to their views; every other document is passed over.
class QorLstEnum : public QorViewEnum {
public:
    bool VisitDocument(CQorDoc& document) override;
};

} // namespace qor

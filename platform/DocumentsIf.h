// The editor documents the IDE has open, as the engines below the shell see them: the build
// saves modified sources before it runs and reads source lines from an open editor rather than
// from a stale file, the debugger makes project sources read-only while a session runs and puts
// its markers into editors. The shell implements it over its document registry; tests use a
// recording fake.
//
// Documents are named by their path. Two paths name one document when they name one file on
// disk; the shell decides that (case-insensitive look-ups included).
#pragma once
#include <string>
#include <vector>

namespace qor {

struct OpenDocumentInfo {
    std::string path;
    bool appListing = false;   // the listing of the project's application
    bool otherListing = false; // any other listing (".lst", ".lis")

    bool IsListing() const { return appListing || otherListing; }
};

class DocumentsIf {
public:
    virtual ~DocumentsIf() = default;

    // Every open editor document, in the order they were opened.
    virtual std::vector<OpenDocumentInfo> OpenDocuments() const = 0;
    // Opens the file in an editor, or activates the editor that has it open; false when it
    // cannot be opened.
    virtual bool OpenDocument(const std::string& path) = 0;
    // The path under which the document of that file is open, or empty when none is.
    virtual std::string FindDocument(const std::string& path) const = 0;
    // Closes the document as File Close does; false when none is open.
    virtual bool CloseDocument(const std::string& path) = 0;
    // Saves the document when it is modified; true when nothing needed saving or the save
    // succeeded.
    virtual bool AutoSave(const std::string& path) = 0;
    // The document of that file is open and has changes not yet saved.
    virtual bool IsModified(const std::string& path) const = 0;
    virtual void SetReadOnly(const std::string& path, bool readOnly) = 0;
    // The editor's lines of an open document; false when the file is not open.
    virtual bool EditorLines(const std::string& path, std::vector<std::string>& lines) const = 0;

    // Margin markers: a marker added with a key follows its line while the text is edited.
    virtual void AddMarker(const std::string& path, int line, int key, int marker) = 0;
    // A negative line deletes every marker of that number.
    virtual void DeleteMarker(const std::string& path, int line, int marker) = 0;
    // The current line of the marker added with that key, or -1.
    virtual int FindMarkerLine(const std::string& path, int key, int marker) const = 0;
};

} // namespace qor

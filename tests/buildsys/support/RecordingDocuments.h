// Open editor documents for the tests: each with its lines, a modified flag and whether its
// save fails; every save, read-only change and close is recorded in order.
#pragma once
#include "platform/DocumentsIf.h"

#include <map>
#include <string>
#include <vector>

namespace qor::test {

// Holds editor documents in memory and answers the DocumentsIf calls from them, so a test can set
// up its open files and read back afterwards what was asked. Nearly everything finds its document
// through Lookup, by exact path. The requests OpenDocument, CloseDocument and SetReadOnly always
// add to calls, AutoSave does so when there is something to save, and the queries and markers add
// nothing. Markers sit in a map of their own by path, so they need no open document and outlive a
// close.
struct RecordingDocuments : DocumentsIf {
    struct Document {
        OpenDocumentInfo info;
        std::vector<std::string> lines;
        bool modified = false;
        bool saveFails = false;
        bool readOnly = false;
    };

    std::vector<Document> documents;
    std::vector<std::string> calls; // "save path", "readonly path 1", "close path", "open path"
    std::map<std::pair<std::string, int>, std::map<int, int>> markers; // (path, marker) -> key -> line

    // The reference points into the vector: another Add or a CloseDocument can invalidate it, so
    // finish setting up one document before touching the next. The same path added twice gives two
    // entries, of which Lookup finds the first.
    Document& Add(const std::string& path, bool modified = false) {
        documents.push_back({{path, false, false}, {}, modified});
        return documents.back();
    }

    Document* Lookup(const std::string& path) {
        for (Document& d : documents)
            if (d.info.path == path)
                return &d;
        return nullptr;
    }
    const Document* Lookup(const std::string& path) const {
        // One search serves both overloads; the cast is sound because the other Lookup changes
        // nothing.
        return const_cast<RecordingDocuments*>(this)->Lookup(path);
    }

    std::vector<OpenDocumentInfo> OpenDocuments() const override {
        std::vector<OpenDocumentInfo> out;
        for (const Document& d : documents)
            out.push_back(d.info);
        return out;
    }
    bool OpenDocument(const std::string& path) override {
        calls.push_back("open " + path);
        if (!Lookup(path))
            Add(path);
        return true;
    }
    std::string FindDocument(const std::string& path) const override { return Lookup(path) ? path : std::string(); }
    bool CloseDocument(const std::string& path) override {
        calls.push_back("close " + path);
        for (auto it = documents.begin(); it != documents.end(); ++it) {
            if (it->info.path != path)
                continue;
            documents.erase(it);
            return true;
        }
        return false;
    }
    bool AutoSave(const std::string& path) override {
        Document* d = Lookup(path);
        // A document that is unknown or unmodified counts as saved and leaves no entry.
        if (!d || !d->modified)
            return true;
        calls.push_back("save " + path);
        // A failing save has already been recorded and leaves modified set, so the next AutoSave
        // tries again.
        if (d->saveFails)
            return false;
        d->modified = false;
        return true;
    }
    bool IsModified(const std::string& path) const override {
        const Document* d = Lookup(path);
        return d && d->modified;
    }
    void SetReadOnly(const std::string& path, bool readOnly) override {
        calls.push_back("readonly " + path + (readOnly ? " 1" : " 0"));
        if (Document* d = Lookup(path))
            d->readOnly = readOnly;
    }
    bool EditorLines(const std::string& path, std::vector<std::string>& lines) const override {
        const Document* d = Lookup(path);
        if (!d)
            return false;
        lines = d->lines;
        return true;
    }
    void AddMarker(const std::string& path, int line, int key, int marker) override {
        // A key has one line per path and marker, so adding it again moves it.
        markers[{path, marker}][key] = line;
    }
    void DeleteMarker(const std::string& path, int line, int marker) override {
        auto& keys = markers[{path, marker}];
        std::erase_if(keys, [line](const auto& entry) { return line < 0 || entry.second == line; });
    }
    int FindMarkerLine(const std::string& path, int key, int marker) const override {
        const auto found = markers.find({path, marker});
        if (found == markers.end())
            return -1;
        const auto entry = found->second.find(key);
        return entry == found->second.end() ? -1 : entry->second;
    }
};

} // namespace qor::test

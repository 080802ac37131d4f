// The open documents of a program without editors: there are none, nothing is ever modified,
// and a request to open one is refused.
#pragma once
#include "platform/DocumentsIf.h"

namespace qor {

class NoDocuments : public DocumentsIf {
public:
    std::vector<OpenDocumentInfo> OpenDocuments() const override { return {}; }
    bool OpenDocument(const std::string&) override { return false; }
    std::string FindDocument(const std::string&) const override { return {}; }
    bool CloseDocument(const std::string&) override { return false; }
    bool AutoSave(const std::string&) override { return true; }
    bool IsModified(const std::string&) const override { return false; }
    void SetReadOnly(const std::string&, bool) override {}
    bool EditorLines(const std::string&, std::vector<std::string>&) const override { return false; }
    void AddMarker(const std::string&, int, int, int) override {}
    void DeleteMarker(const std::string&, int, int) override {}
    int FindMarkerLine(const std::string&, int, int) const override { return -1; }
};

} // namespace qor

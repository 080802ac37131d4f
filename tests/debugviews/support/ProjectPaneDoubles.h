// The main frame and its open documents as the output pane's tests need them: the project's
// folder, name and texts as a test sets them, and documents that are open, modified or made
// read-only as the test says.
#pragma once
#include "debugviews/ProjectPaneModel.h"
#include "platform/DocumentsIf.h"

#include <map>
#include <string>
#include <vector>

namespace qor::test {

class PaneHost : public ProjectPaneHostIf {
public:
    std::string folder, name, profile = "QORC242", xdata;
    std::string ProjectFolder() const override { return folder; }
    std::string ProjectName() const override { return name; }
    std::string TargetProfileText() const override { return profile; }
    std::string XdataPageText() const override { return xdata; }
    void SetXdataPageText(const std::string& text) override { xdata = text; }
};

class PaneDocuments : public DocumentsIf {
public:
    std::vector<OpenDocumentInfo> open;
    std::map<std::string, bool> modified, readOnly;

    std::vector<OpenDocumentInfo> OpenDocuments() const override { return open; }
    bool OpenDocument(const std::string&) override { return true; }
    std::string FindDocument(const std::string& path) const override {
        for (const OpenDocumentInfo& document : open)
            if (document.path == path)
                return path;
        return {};
    }
    bool CloseDocument(const std::string&) override { return false; }
    bool AutoSave(const std::string&) override { return true; }
    bool IsModified(const std::string& path) const override {
        auto found = modified.find(path);
        return found != modified.end() && found->second;
    }
    void SetReadOnly(const std::string& path, bool flag) override { readOnly[path] = flag; }
    bool EditorLines(const std::string&, std::vector<std::string>&) const override { return false; }
    void AddMarker(const std::string&, int, int, int) override {}
    void DeleteMarker(const std::string&, int, int) override {}
    int FindMarkerLine(const std::string&, int, int) const override { return -1; }
};

} // namespace qor::test

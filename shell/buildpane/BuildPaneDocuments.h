// The frame's documents as the build pane reaches them: files open through the application's
// one way of opening, the line a message or function names is marked in the active view
// (located-line marker) until the next build or tab change, and the build's messages become
// annotations of the open documents.
#pragma once
#include "shell/buildpane/BuildPaneHost.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/services/MainFrameServices.h"

#include <functional>
#include <string>

namespace qor {

class CQorDoc;

struct BuildPaneDocumentsParts {
    CQorMultiDocTemplate& documents;
    FrameProjectIf& project;
    // The application's document opening; true when the file is open in a view.
    std::function<bool(const std::string& path)> open;
    // The document of the active tab, or null.
    std::function<CQorDoc*()> active;
    std::function<std::string()> imagePath;
};

class BuildPaneDocuments : public BuildPaneHostIf {
public:
    explicit BuildPaneDocuments(BuildPaneDocumentsParts parts) : parts_(std::move(parts)) {}

    std::string ProjectFolder() const override { return parts_.project.ProjectFolder(); }
    // The pane shows its Build tab itself.
    void FocusBuildTab() override {}
    bool OpenDocumentFile(const std::string& path) override { return parts_.open(path); }
    void ShowLocatedLine(int zeroBasedLine) override;
    void ForEachDocument(const std::function<void(const std::string& path)>& visit) override;
    void ResetAnnotations(const std::string& path) override;
    void AddAnnotation(const std::string& path, const std::string& text, char kind, int32_t line) override;
    IEditorControl* ActiveEditor() override;
    void ForgetLocatedView() override;
    std::string ImagePath() const override { return parts_.imagePath(); }

    // The document and zero-based line last located; empty path and -1 when none is.
    const std::string& LocatedPath() const { return locatedPath_; }
    int LocatedLine() const { return locatedLine_; }

private:
    BuildPaneDocumentsParts parts_;
    std::string locatedPath_;
    int locatedLine_ = -1;
};

} // namespace qor

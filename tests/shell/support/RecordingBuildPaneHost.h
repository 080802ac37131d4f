// The frame side of the build pane for the tests: records every request as a line of text and
// hands out one editor as the active one.
#pragma once
#include "shell/buildpane/BuildPaneHost.h"
#include "tests/buildsys/support/BuildListHostDouble.h"

#include <string>

namespace qor::test {

struct RecordingBuildPaneHost : BuildPaneHostIf {
    BuildListHostDouble list;
    IEditorControl* editor = nullptr;
    std::string imagePath = "/p/out/app.hex";

    std::string ProjectFolder() const override { return list.ProjectFolder(); }
    void FocusBuildTab() override { list.FocusBuildTab(); }
    bool OpenDocumentFile(const std::string& path) override { return list.OpenDocumentFile(path); }
    void ShowLocatedLine(int zeroBasedLine) override { list.ShowLocatedLine(zeroBasedLine); }
    void ForEachDocument(const std::function<void(const std::string& path)>& visit) override {
        list.ForEachDocument(visit);
    }
    void ResetAnnotations(const std::string& path) override { list.ResetAnnotations(path); }
    void AddAnnotation(const std::string& path, const std::string& text, char kind, int32_t line) override {
        list.AddAnnotation(path, text, kind, line);
    }
    IEditorControl* ActiveEditor() override { return editor; }
    void ForgetLocatedView() override { list.calls.push_back("forget located"); }
    std::string ImagePath() const override { return imagePath; }
};

} // namespace qor::test

// The source views' world for the tests: the documents over fake editors, the frame's hooks,
// the debugger, the two tags and the shared context, with files written to a scratch folder.
#pragma once
#include "shell/documents/DocumentTag.h"
#include "shell/documents/QorView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell/support/FakeDebuggerService.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qor::test {

class SourceViewWorld : public ::testing::Test {
protected:
    SourceViewWorld() { windows.sourceViews = &context; }
    // The documents go before the context their views point at.
    void TearDown() override {
        for (CQorDoc* document : documents.Documents())
            documents.CloseDocument(*document);
    }

    // Writes the file and opens it; it becomes the active document.
    CQorDoc& Open(const std::string& name, const std::string& bytes = "one\ntwo\nthree\nfour\n") {
        Write(name, bytes);
        return OpenPath(dir + name);
    }
    CQorDoc& OpenPath(const std::string& path) {
        CQorDoc* document = documents.OpenDocumentFile(path);
        EXPECT_NE(document, nullptr) << path;
        active = document;
        return *document;
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + name, std::ios::binary) << bytes;
    }
    FakeEditorControl& Editor(CQorDoc& document) { return windows.Editor(document); }
    CQorView& View(CQorDoc& document) { return *AsQorView(document.GetFirstView()); }
    CQorView* ActiveView() { return active ? AsQorView(active->GetFirstView()) : nullptr; }
    bool HasMarker(CQorDoc& document, int line, int marker) {
        return (Editor(document).MarkersOnLine(line) >> marker) & 1u;
    }
    void CaretToLine(CQorDoc& document, int line) {
        Editor(document).GotoPosition(Editor(document).PositionFromLine(line));
    }

    std::string dir = ::qor::test::ScratchFolder();
    RecordingDocumentFrame frame;
    ScriptedPrompt prompt;
    FaultySourceFiles files;
    ScriptedViewDialogs dialogs;
    FakeDocumentWindows windows{files, prompt, dialogs};
    CQorMultiDocTemplate documents{frame, windows, prompt, files};
    RecordingSourceViewFrame viewFrame;
    FakeDebuggerService debugger;
    DocumentTag tagA{EditorMarker::TagA, documents};
    DocumentTag tagB{EditorMarker::TagB, documents};
    SourceViewContext context{documents, viewFrame, &debugger, &tagA, &tagB};
    CQorDoc* active = nullptr;
};

} // namespace qor::test

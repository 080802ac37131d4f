// A fixture for the source view tests on a real display: one frame holding the documents'
// views, the document template over recording fakes, and the views' context.
#pragma once
#include "WxTestApp.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell_wx/documents/FrameViewWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <wx/frame.h>

namespace qor::test {

class SourceViewWindowsTest : public ::testing::Test {
protected:
    // Shows the frame with the documents and their views' context; the context's other services
    // may be set until the first document opens. False without a display (the test is skipped).
    bool OpenWindows(const char* title, wxSize size, DebuggerServiceIf* debugger = nullptr) {
        if (!WxAvailable())
            return false;
        windows_.frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size);
        windows_.dialogs = &dialogs_;
        documents_ = std::make_unique<CQorMultiDocTemplate>(frame_, windows_, prompt_, files_);
        context_ = std::make_unique<SourceViewContext>(*documents_, viewFrame_, debugger);
        windows_.documents = documents_.get();
        windows_.context = context_.get();
        windows_.frame->Show();
        SettleWx();
        return true;
    }
    void TearDown() override {
        documents_.reset();
        if (windows_.frame)
            windows_.frame->Destroy();
        SettleWx();
    }

    ::qor::test::RecordingDocumentFrame frame_;
    ScriptedPrompt prompt_;
    ::qor::test::FaultySourceFiles files_;
    ::qor::test::ScriptedViewDialogs dialogs_;
    ::qor::test::RecordingSourceViewFrame viewFrame_;
    FrameViewWindows windows_;
    std::unique_ptr<CQorMultiDocTemplate> documents_;
    std::unique_ptr<SourceViewContext> context_;
};

} // namespace qor::test

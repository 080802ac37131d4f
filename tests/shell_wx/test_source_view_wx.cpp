// A source document in its real window: typing marks the title, saving writes the file's own
// line ends and clears the mark, and undoing back to the save point clears it too.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/wx/WxSourceView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell_wx/FrameViewWindows.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <fstream>
#include <iterator>

namespace qor {
namespace {

// Fixture that wires a document template, a view context and a real wxFrame together through
// windows_. SetUp stores raw pointers to the other members in windows_, so the fixture has to
// outlive any use of it.
class WxSourceDocument : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but GoogleTest still calls TearDown,
        // which is why TearDown checks the frame before destroying it.
        if (!::qor::test::WxAvailable())
            GTEST_SKIP() << "no display";
        windows_.frame = new wxFrame(nullptr, wxID_ANY, "source", wxDefaultPosition, wxSize(480, 320));
        windows_.dialogs = &dialogs_;
        documents_ = std::make_unique<CQorMultiDocTemplate>(frame_, windows_, prompt_, files_);
        // The context is built from *documents_, so the template has to exist first; windows_
        // learns of both only afterwards.
        context_ = std::make_unique<SourceViewContext>(*documents_, viewFrame_);
        windows_.documents = documents_.get();
        windows_.context = context_.get();
        windows_.frame->Show();
        ::qor::test::SettleWx();
    }
    void TearDown() override {
        // The template goes while the frame still exists. Destroy() on a wxFrame defers the
        // deletion, and the settling after it gives that time to happen.
        documents_.reset();
        if (windows_.frame)
            windows_.frame->Destroy();
        ::qor::test::SettleWx();
    }

    std::string dir_ = ::qor::test::ScratchFolder();
    testing::RecordingDocumentFrame frame_;
    ScriptedPrompt prompt_;
    testing::FaultySourceFiles files_;
    testing::ScriptedViewDialogs dialogs_;
    test::FrameViewWindows windows_;
    testing::RecordingSourceViewFrame viewFrame_;
    std::unique_ptr<CQorMultiDocTemplate> documents_;
    std::unique_ptr<SourceViewContext> context_;
};

TEST_F(WxSourceDocument, TypeSaveAndUndoToTheSavePoint) {
    // One pass per line end style, so that a save which always wrote the same line end would fail
    // one of them.
    for (const char* bytes : {"start:\r\n  nop\r\n", "start:\n  nop\n"}) {
        SCOPED_TRACE(bytes);
        const std::string path = dir_ + "file.s";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the document is opened; binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        CQorDoc* document = documents_->OpenDocumentFile(path);
        ASSERT_NE(document, nullptr);
        wxStyledTextCtrl* control = windows_.pages.at(document)->Editor().Control();
        EXPECT_EQ(document->Title(), "file.s");

        // The inserted line ends in a bare LF in both passes; for the CR LF file the saved bytes
        // must nevertheless hold "; note\r\n".
        control->InsertText(0, "; note\n");
        ::qor::test::SettleWx();
        EXPECT_EQ(windows_.frame->GetTitle(), "file.s *");
        ASSERT_TRUE(document->OnSave());
        EXPECT_EQ(windows_.frame->GetTitle(), "file.s");
        const bool crLf = std::string(bytes).find('\r') != std::string::npos;
        EXPECT_EQ(::qor::test::ReadFileBytes(path), std::string(crLf ? "; note\r\n" : "; note\n") + bytes);

        // One insertion after the save and one Undo lead back to the saved state, not to the file
        // as first opened. The title is read without settling, so the mark has to follow the edit
        // at once.
        control->InsertText(0, "x");
        EXPECT_EQ(document->Title(), "file.s *");
        control->Undo();
        EXPECT_EQ(document->Title(), "file.s");
        ::qor::test::SettleWx();
        std::string error;
        EXPECT_TRUE(SaveWindowScreenshot(windows_.frame, dir_ + "source-view.png", error)) << error;
        // The next pass writes other bytes to the same path, so this document must be closed
        // before then.
        ASSERT_TRUE(document->Close());
        ::qor::test::SettleWx();
    }
}

} // namespace
} // namespace qor

// A source document in its real window: typing marks the title, saving writes the file's own
// line ends and clears the mark, and undoing back to the save point clears it too.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/wx/documents/WxSourceView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell_wx/documents/SourceViewWindowsTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <fstream>
#include <iterator>

namespace qor {
namespace {

// Adds a scratch folder to the shared window fixture. The test writes its source file there, and
// the screenshot goes there too.
class WxSourceDocument : public ::qor::test::SourceViewWindowsTest {
protected:
    void SetUp() override {
        if (!OpenWindows("source", wxSize(480, 320)))
            GTEST_SKIP() << "no display";
    }

    std::string dir_ = ::qor::test::ScratchFolder();
};

TEST_F(WxSourceDocument, TypeSaveAndUndoToTheSavePoint) {
    // One round with CRLF line ends and one with LF. Both use the same path, so each round closes
    // its document before the next one rewrites the file.
    for (const char* bytes : {"start:\r\n  nop\r\n", "start:\n  nop\n"}) {
        SCOPED_TRACE(bytes);
        const std::string path = dir_ + "file.s";
        // Binary mode keeps the bytes as given; text mode could translate the line ends on some
        // platforms.
        std::ofstream(path, std::ios::binary) << bytes;
        CQorDoc* document = documents_->OpenDocumentFile(path);
        ASSERT_NE(document, nullptr);
        wxStyledTextCtrl* control = windows_.pages.at(document)->Editor().Control();
        EXPECT_EQ(document->Title(), "file.s");

        // The inserted text has a bare "\n" in both rounds, so the CRLF round shows whether saving
        // converts it.
        control->InsertText(0, "; note\n");
        ::qor::test::SettleWx();
        EXPECT_EQ(windows_.frame->GetTitle(), "file.s *");
        ASSERT_TRUE(document->OnSave());
        EXPECT_EQ(windows_.frame->GetTitle(), "file.s");
        const bool crLf = std::string(bytes).find('\r') != std::string::npos;
        // In the CRLF round the file must hold "; note\r\nstart:\r\n  nop\r\n".
        EXPECT_EQ(::qor::test::ReadFileBytes(path), std::string(crLf ? "; note\r\n" : "; note\n") + bytes);

        control->InsertText(0, "x");
        EXPECT_EQ(document->Title(), "file.s *");
        // One undo removes just the "x". The text is then what was saved, with the note still in
        // it, so the mark goes although older edits remain on the undo stack.
        control->Undo();
        EXPECT_EQ(document->Title(), "file.s");
        ::qor::test::SettleWx();
        std::string error;
        EXPECT_TRUE(SaveWindowScreenshot(windows_.frame, dir_ + "source-view.png", error)) << error;
        ASSERT_TRUE(document->Close());
        ::qor::test::SettleWx();
    }
}

} // namespace
} // namespace qor

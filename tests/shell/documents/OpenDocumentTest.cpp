// The decisions of OpenDocumentFile: project files, object files and libraries, missing files,
// the stand-alone assembler program and plain sources.
#include "shell/documents/OpenDocument.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {
namespace {

using test::FakeDocuments;
using test::FakeFrame;

// Feeds paths to OpenDocumentFile and checks which of its ways each one takes. The fakes record
// what happens: the frame logs project commands in order, the document host logs opened paths and
// marker restores, and the prompt logs questions and hands out scripted answers. A result of 0
// means no document was opened, which also covers project files that were handled successfully.
// State set on the frame before the call, such as an open project or a loaded program, steers the
// decision together with the file's extension. The last test replaces the document host with one
// that really loads files, to show that special files do not block.
struct OpenFixture : ::testing::Test {
    FakeFrame frame;
    FakeDocuments documents;
    ScriptedPrompt prompt;
    bool recentFlag = false;
    // Named after the running test, so tests do not see each other's files. File names are
    // appended directly, so the folder must end with a separator.
    std::string dir = test::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());

    DocumentId Open(const std::string& path) {
        // Built anew for each call but bound to the fixture's own objects, so calls, messages and
        // recentFlag carry over from one Open to the next.
        OpenDocumentContext context{frame, documents, prompt, recentFlag};
        return OpenDocumentFile(path, context);
    }
    std::string Existing(const std::string& name) {
        test::WriteFileBytes(dir + name, "x\r\n");
        return dir + name;
    }
};

TEST_F(OpenFixture, EmptyPathOpensNothing) {
    EXPECT_EQ(Open(""), 0u);
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_TRUE(documents.opened.empty());
}

TEST_F(OpenFixture, ProjectFileOpensTheProjectAndNoDocument) {
    // None of these files exists on disk, yet no question about a missing file comes: the
    // extension is judged first, in any mix of cases.
    for (const char* name : {"a.dcp", "b.DCP", "c.Dcp"}) {
        frame.calls.clear();
        EXPECT_EQ(Open(dir + name), 0u) << name;
        ASSERT_EQ(frame.calls.size(), 1u);
        EXPECT_EQ(frame.calls[0], "OpenProject " + dir + name);
    }
    EXPECT_TRUE(documents.opened.empty());
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(OpenFixture, LibraryAlreadyInTheProjectDoesNothing) {
    frame.projectOpen = true;
    frame.projectFiles = {dir + "dsp.a"};
    EXPECT_EQ(Open(dir + "dsp.a"), 0u);
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_TRUE(documents.opened.empty());
}

TEST_F(OpenFixture, ObjectFileOfferedToTheProject) {
    struct Case {
        bool libraryMode;
        int answer;
        std::vector<std::string> calls;
    } cases[] = {
        {false, PromptYes, {"AddFileToProject " + dir + "m.O", "DeleteHexFile", "ClearBuildCurrent", "SaveProject"}},
        {true, PromptYes, {"AddFileToProject " + dir + "m.O", "ClearBuildCurrent", "SaveProject"}},
        {false, PromptNo, {}},
    };
    for (const Case& c : cases) {
        FakeFrame f;
        f.projectOpen = true;
        f.libraryMode = c.libraryMode;
        // Replacing the whole fake drops the calls and settings of the previous case, so the
        // comparison below sees this case alone.
        frame = f;
        ScriptedPrompt p;
        p.Answer(c.answer);
        OpenDocumentContext context{frame, documents, p, recentFlag};
        // The upper case "m.O" counts as an object file. The result is 0 for Yes as well, since
        // the file joins the project and no document opens.
        EXPECT_EQ(OpenDocumentFile(dir + "m.O", context), 0u);
        EXPECT_EQ(frame.calls, c.calls);
        ASSERT_EQ(p.Messages().size(), 1u);
        EXPECT_EQ(p.Messages()[0].text, "Add file " + dir + "m.O to the current project?");
    }
    EXPECT_TRUE(documents.opened.empty());
}

TEST_F(OpenFixture, MissingListingOfTheProjectCreatesNothing) {
    frame.projectOpen = true;
    // Differs from the opened path only in case and must still be recognized as the project's
    // listing. Otherwise the question about creating a missing file would come instead.
    frame.listingPath = dir + "out/app.LST";
    EXPECT_EQ(Open(dir + "out/app.lst"), 0u);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "No disassembly available if errors in Build");
    EXPECT_FALSE(std::filesystem::exists(dir + "out/app.lst"));
    EXPECT_TRUE(documents.opened.empty());
}

TEST_F(OpenFixture, MissingCFileAsksToCreateIt) {
    std::string path = dir + "new.c";
    std::string question = "File does not exist:\r\n" + path + "\r\nShould Qorlan create an empty file now?";

    // No comes first on purpose: it must leave no file behind, so the second Open meets the same
    // missing file and asks the same question.
    prompt.Answer(PromptNo);
    EXPECT_EQ(Open(path), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));

    prompt.Answer(PromptYes);
    EXPECT_NE(Open(path), 0u);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text, question);
    EXPECT_EQ(prompt.Messages()[1].text, question);
    EXPECT_EQ(prompt.Messages()[1].buttons, PromptButtons::YesNo);
    // One entry after two calls: the refused attempt never reached the document host.
    EXPECT_EQ(documents.opened, std::vector<std::string>{path});
}

TEST_F(OpenFixture, FileThatCannotBeCreatedIsReported) {
    // The parent folders do not exist, so creating the file fails even after a Yes. That gives two
    // messages, the question and then the report.
    std::string path = dir + "no/such/folder/x.c";
    prompt.Answer(PromptYes);
    EXPECT_EQ(Open(path), 0u);
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[1].text, "Unable to create empty file\r\n" + path);
    EXPECT_TRUE(documents.opened.empty());
}

TEST_F(OpenFixture, PlainSourcesOpenInATabWithMarkers) {
    for (const char* name : {"m.c", "m.h", "m.s", "m.S", "m.inc", "m.wyx", "notes.txt"}) {
        std::string path = Existing(name);
        // Cleared for each name, while markerRestores is left to add up to 7, one for each name in
        // the list.
        documents.opened.clear();
        EXPECT_NE(Open(path), 0u) << name;
        EXPECT_EQ(documents.opened, std::vector<std::string>{path});
    }
    EXPECT_EQ(documents.markerRestores, 7);
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_FALSE(recentFlag);
}

TEST_F(OpenFixture, SrcProgramClosesTheProjectAndBecomesTheAssemblerProject) {
    std::string path = Existing("prog.src");
    frame.projectOpen = true;
    EXPECT_NE(Open(path), 0u);
    // The order matters: the open project is closed before the assembler program takes its place.
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"CloseProject", "OpenAssemblerProject " + path}));
    EXPECT_TRUE(recentFlag);
    EXPECT_EQ(documents.opened, std::vector<std::string>{path});
}

TEST_F(OpenFixture, LoadedProgramsSourceOrListingSourceJustOpens) {
    std::string src = Existing("prog.src");
    std::string s = Existing("prog.s");
    // Name and folder together identify the loaded program, so both "prog.src" and "prog.s" in dir
    // belong to it and open without a question or a project change.
    frame.programName = "prog";
    frame.programFolder = dir;
    frame.symbolModules = true;
    for (const std::string& path : {src, s}) {
        EXPECT_NE(Open(path), 0u);
    }
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_EQ(documents.opened, (std::vector<std::string>{src, s}));
    // Opening the loaded program's own source does not restore markers, unlike the path for plain
    // sources.
    EXPECT_EQ(documents.markerRestores, 0);
    EXPECT_FALSE(recentFlag);
}

TEST_F(OpenFixture, AnotherSrcProgramAsksBeforeReplacingTheLoadedOne) {
    std::string other = Existing("other.src");
    Existing("prog.src");
    frame.programName = "prog";
    frame.programFolder = dir;
    frame.symbolModules = true;

    prompt.Answer(PromptNo);
    // No gives up the whole request: the file is not opened, not even as plain text, and the
    // loaded program stays.
    EXPECT_EQ(Open(other), 0u);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Assembly project prog is loaded\nLoad new project?");
    EXPECT_TRUE(frame.calls.empty());

    prompt.Answer(PromptYes);
    EXPECT_NE(Open(other), 0u);
    // Both closing calls come before the new program is opened.
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"CloseAssemblerProject", "CloseProject", "OpenAssemblerProject " + other}));
}

TEST_F(OpenFixture, PlainSWithAProjectOpenSkipsTheProgramHandling) {
    std::string s = Existing("prog.s");
    // The same loaded program as in the tests above, but with a project open "prog.s" is treated
    // as a plain source. The single marker restore shows which path was taken.
    frame.projectOpen = true;
    frame.programName = "prog";
    frame.programFolder = dir;
    frame.symbolModules = true;
    EXPECT_NE(Open(s), 0u);
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(documents.markerRestores, 1);
}

// This filter compares with case, whereas OpenDocumentFile itself takes ".dcp" in any case.
TEST(FileOpenDialog, LowerCaseDcpOpensNothingUpperCaseDoes) {
    EXPECT_FALSE(FileOpenAccepts("/p/a.dcp"));
    EXPECT_TRUE(FileOpenAccepts("/p/a.DCP"));
    EXPECT_TRUE(FileOpenAccepts("/p/a.c"));
}

// Opens documents the way the frame does: the file into an editor, or the user is told.
class LoadingDocuments : public DocumentHostIf {
public:
    // Keeps only a reference, so the prompt must outlive this host; the test below declares it
    // first.
    explicit LoadingDocuments(PromptIf& prompt) : prompt_(prompt) {}
    DocumentId OpenDocument(const std::string& path) override {
        // The editor lives just for this call. What counts is whether loading succeeds, and any id
        // other than 0 says so.
        FakeEditorControl editor;
        if (!editor.LoadFile(path)) {
            ReportCannotOpen(prompt_, path);
            return 0;
        }
        return 1;
    }
    void RestoreBreakpointMarkers() override {}

private:
    PromptIf& prompt_;
};

TEST_F(OpenFixture, SpecialFilesAreRefusedAtOnceWithTheCannotOpenMessage) {
    std::string fifo = dir + "pipe.s";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer, a device and a folder: none is a document, none may block.
    for (std::string path : {fifo, std::string("/dev/zero"), dir + "folder.c"}) {
        // Its name ends like a C source, so the extension cannot give the folder away. Creating it
        // again in later rounds does no harm.
        std::filesystem::create_directories(dir + "folder.c");
        ScriptedPrompt p;
        LoadingDocuments host(p);
        // Runs on a thread of its own, so a blocked open shows up as a timeout instead of hanging
        // the test. The captured locals stay valid because each way out of the round waits for the
        // result first.
        auto opened = std::async(std::launch::async, [&] {
            OpenDocumentContext context{frame, host, p, recentFlag};
            return OpenDocumentFile(path, context);
        });
        if (opened.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            // Free the blocked reader so that the test ends with its failure.
            int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            opened.wait();
            ADD_FAILURE() << path << ": opening blocked";
            continue;
        }
        EXPECT_EQ(opened.get(), 0u) << path;
        ASSERT_EQ(p.Messages().size(), 1u) << path;
        EXPECT_EQ(p.Messages()[0].text, path + ": cannot open file");
    }
}

} // namespace
} // namespace qor

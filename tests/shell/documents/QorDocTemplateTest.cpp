// Source documents: opening, the " *" title, saving with its questions, Save As, closing, the
// recently-used ring and the classification of files.
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/NavigatorModel.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qor {
namespace {

using test::FakeDocumentWindows;
using test::FaultySourceFiles;
using test::RecordingDocumentFrame;
using test::ScriptedViewDialogs;

// Exercises source documents through the document template with fake windows, fake file access and
// a scripted prompt, while the files themselves are real ones in a scratch folder. A test opens a
// file, types into its fake editor, then saves or closes it, and compares the title, the modified
// state, the questions asked and the bytes on disk. Failures are set up beforehand as counters or
// flags in the fakes, and answers are queued before the call that asks. Later tests cover which
// document counts as the program's listing and the ring that orders documents by recent use.
struct SourceDocuments : ::testing::Test {
    std::string dir = ::qor::test::ScratchFolder();
    RecordingDocumentFrame frame;
    ScriptedPrompt prompt;
    FaultySourceFiles files;
    ScriptedViewDialogs dialogs;
    // The order of these members matters: windows and documents take references to the ones above
    // them, and destruction in reverse order ends the documents before the fakes they use.
    FakeDocumentWindows windows{files, prompt, dialogs};
    CQorMultiDocTemplate documents{frame, windows, prompt, files};

    // Writes the file and opens it.
    CQorDoc& Open(const std::string& name, const std::string& bytes = "line\r\n") {
        ::qor::test::WriteFileBytes(dir + name, bytes);
        CQorDoc* document = documents.OpenDocumentFile(dir + name);
        EXPECT_NE(document, nullptr) << name;
        return *document;
    }
    FakeEditorControl& Editor(CQorDoc& document) { return windows.Editor(document); }
    // Copies just the message texts, so one comparison checks the wording, the order and the
    // number of questions.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : prompt.Messages())
            texts.push_back(shown.text);
        return texts;
    }
};

TEST_F(SourceDocuments, TypingMarksTheTitleAndSavingKeepsTheFilesLineEnds) {
    for (const char* bytes : {"a\r\nb\r\n", "a\nb\n"}) {
        SCOPED_TRACE(bytes);
        CQorDoc& document = Open("file.s", bytes);
        EXPECT_EQ(document.Title(), "file.s");
        Editor(document).TypeText("x");
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(document.Title(), "file.s *");
        ASSERT_TRUE(document.OnSave());
        EXPECT_EQ(document.Title(), "file.s");
        EXPECT_FALSE(document.IsModified());
        EXPECT_EQ(::qor::test::ReadFileBytes(dir + "file.s"), "x" + std::string(bytes));
        // The next round uses the same name. Were this document still open, Open would activate it
        // instead of reading the new bytes.
        ASSERT_TRUE(document.Close());
    }
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(SourceDocuments, ASavePointReachedByUndoClearsTheMark) {
    CQorDoc& document = Open("u.c");
    // Drops the titles set while opening, so the list below holds just the two changes made by
    // this test.
    windows.titles.clear();
    Editor(document).TypeText("x");
    ASSERT_EQ(document.Title(), "u.c *");
    // The notification is sent by hand in place of an undo; the "x" stays in the editor, which
    // shows that the title follows the notification and not the text.
    EditorNotification reached;
    reached.code = EditorNotify::SavePointReached;
    Editor(document).SendNotification(reached);
    EXPECT_EQ(document.Title(), "u.c");
    EXPECT_EQ(windows.titles, (std::vector<std::string>{"u.c *", "u.c"}));
}

TEST_F(SourceDocuments, AWriteProtectedFileAsksRetryOrCancel) {
    CQorDoc& document = Open("ro.s", "old\r\n");
    Editor(document).TypeText("new ");
    // The protection ends once the question has been asked, so a single Retry is enough for the
    // save to succeed.
    files.protectedUntilAsked = document.Path();
    prompt.Answer(PromptRetry);
    ASSERT_TRUE(document.OnSave());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    // This message names the file without its folder, while the one for a failed write gives the
    // full path.
    EXPECT_EQ(prompt.Messages()[0].text, "Save File failed:\nro.s is write protected!");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompt.Messages()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(::qor::test::ReadFileBytes(document.Path()), "new old\r\n");
    EXPECT_EQ(document.Title(), "ro.s");
}

TEST_F(SourceDocuments, CancelAfterAFailedWriteKeepsTheOldFileAndTheChanges) {
    CQorDoc& document = Open("w.s", "old\r\n");
    Editor(document).TypeText("new ");
    // Both the first attempt and the retry fail; the second question is then answered with Cancel.
    files.failWrites = 2;
    prompt.Answer(PromptRetry);
    prompt.Answer(PromptCancel);
    EXPECT_FALSE(document.OnSave());
    EXPECT_EQ(Texts(), std::vector<std::string>(2, "Unable to write File:\n" + document.Path()));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.Title(), "w.s *");
    EXPECT_EQ(::qor::test::ReadFileBytes(document.Path()), "old\r\n");
    // Failed attempts are logged too, so two entries mean one retry and no further try after
    // Cancel.
    EXPECT_EQ(files.writes.size(), 2u);
}

TEST_F(SourceDocuments, SaveTakesTheFileTimeAndReportsABoardDefinition) {
    CQorDoc& document = Open("board.BDL");
    // A time far below that of any file just written, so the comparison after saving can only pass
    // if the save took over the file's new time.
    document.SetFileTime(1);
    Editor(document).TypeText("x");
    ASSERT_TRUE(document.OnSave());
    EXPECT_GT(document.FileTime(), 1);
    // The upper case ".BDL" is recognized, and the report carries the path as it was opened.
    EXPECT_EQ(frame.calls, std::vector<std::string>{"BoardDefinitionSaved " + document.Path()});
}

TEST_F(SourceDocuments, AutoSaveWritesOnlyAModifiedDocumentWhileTheSwitchIsOn) {
    CQorDoc& document = Open("auto.s");
    // True means nothing went wrong, not that something was written: an unmodified document and a
    // switched-off auto-save both return it without a write.
    EXPECT_TRUE(document.AutoSave());
    Editor(document).TypeText("x");
    frame.autoSave = false;
    EXPECT_TRUE(document.AutoSave());
    EXPECT_TRUE(files.writes.empty());
    frame.autoSave = true;
    EXPECT_TRUE(document.AutoSave());
    EXPECT_EQ(files.writes.size(), 1u);
    // One text after three calls: the status line is set only by the call that writes.
    EXPECT_EQ(prompt.StatusTexts(), std::vector<std::string>{"Auto-saving source file..."});
    EXPECT_FALSE(document.IsModified());
    files.failWrites = 1;
    Editor(document).TypeText("y");
    EXPECT_FALSE(document.AutoSave()); // the box is dismissed: Cancel
}

TEST_F(SourceDocuments, SaveAsTakesTheNewPathOnlyWhenTheWriteSucceeds) {
    frame.projectFolder = dir;
    CQorDoc& document = Open("old.c", "int a;\n");
    const std::string oldPath = document.Path();
    Editor(document).TypeText("x");

    frame.saveAsAnswer = ""; // cancelled
    document.OnSaveAs();
    EXPECT_EQ(document.Path(), oldPath);

    frame.saveAsAnswer = dir + "new.s";
    // The counter covers one write. No answer is queued for the error question, so it counts as
    // cancelled and the document keeps its old path.
    files.failWrites = 1;
    document.OnSaveAs();
    EXPECT_EQ(document.Path(), oldPath);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to write File:\n" + dir + "new.s"});
    EXPECT_TRUE(document.IsModified());

    // The chosen path is still set and the failure is used up, so the same request now goes
    // through.
    document.OnSaveAs();
    EXPECT_EQ(document.Path(), dir + "new.s");
    EXPECT_EQ(document.Title(), "new.s");
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(::qor::test::ReadFileBytes(dir + "new.s"), "xint a;\n");
    // Save As leaves the old file as it was; the typed "x" is in the new one only.
    EXPECT_EQ(::qor::test::ReadFileBytes(oldPath), "int a;\n");
    EXPECT_EQ(Editor(document).Lexer(), 34); // the lexer follows the new extension
    EXPECT_EQ(frame.lastFilter, SaveAsFilter);
    EXPECT_EQ(frame.calls.back(), "OfferRecentFile " + dir + "new.s");
    // The dialog is offered the old path, the project folder and the document's current extension,
    // ".c". This is the first call recorded, from the cancelled attempt.
    EXPECT_EQ(frame.calls.front(), "ChooseSaveAsPath " + oldPath + " in " + dir + " .c");
}

TEST_F(SourceDocuments, AnUntitledDocumentSavesThroughSaveAs) {
    // An empty path makes an untitled document instead of failing, so a plain save has no file to
    // write to and must ask for one.
    CQorDoc* document = documents.OpenDocumentFile("");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Title(), "Untitled");
    Editor(*document).TypeText("t\n");
    frame.saveAsAnswer = dir + "t.s";
    EXPECT_TRUE(document->OnSave());
    // The typed "\n" reaches the disk as "\r\n": a document that came from no file is saved with
    // CR LF line ends.
    EXPECT_EQ(::qor::test::ReadFileBytes(dir + "t.s"), "t\r\n");
}

// What is typed is what is saved: each file keeps its encoding, and text an 8-bit file cannot
// hold is saved as UTF-8 only when the user agrees, never replaced.
TEST_F(SourceDocuments, TypedTextIsSavedInTheFilesEncodingOrAfterAQuestion) {
    const std::string typed = "; 10 k\xCE\xA9, 5 \xE2\x82\xAC"; // "; 10 kΩ, 5 €" as UTF-8
    const std::string question = "\nis an 8-bit file, which cannot hold some of the characters typed into it.\n"
                                 "Save it as UTF-8?\n(Cancel returns to the document without saving.)";
    struct Case {
        const char* what;
        std::string file;  // as opened
        std::string text;  // typed at the start, UTF-8
        int answer;        // to the question, 0 when none may come
        std::string saved; // the file afterwards
    };
    // The UTF-16 texts contain zero bytes and so need an explicit length; a plain literal would
    // end at the first one. In "utf-16be" the typed character is 4 bytes long in UTF-8 and becomes
    // two 16-bit units behind the byte order mark, so 6 bytes grow to 10. In "8-bit holds latin-1"
    // two typed UTF-8 bytes are saved as one, and no question is needed.
    const Case cases[] = {
        {"ascii is utf-8", "a\r\n", typed, 0, typed + "a\r\n"},
        {"utf-8 with lf", "\xC3\xA9\n", "\xCE\xA9", 0, "\xCE\xA9\xC3\xA9\n"},
        {"utf-8 with bom", "\xEF\xBB\xBFx\r\n", "\xE2\x82\xAC", 0,
         "\xEF\xBB\xBF\xE2\x82\xAC"
         "x\r\n"},
        {"utf-16le",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0",
                     8),
         "\xE2\x82\xAC", 0,
         std::string("\xFF\xFE\xAC\x20"
                     "a\0\r\0\n\0",
                     10)},
        {"utf-16be", std::string("\xFE\xFF\0a\0\n", 6), "\xF0\x9F\x8E\xB5", 0,
         std::string("\xFE\xFF\xD8\x3C\xDF\xB5\0a\0\n", 10)},
        {"8-bit holds latin-1", "\xB5s\r\n", "\xC3\xA9", 0, "\xE9\xB5s\r\n"},
        {"8-bit to utf-8", "\xB5s\r\n", typed, PromptOk, typed + "\xC2\xB5s\r\n"},
        {"8-bit kept", "\xB5s\r\n", typed, PromptCancel, "\xB5s\r\n"},
        {"operator codes", "\xC0\xCE\n", "\xE2\x82\xAC", PromptOk, "\xE2\x82\xAC\xC3\x80\xC3\x8E\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own prompt, windows and template, so the message counts start at zero
        // and no document of the previous case is still open for the same path.
        ScriptedPrompt asked;
        FakeDocumentWindows typedWindows{files, asked, dialogs};
        CQorMultiDocTemplate typedDocuments{frame, typedWindows, asked, files};
        const std::string path = dir + "typed.s";
        ::qor::test::WriteFileBytes(path, c.file);
        CQorDoc* document = typedDocuments.OpenDocumentFile(path);
        ASSERT_NE(document, nullptr);
        typedWindows.Editor(*document).TypeUtf8(c.text);
        if (c.answer)
            asked.Answer(c.answer);
        // Only Cancel makes the save fail. The cases with answer 0 must succeed without asking.
        EXPECT_EQ(document->OnSave(), c.answer != PromptCancel);
        EXPECT_EQ(::qor::test::ReadFileBytes(path), c.saved);
        ASSERT_EQ(asked.Messages().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(asked.Messages()[0].text, path + question);
            EXPECT_EQ(asked.Messages()[0].buttons, PromptButtons::OkCancel);
        }
        // Going back keeps the document modified: its text is not saved anywhere yet.
        EXPECT_EQ(document->IsModified(), c.answer == PromptCancel);
        EXPECT_EQ(document->Title(), c.answer == PromptCancel ? "typed.s *" : "typed.s");
        // Saved as UTF-8 once, the document stays UTF-8: no second question.
        if (c.answer == PromptOk) {
            typedWindows.Editor(*document).TypeUtf8("\xCE\xA9");
            EXPECT_TRUE(document->OnSave());
            EXPECT_EQ(asked.Messages().size(), 1u);
            // The second text goes in where typing stopped, right behind the first. For a typed
            // text of n UTF-8 bytes, the expected file is the first n bytes of the saved one, the
            // new character, then the rest. This works because the cases answered with OK are
            // saved as UTF-8 without a byte order mark.
            EXPECT_EQ(::qor::test::ReadFileBytes(path),
                      c.saved.substr(0, c.text.size()) + "\xCE\xA9" + c.saved.substr(c.text.size()));
        }
        // After Cancel the document is still modified, and closing it would ask about saving.
        // Clearing the flag keeps that question out of this test.
        document->SetModifiedFlag(false);
        ASSERT_TRUE(document->Close());
    }
}

TEST_F(SourceDocuments, AFileThatCannotBeOpenedMakesNoDocument) {
    EXPECT_EQ(documents.OpenDocumentFile(dir + "missing.s"), nullptr);
    EXPECT_EQ(documents.OpenDocumentFile(dir), nullptr); // a folder
    // Switched on only now, so the first two failures come from the files and the third from the
    // window, although "ok.s" is readable. All three are reported in the same words.
    windows.refuseWindows = true;
    ::qor::test::WriteFileBytes(dir + "ok.s", "x");
    EXPECT_EQ(documents.OpenDocumentFile(dir + "ok.s"), nullptr);
    EXPECT_EQ(documents.Count(), 0u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{dir + "missing.s: cannot open file", dir + ": cannot open file",
                                                 dir + "ok.s: cannot open file"}));
}

TEST_F(SourceDocuments, OpeningAnOpenFileActivatesItsDocument) {
    CQorDoc& document = Open("twice.s");
    // The same file spelled differently: the paths must be compared by the file they lead to and
    // not as plain text.
    EXPECT_EQ(documents.OpenDocumentFile(dir + "./twice.s"), &document);
    EXPECT_EQ(documents.Count(), 1u);
    EXPECT_EQ(windows.activated, std::vector<std::string>{"twice.s"});
}

TEST_F(SourceDocuments, Classification) {
    // These two names decide which ".lst" file is whose: "app" marks the application's listing,
    // "prog" the assembler program's. Both match in any case.
    frame.outputImage = "app";
    frame.programName = "prog";
    struct Case {
        const char* name;
        bool assembler, c, programListing, appListing;
    } const cases[] = {
        {"x.S", true, false, false, false},        {"x.C", false, true, false, false},
        {"PROG.LST", false, false, true, false},   {"App.lst", false, false, false, true},
        {"other.lst", false, false, false, false}, {"x.h", false, false, false, false},
        {"prog.lis", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQorDoc& document = Open(c.name);
        EXPECT_EQ(document.IsAssemblerSource(), c.assembler);
        EXPECT_EQ(document.IsCSource(), c.c);
        EXPECT_EQ(document.IsAssemblerProjectListing(), c.programListing);
        EXPECT_EQ(document.IsApplicationListing(), c.appListing);
        // The documents stay open from round to round, so after "PROG.LST" the template still
        // holds that listing. For the later names this checks that they do not take its place.
        EXPECT_EQ(documents.AssemblerListing() == &document, c.programListing);
    }
}

TEST_F(SourceDocuments, ClosingAsksToSaveChanges) {
    CQorDoc& kept = Open("kept.s", "k\r\n");
    Editor(kept).TypeText("x");
    // Cancel leaves the document open and modified, so the next Close asks again and needs an
    // answer of its own.
    prompt.Answer(PromptCancel);
    EXPECT_FALSE(kept.Close());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Save changes to " + kept.Path() + "?"});
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNoCancel);

    prompt.Answer(PromptNo);
    // Copied first because the document is gone after a successful Close, and the reference to it
    // must not be used any more.
    const std::string path = kept.Path();
    EXPECT_TRUE(kept.Close());
    EXPECT_EQ(::qor::test::ReadFileBytes(path), "k\r\n");
    EXPECT_EQ(documents.Count(), 0u);
    EXPECT_EQ(windows.WindowCount(), 0u);
    // One entry after two calls to Close: the cancelled one did not announce the document as
    // closing.
    EXPECT_EQ(frame.calls, std::vector<std::string>{"SourceClosing " + path});

    CQorDoc& saved = Open("saved.s", "s\r\n");
    Editor(saved).TypeText("x");
    prompt.Answer(PromptYes);
    const std::string savedPath = saved.Path();
    EXPECT_TRUE(saved.Close());
    EXPECT_EQ(::qor::test::ReadFileBytes(savedPath), "xs\r\n");
}

TEST_F(SourceDocuments, ClosingTheProgramListingAsksAboutDebugging) {
    frame.programName = "prog";
    CQorDoc& listing = Open("prog.lst");
    prompt.Answer(PromptNo);
    // No keeps the document open and also registered as the program's listing, so debugging can go
    // on.
    EXPECT_FALSE(listing.Close());
    EXPECT_EQ(Texts(), std::vector<std::string>{"No debug possible if this file is closed\nClose anyway?"});
    EXPECT_EQ(documents.AssemblerListing(), &listing);

    frame.debugRunning = true;
    prompt.Answer(PromptYes);
    EXPECT_TRUE(listing.Close());
    // Being the first recorded call, it shows that the running session is stopped before anything
    // else is reported to the frame.
    EXPECT_EQ(frame.calls.front(), "StopDebugSession");
    EXPECT_EQ(documents.AssemblerListing(), nullptr);

    // The name compares with case here; a cancelled save question asks nothing further.
    CQorDoc& upper = Open("PROG.lst");
    Editor(upper).TypeText("x");
    prompt.Answer(PromptCancel);
    EXPECT_FALSE(upper.Close());
    prompt.Answer(PromptNo);
    EXPECT_TRUE(upper.Close());
    // Two questions about debugging for "prog.lst" and two about saving for "PROG.lst" make four.
    // A question about debugging for the second file would make it more.
    EXPECT_EQ(prompt.Messages().size(), 4u);
}

TEST_F(SourceDocuments, ClosingAnyListingForgetsTheProgramListing) {
    frame.programName = "prog";
    Open("prog.lst");
    ASSERT_NE(documents.AssemblerListing(), nullptr);
    CQorDoc& other = Open("other.LST");
    // "other.LST" is not the program's listing, yet closing it clears the registered one, while
    // the document of "prog.lst" itself stays open.
    EXPECT_TRUE(other.Close());
    EXPECT_EQ(documents.AssemblerListing(), nullptr);
}

TEST_F(SourceDocuments, TheRecentlyUsedRing) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    CQorDoc& c = Open("c.s");
    RecentDocumentRing& ring = documents.Recent();
    // Opening alone does not enter a document into the ring; only MakeMostRecent does.
    EXPECT_EQ(ring.Head(), nullptr);
    a.MakeMostRecent(ring);
    // A ring of one points back to itself, so walking it never meets a null neighbour.
    EXPECT_EQ(a.OlderDocument(), &a);
    b.MakeMostRecent(ring);
    c.MakeMostRecent(ring);
    // Repeating the call for the head must not link it twice; the order checked below would
    // otherwise contain "c.s" again.
    c.MakeMostRecent(ring); // already the head
    auto order = [&ring] {
        std::vector<std::string> titles;
        CQorDoc* d = ring.Head();
        // Follows the older neighbours until the next one would be the head again. The limit of 10
        // ends the walk even if broken links never lead back to the head.
        for (int i = 0; d && i < 10; ++i, d = d->OlderDocument()) {
            titles.push_back(d->Title());
            if (d->OlderDocument() == ring.Head())
                break;
        }
        return titles;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"c.s", "b.s", "a.s"}));
    EXPECT_EQ(c.NewerDocument(), &a); // the head's newer neighbour is the oldest
    a.MakeMostRecent(ring);
    // The document is taken out of its old place and put in front; the others keep their order, so
    // c, b, a becomes a, c, b.
    EXPECT_EQ(order(), (std::vector<std::string>{"a.s", "c.s", "b.s"}));
    // The head leaving makes the next most recent the head.
    ASSERT_TRUE(a.Close());
    EXPECT_EQ(order(), (std::vector<std::string>{"c.s", "b.s"}));
    b.UnlinkRecent();
    // An unlinked document points to itself again and no longer at the ring it left.
    EXPECT_EQ(b.OlderDocument(), &b);
    EXPECT_EQ(order(), std::vector<std::string>{"c.s"});
    c.UnlinkRecent();
    // With the last document gone the head is null, as it was before the first one was used.
    EXPECT_EQ(ring.Head(), nullptr);
}

// Documents used in the order A, B, C (C active): the navigator lists C, B, A.
TEST_F(SourceDocuments, DocumentNavigatorListsByRecentUse) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    CQorDoc& c = Open("c.s");
    RecentDocumentRing& ring = documents.Recent();
    for (CQorDoc* document : {&a, &b, &c})
        document->MakeMostRecent(ring);
    EXPECT_EQ(DocumentsByRecentUse(&c), (std::vector<CQorDoc*>{&c, &b, &a}));
    // The list starts at the given document and goes on to older ones, wrapping round at the
    // oldest: from b it runs b, a and then c, the newest.
    EXPECT_EQ(DocumentsByRecentUse(&b), (std::vector<CQorDoc*>{&b, &a, &c}));
    EXPECT_TRUE(DocumentsByRecentUse(nullptr).empty());
    c.UnlinkRecent();
    // Outside the ring c has only itself as neighbour, so the list holds c alone although a and b
    // are still linked.
    EXPECT_EQ(DocumentsByRecentUse(&c), std::vector<CQorDoc*>{&c});
}

} // namespace
} // namespace qor

// The frame's library index: loaded from the request's folders (read against the project folder)
// and the project's own index, refused files reported, the open views' library names updated;
// and the header files "Locate ... in Header" searches, found from a function's library page.
#include "SourceViewTestSupport.h"
#include "project/ProjectFileList.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameLibraryIndex.h"
#include "shell/frame/HeaderFilesIndex.h"
#include "tests/support/TestFiles.h"

#include <filesystem>

namespace qor {
namespace {

// Copies one golden index file under different names into a scratch project, has FrameLibraryIndex
// reload it, and looks for dsp_fir_init in the index, the refusal reports and an open editor's
// keyword list. The loader owns the index; the view context points at it, so loader and views
// share one object. The header tests then call HeaderFilesIndex on that index, or on one built by
// hand, to get from a function to its library page and on to the header names listed for it.
const std::string FixtureIndex = std::string(QOR_DOC_FIXTURES) + "/golden/mylib.lix";

// Answers that nothing is found, which lets the loader be built without a documentation source.
struct NoSources : DocLocatorIf {
    int FindDocEntry(const std::string&) override { return -1; }
    bool LocateDocEntry(int) override { return false; }
};

class LibraryIndexFrame : public test::SourceViewWorld {
protected:
    // The project file is named but not written: its folder is what relative request folders such
    // as "lib" are read against. The refusal callback collects messages, which stay in reported
    // until a test clears them.
    LibraryIndexFrame() {
        context.libraryIndex = &loader.Index();
        context.settings = &settings;
        model.SetProjectFile(dir + "p.dcp");
        loader.reportRefused = [this](const std::string& message) { reported.push_back(message); };
        std::filesystem::create_directories(dir + "lib");
        std::filesystem::create_directories(dir + "out");
    }
    // The size check guards the write to bytes[4]. Only that one byte is changed, so the version
    // is the one reason for the reader to refuse the copy.
    void CopyIndex(const std::string& to, bool wrongVersion = false) {
        std::string bytes = test::ReadFileBytes(FixtureIndex);
        ASSERT_GT(bytes.size(), 6u);
        if (wrongVersion)
            bytes[4] = 0x11; // version 0x0111
        Write(to, bytes);
    }
    // Asks for exactly one match, so an entry that was loaded twice counts as a failure too.
    bool Has(const std::string& name) {
        LibraryMatchList matches;
        loader.Index().FindMatches(matches, name, 2, LibraryLookup::MatchCase | LibraryLookup::ExactEntry);
        return matches.Count() == 1;
    }

    ProfileSettings settings;
    ProjectModel model;
    NoSources sources;
    FrameLibraryIndex loader{model, documents, sources};
    std::vector<std::string> reported;
};

TEST_F(LibraryIndexFrame, LoadsTheLibrariesAndTheProjectsOwnIndexAndUpdatesTheViews) {
    // The view is opened before anything is loaded, so keywords found later must have been pushed
    // to it by Reload.
    CQorDoc& view = Open("main.c", "");
    EXPECT_EQ(Editor(view).Keywords(EditorKnownSymbolsList), "");

    // A request holds the library folders, the project's libraries and the project's own index.
    // libSys.lix is picked up from the folder without being named, while libdsp.a leads to
    // libdsp.lix. A missing file is not a refusal: the last row expects no entry and no report.
    struct Case {
        const char* name;
        LibraryIndexRequest request;
        const char* file;  // the index written beforehand
        bool wrongVersion; // ... with a version the reader refuses
        bool loaded;       // dsp_fir_init is in the index afterwards
        size_t refused;
    } cases[] = {
        {"standard library", {{"lib"}, {}, ""}, "lib/libSys.lix", false, true, 0},
        {"project library refused", {{"lib"}, {"libdsp.a"}, ""}, "lib/libdsp.lix", true, false, 1},
        {"own index", {{"lib"}, {}, "out/own.lix"}, "out/own.lix", false, true, 0},
        {"nothing there", {{"none"}, {"libdsp.a"}, "out/missing.lix"}, nullptr, false, false, 0},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so an index left by the row before cannot satisfy this one.
        std::filesystem::remove_all(dir + "lib");
        std::filesystem::remove_all(dir + "out");
        std::filesystem::create_directories(dir + "lib");
        std::filesystem::create_directories(dir + "out");
        if (c.file)
            CopyIndex(c.file, c.wrongVersion);
        reported.clear();
        loader.Reload(c.request);
        EXPECT_EQ(Has("dsp_fir_init"), c.loaded) << c.name;
        EXPECT_EQ(reported.size(), c.refused) << c.name;
        // Refused() is not cleared by the test: the row after the refused library expects 0 again,
        // so Reload has to start the list afresh.
        EXPECT_EQ(loader.Refused().size(), c.refused) << c.name;
        const std::string keywords = Editor(view).Keywords(EditorKnownSymbolsList);
        EXPECT_EQ(keywords.find("dsp_fir_init") != std::string::npos, c.loaded) << c.name;
    }
}

TEST_F(LibraryIndexFrame, ProjectModelReloadReachesTheFrameIndex) {
    CopyIndex("lib/libSys.lix");
    model.Configuration().LibraryFolders = {"lib"};
    model.SetLibraryIndexLoader(&loader);
    model.ReloadLibraryIndex();
    EXPECT_TRUE(Has("dsp_fir_init"));
    // The loader is declared after the model and so destroyed first; without this the model would
    // be left holding a pointer to a dead object.
    model.SetLibraryIndexLoader(nullptr);
}

TEST_F(LibraryIndexFrame, HeaderFilesOfAFunctionsLibrary) {
    CopyIndex("lib/libSys.lix");
    loader.Reload({{"lib"}, {}, ""});
    std::filesystem::create_directories(dir + "inc");
    Write("inc/DSPFILT.h", "void dsp_fir_init(WORD taps, DWORD coeffs);\n");
    const std::vector<std::string> includes{dir + "inc"};
    ProjectFileList files;

    // The written header declares dsp_fir_init but not clip16, yet both words lead to it: the
    // answer comes from the library page's header list, not from the header's text.
    struct Case {
        const char* word;
        std::optional<std::vector<std::string>> expected;
    } cases[] = {
        {"dsp_fir_init", std::vector<std::string>{dir + "inc/DSPFILT.h"}},
        {"clip16", std::vector<std::string>{dir + "inc/DSPFILT.h"}}, // a group deeper
        {"firguide", std::nullopt},                                  // no function
        {"DSP_FIR_INIT", std::nullopt},                              // case matters
        {"nothing", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderFilesIndex(loader.Index(), c.word, includes, files), c.expected) << c.word;
}

TEST_F(LibraryIndexFrame, HeaderNamesOfTheProjectAndPathsAsWritten) {
    LibraryIndex index;
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::PseudoPage, {}, ";IDX;own", "Own", "", "", ""));
    // The page and its header list are tied by the shared suffix "own". The names are separated by
    // semicolons.
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::PseudoPage, {}, ";HEADERFILES;own", "own.h;$absent.h;/abs/x.h", "",
                               "", ""));
    ASSERT_TRUE(index.AddEntry(";IDX;own", LibraryEntryKind::Function, {}, "own_fn", "void", "", "", ""));
    ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, "loose_fn", "void", "", "", ""));
    ProjectFileList files;
    files.Insert(dir + "src/main.c", false, 0);
    files.Insert(dir + "src/OWN.H", false, 0);
    // own.h is found among the project's files regardless of case and becomes the path of OWN.H.
    // The other two names match no project file and come back as written, in their listed order.
    EXPECT_EQ(HeaderFilesIndex(index, "own_fn", {}, files),
              (std::vector<std::string>{dir + "src/OWN.H", "$absent.h", "/abs/x.h"}));
    EXPECT_EQ(HeaderFilesIndex(index, "loose_fn", {}, files), std::nullopt) << "no library page";
    const LibraryIndexNode* page = nullptr;
    LibraryMatchList matches;
    index.FindMatches(matches, "own_fn", 2, LibraryLookup::ExactEntry | LibraryLookup::MatchCase);
    ASSERT_EQ(matches.Count(), 1u);
    // Goes from the matched function up to the page it was added under.
    page = LibraryPageOf(*matches[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->name, ";IDX;own");
}

} // namespace
} // namespace qor

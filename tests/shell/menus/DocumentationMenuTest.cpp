// The Help menu's documentation popup and the Tools menu's external tools over scratch folders,
// and the PDF title reader over whole and truncated files.
#include "shell/menus/FolderMenu.h"
#include "shell/menus/PdfTitleAuthor.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace qor {
namespace {

using test::WriteFileBytes;

// Scratch folders of tiny PDFs, scripts and desktop entries are scanned, and the resulting popups,
// command ids and launch arguments are compared. Pdf wraps an info dictionary in just enough PDF
// text for the title reader, and Flatten turns nested popups into a list that can be checked by
// index. Each menu is given its folder and first id through Prepare before a popup is requested or
// an item opened. The launch functions only record their arguments, so no program is started.
std::string Pdf(const std::string& info) {
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n3 0 obj\n<< " + info +
           " >>\nendobj\ntrailer\n<< /Root 1 0 R /Info 3 0 R >>\n%%EOF\n";
}

struct Flat {
    std::string text;
    int id;
    int depth;
};

// Depth-first, with an item ahead of its children: "sub" is listed at depth 0 and the "Inner"
// entry below it follows at depth 1.
void Flatten(const std::vector<PopupItem>& items, int depth, std::vector<Flat>& out) {
    for (const PopupItem& item : items) {
        out.push_back({item.text, item.id, depth});
        Flatten(item.items, depth + 1, out);
    }
}

std::vector<Flat> Flatten(const std::vector<PopupItem>& items) {
    std::vector<Flat> out;
    Flatten(items, 0, out);
    return out;
}

TEST(DocumentationMenu, PdfTitleAndAuthorForms) {
    // Keys match in either case and as prefixes, so /TITLEX serves as the title. A hex title needs
    // the FEFF marker and then whole four-digit units: 0041 0042 0043 gives ABC, while 007F (127)
    // or 001F (31) makes the read fail. A title counts only together with an author. A single '>'
    // closes the dictionary when it is the last byte of the file.
    struct Case {
        const char* what;
        std::string bytes;
        bool found;
        const char* title;
    } cases[] = {
        {"plain strings", Pdf("/Title (User Guide) /Author (Kelvo)"), true, "User Guide"},
        {"key case and prefix", Pdf("/TITLEX (Guide) /author (K)"), true, "Guide"},
        {"FEFF hex title", Pdf("/Title <FEFF004100420043> /Author (K)"), true, "ABC"},
        {"lower-case hex digits", Pdf("/Title <FEFF006100620063> /Author (K)"), true, "abc"},
        {"unit above 126", Pdf("/Title <FEFF0041007F> /Author (K)"), false, ""},
        {"unit below 32", Pdf("/Title <FEFF0041001F> /Author (K)"), false, ""},
        {"no FEFF marker", Pdf("/Title <00410042> /Author (K)"), false, ""},
        {"odd hex length", Pdf("/Title <FEFF00410> /Author (K)"), false, ""},
        {"title without author", Pdf("/Title (Lonely)"), false, ""},
        {"control byte in string", Pdf("/Title (a\x01z) /Author (K)"), false, ""},
        {"escapes kept as they are", Pdf("/Title (a\\(b) /Author (K)"), true, "a\\(b"},
        {"dictionary to the end of the file", "<< /Title (T) /Author (A) >", true, "T"},
        {"no dictionary end", "<< /Title (T) /Author (A) ", false, ""},
    };
    for (const Case& c : cases) {
        // The preset title makes a read that reports success without storing a title fail the
        // comparison below.
        std::string title = "unchanged", author;
        EXPECT_EQ(ReadPdfTitleAuthor(c.bytes, title, author), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(title, c.title) << c.what;
        }
    }
}

TEST(DocumentationMenu, TruncatedAndDamagedPdfsStayInBounds) {
    const std::string whole = Pdf("/Title <FEFF004100420043> /Author (Someone)");
    // Every prefix in a buffer of exactly its length, so that a read behind it is caught.
    for (size_t length = 0; length <= whole.size(); ++length) {
        // The empty prefix still gets one byte of storage, but the view over it has length 0. The
        // results are not compared in this loop; a stray read shows up only as a crash or as a
        // memory checker's report.
        std::unique_ptr<char[]> buffer(new char[length ? length : 1]);
        std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length), buffer.get());
        std::string title, author;
        ReadPdfTitleAuthor(std::string_view(buffer.get(), length), title, author);
    }
    test::MutationFuzzOptions options;
    options.iterations = 3000;
    // Whole delimiters and keys are offered to the mutator because random byte changes would
    // rarely form them, and the inputs would seldom reach the string parsing.
    options.dictionary = {"<<", ">>", "/Title", "/Author", "<FEFF", "(", ")", ">", "<"};
    test::RunMutationFuzz({whole, Pdf("/Title (x) /Author (y)")}, options, [](std::string_view input) {
        std::unique_ptr<char[]> buffer(new char[input.size() + 1]);
        std::copy(input.begin(), input.end(), buffer.get());
        std::string title, author;
        ReadPdfTitleAuthor(std::string_view(buffer.get(), input.size()), title, author);
    });
    const std::string folder = test::ScratchFolder();
    // Half of the 167 bytes is 83, which ends just after "<FEFF00" inside the title, so neither a
    // complete title nor an author is left.
    WriteFileBytes(folder + "cut.pdf", whole.substr(0, whole.size() / 2));
    WriteFileBytes(folder + "empty.pdf", "");
    std::string title, author;
    EXPECT_FALSE(ReadPdfTitleAuthorFile(folder + "cut.pdf", title, author));
    EXPECT_FALSE(ReadPdfTitleAuthorFile(folder + "empty.pdf", title, author));
    EXPECT_FALSE(ReadPdfTitleAuthorFile(folder + "missing.pdf", title, author));
}

TEST(DocumentationMenu, FolderTreeTextsOrderAndIds) {
    const std::string doc = test::ScratchFolder();
    // Two files with the same title are told apart by their file names, which the menu adds in
    // brackets to both.
    WriteFileBytes(doc + "b.pdf", Pdf("/Title (Reference) /Author (K)"));
    WriteFileBytes(doc + "a.pdf", Pdf("/Title (Reference) /Author (K)"));
    WriteFileBytes(doc + "rd.pdf", Pdf("/Title (R&D Notes) /Author (K)"));
    // Without an author the title is not used; the item shows the file name with "(protected?)"
    // after it.
    WriteFileBytes(doc + "secret.pdf", Pdf("/Title (Hidden)"));
    // A CHM file is listed by its name without the last extension only, so the dot in "Help.Guide"
    // stays.
    WriteFileBytes(doc + "Help.Guide.chm", "ITSF");
    WriteFileBytes(doc + "notes.txt", "not listed");
    std::filesystem::create_directories(doc + "sub");
    // A folder with nothing to list and a folder whose name starts with a dot add neither an item
    // nor an id, although the hidden one holds a valid PDF.
    std::filesystem::create_directories(doc + "empty");
    std::filesystem::create_directories(doc + ".hidden");
    WriteFileBytes(doc + ".hidden/x.pdf", Pdf("/Title (X) /Author (K)"));
    WriteFileBytes(doc + "sub/inner.PDF", Pdf("/Title (Inner) /Author (K)"));

    DocumentationMenu menu;
    ASSERT_TRUE(menu.Prepare(doc, 12001));
    std::vector<PopupItem> popup;
    ASSERT_TRUE(menu.AppendTo(popup));
    const std::vector<Flat> items = Flatten(popup);
    // Scan order gives the ids: the PDFs by name, then the CHM, then the sub-folder's file.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Help.Guide", 12005},
        {"R&&D Notes", 12003},
        {"Reference (a.pdf)", 12001},
        {"Reference (b.pdf)", 12002},
        {"secret.pdf (protected?)", 12004},
        {"sub", 0},
        {"Inner", 12006},
    };
    // Display order differs from id order: items are sorted by their text with the sub-folder
    // last, so "Help.Guide" leads although its id comes after those of the four PDFs. The '&' in
    // "R&D" is doubled so that it is not taken as a mnemonic mark. The size has to match before
    // the loop may index both lists.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].first) << i;
        EXPECT_EQ(items[i].id, expected[i].second) << i;
    }
    EXPECT_EQ(items.back().depth, 1);
    EXPECT_EQ(menu.RelativePath(12006), "sub/inner.PDF");
    EXPECT_EQ(menu.FindMenuNode(12003)->name, "rd.pdf");
    EXPECT_EQ(menu.FindMenuNode(12007), nullptr);

    std::vector<std::vector<std::string>> launched;
    const LaunchFunction record = [&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    EXPECT_TRUE(menu.OpenDocumentationItem(12006, record));
    // An id that belongs to no file returns false and never reaches the launcher, which is why
    // only one launch is recorded.
    EXPECT_FALSE(menu.OpenDocumentationItem(12999, record));
    ASSERT_EQ(launched.size(), 1u);
    // Program and path are separate arguments, so a path with spaces needs no quoting.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", doc + "sub/inner.PDF"}));

    // A second Prepare keeps the tree it has, even when the folder changed.
    WriteFileBytes(doc + "later.pdf", Pdf("/Title (Later) /Author (K)"));
    EXPECT_TRUE(menu.Prepare(doc, 12001));
    EXPECT_EQ(menu.FindMenuNode(12007), nullptr);
}

TEST(DocumentationMenu, MissingOrEmptyFolderGivesNothing) {
    const std::string doc = test::ScratchFolder();
    std::filesystem::create_directories(doc + "only-empty");
    // A folder that holds only an empty sub-folder counts the same as one that does not exist:
    // Prepare fails and no popup is made.
    for (const std::string& root : {doc, doc + "missing/"}) {
        DocumentationMenu menu;
        EXPECT_FALSE(menu.Prepare(root, 12001));
        std::vector<PopupItem> popup;
        EXPECT_FALSE(menu.AppendTo(popup));
        EXPECT_TRUE(popup.empty());
        ToolsMenu tools;
        EXPECT_FALSE(tools.Prepare(root, 7500));
        EXPECT_FALSE(tools.CreatePopup().has_value());
    }
}

TEST(ToolsMenu, ProgramsAndDesktopEntries) {
    const std::string tools = test::ScratchFolder();
    WriteFileBytes(tools + "zeta", "#!/bin/sh\n");
    WriteFileBytes(tools + "alpha", "#!/bin/sh\n");
    WriteFileBytes(tools + "readme.txt", "not a program");
    // The execute permission is what makes these two files programs; readme.txt lacks it and is
    // neither listed nor given an id.
    chmod((tools + "zeta").c_str(), 0755);
    chmod((tools + "alpha").c_str(), 0755);
    // Only the [Desktop Entry] group counts, so the Name and Exec of the action group after it
    // must not replace the first ones.
    WriteFileBytes(tools + "viewer.desktop",
                   "[Desktop Entry]\nType=Application\nName=Font & Glyph Viewer\nExec=\"/opt/my viewer/run\" --open %f "
                   "100%%\n[Desktop Action New]\nName=Other\nExec=/bin/false\n");
    // An entry without Exec has nothing to start and is left out.
    WriteFileBytes(tools + "broken.desktop", "[Desktop Entry]\nName=No Exec\n");
    ToolsMenu menu;
    ASSERT_TRUE(menu.Prepare(tools, 7500));
    // Flatten copies the texts, so the list stays valid after the temporary popup is destroyed.
    const std::vector<Flat> items = Flatten(*menu.CreatePopup());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Font && Glyph Viewer");
    // Programs take their ids first, alpha 7500 and zeta 7501, and the desktop entry follows with
    // 7502. The popup is sorted by text, which puts "Font" ahead of "alpha".
    EXPECT_EQ(items[0].id, 7502);
    EXPECT_EQ(items[1].text, "alpha");
    EXPECT_EQ(items[1].id, 7500);
    EXPECT_EQ(items[2].text, "zeta");

    std::vector<std::vector<std::string>> launched;
    const LaunchFunction record = [&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    EXPECT_TRUE(menu.OpenToolsItem(7502, record));
    EXPECT_TRUE(menu.OpenToolsItem(7501, record));
    EXPECT_FALSE(menu.OpenToolsItem(7503, record));
    ASSERT_EQ(launched.size(), 2u);
    // The quotes keep "/opt/my viewer/run" as one argument, %f disappears because no file is
    // passed, and "100%%" becomes "100%".
    EXPECT_EQ(launched[0], (std::vector<std::string>{"/opt/my viewer/run", "--open", "100%"}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{tools + "zeta"}));
}

} // namespace
} // namespace qor

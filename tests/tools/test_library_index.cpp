// The files a library build writes from its documentation: qordoc --lib against golden files,
// the index entries of small models read back through the index reader, and the warnings for
// files that cannot be written.
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryDocumentation.h"
#include "tools/docs/LibraryIndexFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Checks what the documentation writers leave on disk and what the index reader makes of it. Most
// tests feed a few source lines to a CommentDoc, build the index in memory and read it straight
// back, so writer and reader are tested as a pair. The golden test runs the qordoc program instead
// and compares bytes. The remaining tests damage a valid index or block the output paths and check
// the refusals and warnings.
std::vector<LibraryIndexRecord> IndexOf(const std::vector<std::string>& lines, const std::string& path = "mylib.lix") {
    CommentDoc doc;
    std::vector<std::string> messages;
    // The result and the messages are not checked here; a caller sees only the entries the model
    // produced.
    doc.ParseSourceFile(messages, "t.s", lines);
    std::vector<LibraryIndexRecord> entries;
    std::string error;
    EXPECT_TRUE(ReadLibraryIndex(BuildLibraryIndex(doc.Model(), path), entries, error)) << error;
    return entries;
}

// Returns the first entry of that name, or null. The pointer refers into the caller's vector, so
// that vector must outlive it and stay unchanged.
const LibraryIndexRecord* Find(const std::vector<LibraryIndexRecord>& entries, const std::string& name) {
    for (const LibraryIndexRecord& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// File order is kept, so a comparison with this list checks the order of the entries too.
std::vector<std::string> Names(const std::vector<LibraryIndexRecord>& entries) {
    std::vector<std::string> names;
    for (const LibraryIndexRecord& entry : entries)
        names.push_back(entry.name);
    return names;
}

TEST(LibraryIndex, QordocWritesAndPrintsTheGoldenFiles) {
    const std::string out = test::ScratchFolder() + "out/";
    fs::create_directories(out);
    test::ProgramRequest request;
    request.argv = {QORDOC_PROGRAM, "--lib", out + "mylib.lib", test::FixturePath("doc/lib1.s")};
    const test::ProgramResult result = test::RunProgram(request);
    // Stops the test on failure, since the comparisons below and the last run need the files this
    // run writes.
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    // The golden files lie in one flat folder, so only the file name of each output path is used
    // to find its counterpart.
    for (const char* name : {"CommentDoc/mylib.doxygen.h", "CommentDoc/mylib.h", "mylib.lix"})
        EXPECT_EQ(
            test::ReadFileBytes(out + name),
            test::ReadFileBytes(test::FixturePath(std::string("doc/golden/") + fs::path(name).filename().string())))
            << name;

    // Both inputs go into one model here: a source file and a listing, dumped as text.
    request.argv = {QORDOC_PROGRAM, "--dump", test::FixturePath("doc/lib1.s"), test::FixturePath("doc/lib1.lst")};
    const test::ProgramResult dump = test::RunProgram(request);
    EXPECT_EQ(dump.exitStatus, 0);
    EXPECT_EQ(dump.output, test::ReadFileBytes(test::FixturePath("doc/lib1.dump")));

    // Reads the index written by the first run, so these runs cannot be reordered.
    request.argv = {QORDOC_PROGRAM, "--lix", out + "mylib.lix"};
    const test::ProgramResult listing = test::RunProgram(request);
    EXPECT_EQ(listing.exitStatus, 0);
    EXPECT_EQ(listing.output, test::ReadFileBytes(test::FixturePath("doc/golden/mylib.lix.txt")));
}

// A title is what makes documentation worth writing; without one the CommentDoc folder is not even
// created. For the index, only the last extension is replaced: "my.lib.a" becomes "my.lib.lix".
TEST(LibraryIndex, WithoutTitleOnlyTheIndexIsWritten) {
    const std::string out = test::ScratchFolder();
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", {";!Function: void f(void)"});
    EXPECT_TRUE(WriteLibraryDocumentation(doc, out, out + "my.lib.a", messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::exists(out + "my.lib.lix"));
    EXPECT_FALSE(fs::exists(out + "CommentDoc"));
}

// The library's base name loses its folder and everything from the first dot, so
// "out/mylib.v2.lix" gives "mylib". Even an empty model has these three pages, and the parent
// value 0 is the position of the first one.
TEST(LibraryIndex, SourceWithoutCommentsGivesThreeEntries) {
    const std::vector<LibraryIndexRecord> entries = IndexOf({"\tRET"}, "out/mylib.v2.lix");
    ASSERT_EQ(Names(entries), (std::vector<std::string>{";IDX;mylib", ";IDX;mylib;@", ";ROOT;mylib"}));
    EXPECT_EQ(entries[0].text, "mylib");
    EXPECT_EQ(entries[2].text, "mylib");
    EXPECT_EQ(entries[1].description, "mylib");
    EXPECT_EQ(entries[1].parent, 0);
    for (const LibraryIndexRecord& entry : entries)
        EXPECT_EQ(entry.kind, LibraryEntryKind::PseudoPage);
}

// One source covers a function documented in two groups, a function named like a type, and an
// enumeration longer than an entry's list can hold. The second "mix" has another return type, so
// the checks show that the first declaration supplies the data.
TEST(LibraryIndex, EntriesKindsParentsAndListsReadBack) {
    std::vector<std::string> lines{";!Headerfile: a.h",
                                   ";!DefGroup: g1 One",
                                   ";!DefGroup: g2 Two",
                                   "",
                                   ";!Group: g1",
                                   ";!Function: WORD mix(WORD a)",
                                   ";!Param: a first",
                                   ";!Short: short text",
                                   ";!Brief: brief text",
                                   "",
                                   ";!Group: g2",
                                   ";!Function: void mix(void)",
                                   "",
                                   ";!Group: g1",
                                   ";!Function: WORD WORD(void)",
                                   "",
                                   ";!Group: g2",
                                   ";!EnumDef: BIG"};
    // 130 elements exceed the 127 that a list keeps, so E0 to E126 are listed.
    for (int i = 0; i < 130; ++i)
        lines.push_back(";!EnumElem: E" + std::to_string(i) + " value " + std::to_string(i));
    // An assembler declaration in plain code; it supplies the register arguments of the documented
    // function with the same name.
    lines.push_back("mix LFUNC R0=a");
    const std::vector<LibraryIndexRecord> entries = IndexOf(lines);

    const LibraryIndexRecord* mix = Find(entries, "mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->kind, LibraryEntryKind::Function);
    EXPECT_EQ(mix->text, "WORD");
    EXPECT_EQ(mix->arguments, "WORD a");
    EXPECT_EQ(mix->asmArguments, "R0=a");
    // The short text wins over the brief one when both are given.
    EXPECT_EQ(mix->description, "short text");
    EXPECT_EQ(mix->list, (std::vector<std::string>{"a first"}));
    // Must come before the cast below, which would turn a negative parent into a huge index.
    ASSERT_GE(mix->parent, 0);
    EXPECT_EQ(entries[static_cast<size_t>(mix->parent)].name, ";IDX;mylib;g1");
    // Indexed once, listed in both groups.
    EXPECT_EQ(Find(entries, ";IDX;mylib;g1;?")->text, " mix WORD");
    EXPECT_NE(Find(entries, ";IDX;mylib;g2;?")->text.find(" mix"), std::string::npos);
    // A function named like an earlier text (a return type) is still indexed.
    ASSERT_NE(Find(entries, "WORD"), nullptr);
    EXPECT_EQ(Find(entries, "WORD")->kind, LibraryEntryKind::Function);

    const LibraryIndexRecord* big = Find(entries, "BIG");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->kind, LibraryEntryKind::Enumeration);
    ASSERT_EQ(big->list.size(), 127u);
    EXPECT_EQ(big->list.back(), "E126;value 126");
    // Elements cut from the list still get entries of their own, whose text names the enumeration.
    EXPECT_EQ(Find(entries, "E129")->text, "BIG");
    EXPECT_EQ(Find(entries, ";HEADERFILES;mylib")->text, "$a.h");
    EXPECT_EQ(Find(entries, ";IDX;mylib;@")->text, "g1;g2");
    // The parent's position and its name must agree: either both are present or neither is.
    for (const LibraryIndexRecord& entry : entries)
        EXPECT_EQ(entry.parent >= 0, !entry.parentName.empty()) << entry.name;
}

// The three bad files are one cut short early, one with a changed signature and one lacking just
// its last byte. Each must be refused as a whole.
TEST(LibraryIndex, ReaderRefusesDamagedFiles) {
    CommentDoc doc;
    const std::string good = BuildLibraryIndex(doc.Model(), "x.lix");
    std::vector<LibraryIndexRecord> entries;
    std::string error;
    for (const std::string& bad : {good.substr(0, 20), "LibY" + good.substr(4), good.substr(0, good.size() - 1)}) {
        // Cleared first, so that the check after the call sees only what this call added.
        entries.clear();
        EXPECT_FALSE(ReadLibraryIndex(bad, entries, error));
        EXPECT_TRUE(entries.empty());
    }
    std::string wrongName = good;
    // The first entry's name offset points past the string area: that entry alone is skipped.
    const size_t table = static_cast<uint8_t>(good[12]) | static_cast<size_t>(static_cast<uint8_t>(good[13])) << 8;
    wrongName[table] = '\xFF';
    wrongName[table + 1] = '\xFF';
    EXPECT_TRUE(ReadLibraryIndex(wrongName, entries, error));
    // An empty model has three entries, so skipping one leaves two.
    EXPECT_EQ(entries.size(), 2u);
}

TEST(LibraryIndex, UnwritableFilesGiveOneWarningEachAndNoPartialIndex) {
    const std::string out = test::ScratchFolder();
    CommentDoc doc;
    std::vector<std::string> messages;
    // The title is needed, or the folder would not be attempted and its warning would be missing.
    doc.ParseSourceFile(messages, "t.s", {";!DocumentTitle: T"});
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // writer runs.
    std::ofstream(out + "CommentDoc") << "a file where the folder should be";
    EXPECT_FALSE(WriteLibraryDocumentation(doc, out, out + "missing/lib.a", messages));
    // The failed folder does not stop the index from being tried, and the warnings keep that
    // order.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"!W " + out + "CommentDoc/: CommentDoc: Could not create the folder",
                                        "!W " + out + "missing/lib.lix: CommentDoc: Could not write the file"}));
    EXPECT_FALSE(fs::exists(out + "missing"));
}

} // namespace
} // namespace qor

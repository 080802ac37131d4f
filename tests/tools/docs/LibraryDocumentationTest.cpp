// The files a library build writes from its documentation: qordoc --lib against golden files,
// the index entries of small models read back through the index reader, and the warnings for
// files that cannot be written.
#include "tools/docs/LibraryDocumentation.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryIndex.h"
#include "tools/docs/LibraryIndexFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;

// The index is built and read back in memory; `path` supplies the library name that goes into
// entries such as `;IDX;mylib`. A read error fails the test but does not stop it, so callers still
// get a list and must check it before they index into it.
std::vector<LibraryIndexRecord> IndexOf(const std::vector<std::string>& lines, const std::string& path = "mylib.lix") {
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", lines);
    std::vector<LibraryIndexRecord> entries;
    std::string error;
    EXPECT_TRUE(ReadLibraryIndex(BuildLibraryIndex(doc.Model(), path), entries, error)) << error;
    return entries;
}

// Gives the first entry of that name, or null. The pointer goes into `entries`, so it holds only
// while that vector lives and is not changed.
const LibraryIndexRecord* Find(const std::vector<LibraryIndexRecord>& entries, const std::string& name) {
    for (const LibraryIndexRecord& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::vector<std::string> Names(const std::vector<LibraryIndexRecord>& entries) {
    std::vector<std::string> names;
    for (const LibraryIndexRecord& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Runs qordoc three times: --lib writes the files, --dump prints the model of source and listing,
// and --lix prints the index that the first run wrote. The last step therefore depends on the
// first, whose exit status is asserted.
TEST(LibraryIndex, QordocWritesAndPrintsTheGoldenFiles) {
    const std::string out = test::ScratchFolder() + "out/";
    fs::create_directories(out);
    test::ProgramRequest request;
    request.argv = {QORDOC_PROGRAM, "--lib", out + "mylib.lib", test::FixturePath("doc/lib1.s")};
    const test::ProgramResult result = test::RunProgram(request);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    // The golden files lie in one folder, so filename() takes `CommentDoc/` off:
    // CommentDoc/mylib.h is compared with doc/golden/mylib.h.
    for (const char* name : {"CommentDoc/mylib.doxygen.h", "CommentDoc/mylib.h", "mylib.lix"})
        EXPECT_EQ(
            test::ReadFileBytes(out + name),
            test::ReadFileBytes(test::FixturePath(std::string("doc/golden/") + fs::path(name).filename().string())))
            << name;

    request.argv = {QORDOC_PROGRAM, "--dump", test::FixturePath("doc/lib1.s"), test::FixturePath("doc/lib1.lst")};
    const test::ProgramResult dump = test::RunProgram(request);
    EXPECT_EQ(dump.exitStatus, 0);
    EXPECT_EQ(dump.output, test::ReadFileBytes(test::FixturePath("doc/lib1.dump")));

    request.argv = {QORDOC_PROGRAM, "--lix", out + "mylib.lix"};
    const test::ProgramResult listing = test::RunProgram(request);
    EXPECT_EQ(listing.exitStatus, 0);
    EXPECT_EQ(listing.output, test::ReadFileBytes(test::FixturePath("doc/golden/mylib.lix.txt")));
}

// A document without a title gives no headers, and this is not an error: the call succeeds without
// a message and does not even create the CommentDoc folder. In `my.lib.a` only the last extension
// is replaced, which gives my.lib.lix.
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

// The index is not empty even when nothing is documented. The library name in the entries loses
// the folder and everything from the first dot on, so out/mylib.v2.lix gives mylib.
TEST(LibraryIndex, SourceWithoutCommentsGivesThreeEntries) {
    const std::vector<LibraryIndexRecord> entries = IndexOf({"\tRET"}, "out/mylib.v2.lix");
    ASSERT_EQ(Names(entries), (std::vector<std::string>{";IDX;mylib", ";IDX;mylib;@", ";ROOT;mylib"}));
    EXPECT_EQ(entries[0].text, "mylib");
    EXPECT_EQ(entries[2].text, "mylib");
    EXPECT_EQ(entries[1].description, "mylib");
    // A parent is an index into the same list: the @ page hangs below entry 0, `;IDX;mylib`.
    EXPECT_EQ(entries[1].parent, 0);
    for (const LibraryIndexRecord& entry : entries)
        EXPECT_EQ(entry.kind, LibraryEntryKind::PseudoPage);
}

// Two groups sharing a function, a function named like a return type and an enumeration of
// 130 elements.
std::vector<std::string> TwoGroupSource() {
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
    // 130 elements exceed both the 127 list items the file keeps and the 32 the editor's index
    // keeps, so both limits are reached.
    for (int i = 0; i < 130; ++i)
        lines.push_back(";!EnumElem: E" + std::to_string(i) + " value " + std::to_string(i));
    lines.push_back("mix LFUNC R0=a");
    return lines;
}

// `mix` is declared in both groups, but its one entry carries the return type, arguments and
// parent of the first declaration, in g1.
TEST(LibraryIndex, EntriesKindsParentsAndListsReadBack) {
    const std::vector<std::string> lines = TwoGroupSource();
    const std::vector<LibraryIndexRecord> entries = IndexOf(lines);

    const LibraryIndexRecord* mix = Find(entries, "mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->kind, LibraryEntryKind::Function);
    EXPECT_EQ(mix->text, "WORD");
    EXPECT_EQ(mix->arguments, "WORD a");
    EXPECT_EQ(mix->asmArguments, "R0=a");
    // Short and Brief are both given; the description takes Short.
    EXPECT_EQ(mix->description, "short text");
    EXPECT_EQ(mix->list, (std::vector<std::string>{"a first"}));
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
    // Elements E0 to E126 fit in the list and the last three are left out of it. E129 still has an
    // entry of its own, with the enumeration as its text, so it can be looked up.
    ASSERT_EQ(big->list.size(), 127u);
    EXPECT_EQ(big->list.back(), "E126;value 126");
    EXPECT_EQ(Find(entries, "E129")->text, "BIG");
    EXPECT_EQ(Find(entries, ";HEADERFILES;mylib")->text, "$a.h");
    EXPECT_EQ(Find(entries, ";IDX;mylib;@")->text, "g1;g2");
    // The numeric parent and the parent's name must agree: an entry has both or neither.
    for (const LibraryIndexRecord& entry : entries)
        EXPECT_EQ(entry.parent >= 0, !entry.parentName.empty()) << entry.name;
}

// The editor's index holds what the file reader reads: the same entries, kinds, owners and
// texts, and the first 32 items of each list (the file keeps 127).
TEST(LibraryIndex, EveryIndexLoadsIntoTheEditorIndex) {
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", TwoGroupSource());
    const std::vector<std::pair<std::string, std::string>> files{
        {"golden/mylib.lix", test::ReadFileBytes(test::FixturePath("doc/golden/mylib.lix"))},
        {"mylib.lix", BuildLibraryIndex(doc.Model(), "mylib.lix")}};
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        std::vector<LibraryIndexRecord> records;
        std::string error;
        ASSERT_TRUE(ReadLibraryIndex(data, records, error)) << error;
        LibraryIndex index;
        ASSERT_TRUE(index.LoadIndexData(data, name, error)) << error;
        // Equal counts, together with exactly one match for each record name below, mean that both
        // readers hold the same entries.
        ASSERT_EQ(index.EntryCount(), records.size());
        for (const LibraryIndexRecord& record : records) {
            // The records include pseudo pages such as `;IDX;mylib`, so WithPages is given here;
            // the lookup of `mix` further down does without it.
            LibraryMatchList found;
            index.FindMatches(found, record.name, 2,
                              LibraryLookup::MatchCase | LibraryLookup::ExactEntry | LibraryLookup::WithPages);
            ASSERT_EQ(found.Count(), 1u) << record.name;
            const LibraryIndexNode& node = *found[0];
            EXPECT_EQ(node.kind, record.kind) << record.name;
            auto text = [](const char* interned) { return std::string(interned ? interned : ""); };
            EXPECT_EQ(text(node.detail), record.text) << record.name;
            EXPECT_EQ(text(node.cArgs), record.arguments) << record.name;
            EXPECT_EQ(text(node.asmArgs), record.asmArguments) << record.name;
            EXPECT_EQ(text(node.extra), record.description) << record.name;
            // The index links to the owner by pointer and the record by position, so both are
            // turned into the owner's name; no owner becomes an empty string on either side.
            EXPECT_EQ(node.owner ? node.owner->Prefix() : std::string(),
                      record.parent >= 0 ? records[static_cast<size_t>(record.parent)].name : std::string())
                << record.name;
            std::vector<std::string> members;
            for (const char* member : node.members)
                members.push_back(text(member));
            // For BIG this is min(127, 32) = 32, so the items E0 to E31 are compared; a shorter
            // list is compared whole.
            const size_t kept = std::min(record.list.size(), LibraryIndex::MaxMembers);
            EXPECT_EQ(members, std::vector<std::string>(record.list.begin(), record.list.begin() + kept))
                << record.name;
        }
    }
    std::vector<LibraryIndexRecord> records;
    std::string error;
    ASSERT_TRUE(ReadLibraryIndex(files[1].second, records, error));
    // Makes sure that a list longer than 32 was really among those compared above.
    EXPECT_EQ(Find(records, "BIG")->list.size(), 127u);
    // The function of two groups is one entry, named in both groups' member lists.
    LibraryIndex index;
    ASSERT_TRUE(index.LoadIndexData(files[1].second, "mylib.lix", error));
    LibraryMatchList found;
    index.FindMatches(found, "mix", 0, LibraryLookup::MatchCase | LibraryLookup::ExactEntry);
    EXPECT_EQ(found.Count(), 1u);
    for (const char* group : {";IDX;mylib;g1;?", ";IDX;mylib;g2;?"}) {
        // `found` still holds the match of the lookup before; the count of 1 asserted next needs
        // each call to start the list afresh.
        index.FindMatches(found, group, 2,
                          LibraryLookup::MatchCase | LibraryLookup::ExactEntry | LibraryLookup::WithPages);
        ASSERT_EQ(found.Count(), 1u) << group;
        EXPECT_NE(std::string(found[0]->detail).find(" mix"), std::string::npos) << group;
    }
}

// A fault in the file as a whole refuses all of it, here a file of 20 bytes, a wrong signature and
// a missing last byte, while a bad name offset costs only its own entry.
TEST(LibraryIndex, ReaderRefusesDamagedFiles) {
    CommentDoc doc;
    const std::string good = BuildLibraryIndex(doc.Model(), "x.lix");
    std::vector<LibraryIndexRecord> entries;
    std::string error;
    for (const std::string& bad : {good.substr(0, 20), "LibY" + good.substr(4), good.substr(0, good.size() - 1)}) {
        entries.clear();
        EXPECT_FALSE(ReadLibraryIndex(bad, entries, error));
        EXPECT_TRUE(entries.empty());
    }
    // Bytes 12 and 13 hold the position of the entry table, low byte first: 0x40 and 0x01 would
    // give 0x140 = 320. The casts to uint8_t keep a byte above 0x7F from turning negative.
    std::string wrongName = good;
    // The first entry's name offset points past the string area: that entry alone is skipped.
    const size_t table = static_cast<uint8_t>(good[12]) | static_cast<size_t>(static_cast<uint8_t>(good[13])) << 8;
    wrongName[table] = '\xFF';
    wrongName[table + 1] = '\xFF';
    // `entries` is still empty from the loop, so the 2 are what is left of the three entries an
    // empty document gives.
    EXPECT_TRUE(ReadLibraryIndex(wrongName, entries, error));
    EXPECT_EQ(entries.size(), 2u);
}

// The title makes the headers wanted, so both outputs are tried and both fail: a plain file takes
// the place of the CommentDoc folder, and the library's own folder is missing and is not created.
// The failed headers do not keep the index from being tried.
TEST(LibraryIndex, UnwritableFilesGiveOneWarningEachAndNoPartialIndex) {
    const std::string out = test::ScratchFolder();
    CommentDoc doc;
    std::vector<std::string> messages;
    doc.ParseSourceFile(messages, "t.s", {";!DocumentTitle: T"});
    std::ofstream(out + "CommentDoc") << "a file where the folder should be";
    EXPECT_FALSE(WriteLibraryDocumentation(doc, out, out + "missing/lib.a", messages));
    EXPECT_EQ(messages,
              (std::vector<std::string>{"!W " + out + "CommentDoc/: CommentDoc: Could not create the folder",
                                        "!W " + out + "missing/lib.lix: CommentDoc: Could not write the file"}));
    EXPECT_FALSE(fs::exists(out + "missing"));
}

} // namespace
} // namespace qor

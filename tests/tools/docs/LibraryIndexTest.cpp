// The editor's library index over index files written by the library index writer: the
// widening lookups of completion lists, the text forms, the load order of a project's
// libraries, and damaged files, which are refused with the file named and leave the index as
// it was.
#include "tools/docs/LibraryIndex.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tools/docs/LibraryIndexWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace qor {
namespace {

using L = LibraryLookup;

// Reads four bytes as a little-endian number, starting from the highest one. The cast to uint8_t
// keeps bytes above 0x7F from being sign-extended into the upper bits. The bytes 10 02 00 00 give
// 0x210. The caller must make sure that four bytes exist at the position.
uint32_t Get32(const std::string& data, size_t at) {
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<uint8_t>(data[at + i]);
    return value;
}

// Counterpart of Get32: overwrites four bytes in place, lowest first, so the file keeps its length
// and all other offsets stay valid.
void Put32(std::string& data, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// mem.lix: memcpy, memset, memclr and mem_base, the first two with assembler arguments, and
// the pseudo entries of a library page.
std::string MemIndex(std::string_view memcpyDetail = "void*") {
    LibraryIndexWriter writer;
    // Both pages have names starting with a semicolon, which is what the page filters of the
    // lookups act on. The functions below name ";IDX;mem" as their owner; mem_base has none.
    writer.AddEntry("", LibraryEntryKind::PseudoPage, 0, ";IDX;mem", "mem", "", "", "");
    writer.AddEntry("", LibraryEntryKind::PseudoPage, 0, ";ROOT;mem", "mem", "", "", "");
    writer.AddEntry(";IDX;mem", LibraryEntryKind::Function, 0, "memcpy", memcpyDetail, "void* d, void* s, int n",
                    "R0=d,R1=s,R2=n", "copies");
    writer.AddEntry(";IDX;mem", LibraryEntryKind::Function, 0, "memset", "void", "void* d, int v, int n",
                    "R0=d,R1=v,R2=n", "fills");
    writer.AddEntry(";IDX;mem", LibraryEntryKind::Function, 0, "memclr", "void", "void* d, int n", "", "clears");
    writer.AddEntry("", LibraryEntryKind::Symbol, 0, "mem_base", "0x4000", "", "", "");
    return writer.Finish();
}

// Folder and name are joined as they are, so the folder must end with a separator. Folders that
// are missing are created, and the full path is returned for loading or for checking error texts.
std::string WriteIndex(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    test::WriteFileBytes(folder + name, bytes);
    return folder + name;
}

// Makes a result list comparable as strings. An entry gives its own name, while an inner node,
// which stands for several longer names, gives its prefix and three dots, such as "memc..." for
// memclr and memcpy.
std::vector<std::string> Found(const LibraryIndex& index, std::string_view text, size_t maximum, uint32_t flags) {
    LibraryMatchList list;
    index.FindMatches(list, text, maximum, flags);
    std::vector<std::string> names;
    for (const LibraryIndexNode* node : list.Items())
        names.push_back(node->IsEntry() ? std::string(node->name) : node->Prefix() + "...");
    return names;
}

// Finds one entry by its exact name, pages included, and returns null unless there is exactly one
// match. Tests that use the result directly rely on the entry being there.
const LibraryIndexNode* Entry(const LibraryIndex& index, std::string_view name) {
    LibraryMatchList list;
    index.FindMatches(list, name, 2, L::MatchCase | L::ExactEntry | L::WithPages);
    return list.Count() == 1 ? list[0] : nullptr;
}

class LibraryIndexLookup : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes the framework skip the test body, so no test searches an
        // index that failed to load.
        ASSERT_TRUE(index.LoadIndexFile(WriteIndex(test::ScratchFolder(), "mem.lix", MemIndex()), error)) << error;
    }
    LibraryIndex index;
};

TEST_F(LibraryIndexLookup, WideningSearchFromPrefixesToEntries) {
    struct Case {
        std::string text;
        size_t maximum;
        uint32_t flags;
        std::vector<std::string> expected;
    };
    // The maximum decides when widening stops, not how many results come back: "mem" with 2 gives
    // three prefixes, since the branches of one step are kept together. With 10 there is room to
    // go on to the four entries, and 0 sets no limit.
    const std::vector<Case> cases{
        {"mem", 2, 0, {"mem_...", "memc...", "mems..."}},
        {"mem", 10, 0, {"mem_base", "memclr", "memcpy", "memset"}},
        {"mem", 0, 0, {"mem_base", "memclr", "memcpy", "memset"}},
        {"MEMCPY", 10, 0, {"memcpy"}},
        {"MEMCPY", 10, L::MatchCase | L::ExactEntry, {}},
        {"memcpy", 10, L::MatchCase | L::ExactEntry, {"memcpy"}},
        {"memc", 10, L::ExactEntry, {}},
        // Functions only: memclr has no assembler arguments, mem_base is no function.
        {"mem", 10, L::FunctionsOnly, {"memcpy", "memset"}},
        {"IDX", 10, L::AnyPosition, {}},
        {"IDX", 10, L::AnyPosition | L::WithPages, {";IDX;mem"}},
        {"set", 10, L::AnyPosition, {"memset"}},
        {"x", 10, 0, {}},
        {"", 2, 0, {";...", "m..."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(index, c.text, c.maximum, c.flags), c.expected) << c.text << " max " << c.maximum;
}

TEST_F(LibraryIndexLookup, KindBitsKeepOnlyPseudoEntriesOut) {
    // A kind bit lets every other kind through: callers check the kind of what they get.
    EXPECT_EQ(Found(index, ";", 10, L::KindFunction), (std::vector<std::string>{}));
    // With no flags at all, a text that itself starts with a semicolon reaches the pages. A kind
    // bit shuts them out, and WithPages lets them in again.
    EXPECT_EQ(Found(index, ";", 10, 0), (std::vector<std::string>{";IDX;mem", ";ROOT;mem"}));
    EXPECT_EQ(Found(index, ";", 10, L::KindFunction | L::WithPages),
              (std::vector<std::string>{";IDX;mem", ";ROOT;mem"}));
    EXPECT_EQ(Found(index, "mem_", 10, L::KindFunction), (std::vector<std::string>{"mem_base"}));
}

TEST_F(LibraryIndexLookup, FormatAndListAll) {
    LibraryMatchList list;
    index.FindMatches(list, "mem", 10, 0);
    std::string text;
    // WithArguments leaves out entries without assembler arguments, so memclr and mem_base
    // disappear although the list holds them.
    list.Format(text, L::WithArguments, " ");
    EXPECT_EQ(text, "memcpy(R0=d,R1=s,R2=n) memset(R0=d,R1=v,R2=n)");
    text.clear();
    list.Format(text, 0, ",");
    EXPECT_EQ(text, "mem_base,memclr,memcpy,memset");

    // The same list object is used again, and the new search replaces its contents: none of the
    // four entries found before appears in the next results.
    index.FindMatches(list, "mem", 2, 0);
    text.clear();
    list.FormatNames(text, " ");
    EXPECT_EQ(text, "mem_... memc... mems...");
    text.clear();
    // The list now holds three prefixes and no entry. FormatNames writes prefixes too, while
    // Format writes entries only and so gives an empty text.
    list.Format(text, 0, " ");
    EXPECT_EQ(text, "");
    EXPECT_FALSE(list.HasEntry());

    text.clear();
    index.ListAll(text, L::KindFunction);
    EXPECT_EQ(text, "mem_base memclr memcpy memset");
    text.clear();
    index.ListAll(text, 0);
    EXPECT_EQ(text, ";IDX;mem ;ROOT;mem mem_base memclr memcpy memset");
}

TEST_F(LibraryIndexLookup, EntriesKeepTheirTextsAndOwners) {
    const LibraryIndexNode* memcpy = Entry(index, "memcpy");
    ASSERT_NE(memcpy, nullptr);
    EXPECT_STREQ(memcpy->detail, "void*");
    EXPECT_STREQ(memcpy->cArgs, "void* d, void* s, int n");
    EXPECT_STREQ(memcpy->asmArgs, "R0=d,R1=s,R2=n");
    EXPECT_STREQ(memcpy->extra, "copies");
    EXPECT_EQ(memcpy->kind, LibraryEntryKind::Function);
    const LibraryIndexNode* page = Entry(index, ";IDX;mem");
    ASSERT_NE(page, nullptr);
    // Owners are compared as pointers: the member refers to the very node that the lookup of the
    // page returns.
    EXPECT_EQ(memcpy->owner, page);
    EXPECT_EQ(Entry(index, "mem_base")->owner, nullptr);
    // An empty text in the file comes back as a null pointer, not as an empty string, so code that
    // reads the arguments has to test for null.
    EXPECT_EQ(Entry(index, "mem_base")->cArgs, nullptr);
    // The owner's chain holds its members in the order they came.
    std::vector<std::string> chain;
    for (const LibraryIndexNode* m = page->nextMember; m; m = m->nextMember)
        chain.push_back(m->name);
    // The order is that of the names, not that of the AddEntry calls in MemIndex, where memclr
    // comes last.
    EXPECT_EQ(chain, (std::vector<std::string>{"memclr", "memcpy", "memset"}));
    // Equal texts are stored once.
    EXPECT_EQ(Entry(index, "memset")->detail, Entry(index, "memclr")->detail);
    EXPECT_EQ(index.EntryCount(), 6u);
}

// A round that collects an entry with entries below it lists both; the next round, started by a
// sibling that still widens, walks below each again. Every node comes back once, in the order
// first found, also when the text matches at several depths.
TEST(LibraryIndexWidening, EntriesFoundTwiceAreListedOnce) {
    LibraryIndex index;
    for (const char* name : {"ab", "abc", "abd", "axyz1", "axyz2", "zab"})
        ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, name, "", "", "", ""));
    // The entry ab already has abc and abd below it, while the axyz branch is no entry yet and
    // needs further widening. That further round meets abc and abd a second time.
    EXPECT_EQ(Found(index, "a", 0, 0), (std::vector<std::string>{"ab", "abc", "abd", "axyz1", "axyz2"}));
    EXPECT_EQ(Found(index, "ab", 0, L::AnyPosition), (std::vector<std::string>{"ab", "abc", "abd", "zab"}));
    // The letter b is found at the second position of ab and at the third of zab. Names below ab
    // match through their shared beginning, and the axyz names contain no b.
    EXPECT_EQ(Found(index, "b", 0, L::AnyPosition), (std::vector<std::string>{"ab", "abc", "abd", "zab"}));
    std::string all;
    index.ListAll(all, 0);
    EXPECT_EQ(all, "ab abc abd axyz1 axyz2 zab");
}

TEST(LibraryIndexAdd, FirstEntryOfANameStaysAndListsAreCut) {
    LibraryIndex index;
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back("m" + std::to_string(i));
    // Forty members are offered and MaxMembers are kept, counted from the front: m0 to m31 stay
    // and m32 to m39 are dropped without the entry being refused.
    EXPECT_TRUE(index.AddEntry("", LibraryEntryKind::Structure, forty, "S", "first", "", "", ""));
    // A second entry of the same name is refused even though its kind differs, and so is an empty
    // name. Neither refusal changes the entry count, which is 2 after "ab" is added.
    EXPECT_FALSE(index.AddEntry("", LibraryEntryKind::Function, {}, "S", "second", "", "", ""));
    EXPECT_FALSE(index.AddEntry("", LibraryEntryKind::Function, {}, "", "empty", "", "", ""));
    const LibraryIndexNode* s = Entry(index, "S");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->detail, "first");
    ASSERT_EQ(s->members.size(), LibraryIndex::MaxMembers);
    EXPECT_STREQ(s->members.back(), "m31");
    // A character outside 32 to 127 ends the name.
    EXPECT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, "ab\x01z", "", "", "", ""));
    EXPECT_NE(Entry(index, "ab"), nullptr);
    EXPECT_EQ(index.EntryCount(), 2u);
    // An inner node named as owner that later becomes an entry owned by its own member does
    // not close its chain into a ring.
    EXPECT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, "abc", "", "", "", ""));
    // At this point "a" is only an inner node above ab and abc, yet it can already collect
    // members. When it becomes an entry owned by x, it stands ahead of x in the same chain, and
    // appending it behind x would link the chain back to its start.
    EXPECT_TRUE(index.AddEntry("a", LibraryEntryKind::Function, {}, "x", "", "", "", ""));
    EXPECT_TRUE(index.AddEntry("x", LibraryEntryKind::Function, {}, "a", "", "", "", ""));
    EXPECT_TRUE(index.AddEntry("x", LibraryEntryKind::Function, {}, "y", "", "", "", ""));
    EXPECT_TRUE(index.AddEntry("a", LibraryEntryKind::Function, {}, "z", "", "", "", ""));
    size_t steps = 0;
    // The limit of ten steps ends the walk even if the chain were a ring, so such an error shows
    // as a wrong count and not as a test that hangs.
    for (const LibraryIndexNode* m = Entry(index, "a"); m && steps < 10; m = m->nextMember)
        ++steps;
    EXPECT_EQ(steps, 4u); // a, x, y, z
    EXPECT_EQ(Entry(index, "a")->owner, Entry(index, "x"));
    index.Clear();
    EXPECT_EQ(index.EntryCount(), 0u);
    EXPECT_EQ(index.Root(), nullptr);
    // A search after Clear must cope with the null root and give an empty list.
    EXPECT_EQ(Found(index, "S", 10, 0), (std::vector<std::string>{}));
}

TEST(LibraryIndexLoad, KindsListsAndVersion) {
    LibraryIndexWriter writer;
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back("member " + std::to_string(i));
    // The casts write the kind values 0 and 9 into the file. Loading does not refuse them but
    // turns both into Function.
    writer.AddEntry("", static_cast<LibraryEntryKind>(0), 0, "kind0", "", "", "", "");
    writer.AddEntry("", static_cast<LibraryEntryKind>(9), writer.AddList(forty), "kind9", "", "", "", "");
    const std::string good = writer.Finish();
    const std::string folder = test::ScratchFolder();

    LibraryIndex index;
    std::string error;
    ASSERT_TRUE(index.LoadIndexFile(WriteIndex(folder, "k.lix", good), error)) << error;
    EXPECT_EQ(Entry(index, "kind0")->kind, LibraryEntryKind::Function);
    const LibraryIndexNode* nine = Entry(index, "kind9");
    EXPECT_EQ(nine->kind, LibraryEntryKind::Function);
    // The writer stores all forty members. The cut to 32 happens on loading, so the last one kept
    // is "member 31".
    ASSERT_EQ(nine->members.size(), 32u);
    EXPECT_STREQ(nine->members[31], "member 31");

    std::string newer = good;
    // Only the version byte of a copy is changed, which ties the refusal to the version. The error
    // names the file, and the index stays empty.
    newer[lix::VersionAt] = 0x11;
    LibraryIndex other;
    EXPECT_FALSE(other.LoadIndexFile(WriteIndex(folder, "v.lix", newer), error));
    EXPECT_NE(error.find("v.lix"), std::string::npos);
    EXPECT_EQ(other.EntryCount(), 0u);
}

TEST(LibraryIndexLoad, StandardLibrariesComeFirst) {
    const std::string root = test::ScratchFolder();
    // Each memcpy carries its source in the detail text. Since the first entry of a name stays,
    // that text tells which file was loaded first.
    WriteIndex(root + "sys/", "libSys.lix", MemIndex("from libSys"));
    WriteIndex(root + "ckyv/", "libCKyv.lix", MemIndex("from libCKyv"));
    LibraryIndexWriter own;
    own.AddEntry("", LibraryEntryKind::Function, 0, "memcpy", "from the project", "", "", "");
    own.AddEntry("", LibraryEntryKind::Function, 0, "dsp_fir", "WORD", "", "R0=x", "");
    WriteIndex(root + "ckyv/", "dsp.lix", own.Finish());
    WriteIndex(root + "out/", "app.lix", MemIndex("from the output"));
    std::string broken = MemIndex();
    // Cutting the file to 30 bytes makes it one that loading refuses, while the index for
    // missing.a does not exist at all. The two cases are told apart by the messages.
    broken.resize(30);
    WriteIndex(root + "ckyv/", "broken.lix", broken);

    LibraryIndex index;
    std::vector<std::string> messages;
    PathContext context;
    context.projectFolder = root;
    // The project names its library first; the standard ones still win. A missing index is
    // skipped without a word, a refused one is named.
    index.LoadAll({"ckyv", root + "sys/"}, {"dsp.a", "lib/missing.a", "broken.a"}, context, messages);
    ASSERT_NE(Entry(index, "memcpy"), nullptr);
    EXPECT_STREQ(Entry(index, "memcpy")->detail, "from libSys");
    EXPECT_NE(Entry(index, "dsp_fir"), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("broken.lix"), std::string::npos);

    messages.clear();
    // Reload starts from an empty index: dsp_fir is gone because dsp.a is no longer named, and
    // memcpy now comes from libCKyv, the remaining standard library. That library still wins over
    // the output's own index.
    index.Reload({root + "ckyv/"}, {}, root + "OUT/App.lix", context, messages);
    EXPECT_STREQ(Entry(index, "memcpy")->detail, "from libCKyv");
    EXPECT_EQ(Entry(index, "dsp_fir"), nullptr);
    // With no standard library in the folder, the output's own index supplies memcpy. The messages
    // are not cleared between the two reloads, so the final check covers both and shows that the
    // absent folder is passed over silently.
    index.Reload({root + "none/"}, {}, root + "out/app.lix", context, messages);
    EXPECT_STREQ(Entry(index, "memcpy")->detail, "from the output");
    EXPECT_TRUE(messages.empty());
}

// The index keeps the texts of a file where the file has them: they outlive the caller's
// buffer. A name cut at a character outside 32 to 127 is stored cut; an owner met before its
// entry is found by the entries that follow that entry.
TEST(LibraryIndexLoad, TextsOutliveTheCallersBytes) {
    LibraryIndexWriter writer;
    // The owner b has no entry yet when a_child is loaded, so a_child ends up without an owner.
    // The later c finds b and is linked to it.
    writer.AddEntry("b", LibraryEntryKind::Function, 0, "a_child", "int", "", "", "before its owner");
    writer.AddEntry("", LibraryEntryKind::Structure, writer.AddList({"x;int", "y;int"}), "b", "struct", "", "", "");
    writer.AddEntry("b", LibraryEntryKind::Function, 0, "c", "int", "int v", "R0=v", "after its owner");
    writer.AddEntry("", LibraryEntryKind::Function, 0, "cut\x01tail", "void", "", "", "");
    LibraryIndex index;
    {
        std::string bytes = writer.Finish();
        std::string error;
        ASSERT_TRUE(index.LoadIndexData(bytes, "kept.lix", error)) << error;
        // Overwriting the buffer before it is freed makes a pointer into it read wrong bytes for
        // certain. Freed memory alone might still hold the old text and let the checks pass.
        bytes.assign(bytes.size(), '\xEE');
    }
    ASSERT_NE(Entry(index, "c"), nullptr);
    EXPECT_STREQ(Entry(index, "c")->cArgs, "int v");
    EXPECT_STREQ(Entry(index, "c")->extra, "after its owner");
    EXPECT_EQ(Entry(index, "c")->owner, Entry(index, "b"));
    EXPECT_EQ(Entry(index, "a_child")->owner, nullptr);
    ASSERT_EQ(Entry(index, "b")->members.size(), 2u);
    EXPECT_STREQ(Entry(index, "b")->members[1], "y;int");
    ASSERT_NE(Entry(index, "cut"), nullptr);
    EXPECT_STREQ(Entry(index, "cut")->name, "cut");
    EXPECT_EQ(Entry(index, "cut")->cArgs, nullptr);
}

// A file with a member list, for the damaged copies.
std::string IndexWithList() {
    // The names are chosen so that point is entry 0 and zz_last is entry 1 of the table. The
    // damage tests patch records by these numbers.
    LibraryIndexWriter writer;
    writer.AddEntry("", LibraryEntryKind::Structure, writer.AddList({"a", "b", "c"}), "point", "struct", "", "", "");
    writer.AddEntry("point", LibraryEntryKind::Function, 0, "zz_last", "int", "", "R0", "the last text");
    return writer.Finish();
}

// Gives the byte position of a table record. The table start is read from the header and the
// records have a fixed size, so entry 1 lies one EntrySize behind entry 0. The number is not
// checked against the entry count.
size_t EntryAt(const std::string& data, size_t entry) {
    return Get32(data, lix::TableOffsetAt) + entry * lix::EntrySize;
}

TEST(LibraryIndexDamaged, EachDamageIsRefusedWithTheFileNamed) {
    const std::string good = IndexWithList();
    const uint32_t table = Get32(good, lix::TableOffsetAt);
    const uint32_t list = Get32(good, EntryAt(good, 0) + lix::ListAt);
    // The patches below write at the list offset: the count first, then one 4-byte offset for each
    // member. An entry without a list would have an offset inside the header, and they would then
    // damage the wrong field.
    ASSERT_GT(list, lix::HeaderSize);
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    };
    // Each case changes one thing in a valid file. The entry count of 3 is one more than the file
    // holds, and the huge counts check that a count is held against the file size before it is
    // used. Member offsets are tried on both sides of the text area, in the header and behind the
    // table start.
    const std::vector<Damage> damages{
        {"table-past-end", [&](std::string& d) { Put32(d, lix::TableOffsetAt, static_cast<uint32_t>(d.size() + 8)); }},
        {"table-in-header", [&](std::string& d) { Put32(d, lix::TableOffsetAt, 8); }},
        {"entries-past-end", [&](std::string& d) { Put32(d, lix::EntryCountAt, 3); }},
        {"huge-entry-count", [&](std::string& d) { Put32(d, lix::EntryCountAt, 0xFFFFFFFF); }},
        {"huge-member-count", [&](std::string& d) { Put32(d, list, 0x7FFFFFFF); }},
        {"member-outside-area", [&](std::string& d) { Put32(d, list + 8, table + 4); }},
        {"member-in-header", [&](std::string& d) { Put32(d, list + 4, 3); }},
        {"text-without-end",
         [&](std::string& d) {
             // Walks back from the table over the zero bytes that close the last text and
             // overwrites them, stopping at the first other byte or at the header. The last text
             // then runs straight into the table.
             for (size_t at = table; at-- > lix::HeaderSize && d[at] == '\0';)
                 d[at] = 'x';
         }},
        {"truncated", [&](std::string& d) { d.resize(d.size() - 1); }},
        {"short-header", [&](std::string& d) { d.resize(lix::HeaderSize - 1); }},
    };
    const std::string folder = test::ScratchFolder();
    for (const Damage& damage : damages) {
        std::string bad = good;
        damage.apply(bad);
        LibraryIndex index;
        // An entry present beforehand shows that a refused file adds nothing and removes nothing:
        // the count stays at 1 and point is not found.
        index.AddEntry("", LibraryEntryKind::Function, {}, "kept", "", "", "", "");
        std::string error;
        const std::string path = WriteIndex(folder, std::string(damage.name) + ".lix", bad);
        EXPECT_FALSE(index.LoadIndexFile(path, error)) << damage.name;
        EXPECT_NE(error.find(path), std::string::npos) << damage.name << ": " << error;
        EXPECT_EQ(index.EntryCount(), 1u) << damage.name;
        EXPECT_EQ(Entry(index, "point"), nullptr) << damage.name;
    }
    // What the format reads as no text is no damage: a parent outside the area, a name
    // outside it (that entry alone is skipped).
    std::string lenient = good;
    Put32(lenient, EntryAt(good, 1) + lix::ParentAt, 0xFFFFFF);
    Put32(lenient, EntryAt(good, 0) + lix::NameAt, 2);
    LibraryIndex index;
    std::string error;
    ASSERT_TRUE(index.LoadIndexData(lenient, "lenient.lix", error)) << error;
    // Only zz_last is left, because the name offset of point now lies in the header. With its
    // parent offset outside the area, zz_last loads as an entry without an owner.
    EXPECT_EQ(index.EntryCount(), 1u);
    EXPECT_EQ(Entry(index, "zz_last")->owner, nullptr);
}

TEST(LibraryIndexFuzz, MutatedFilesNeverFault) {
    // The third starting file has a list longer than MaxMembers and many entries sharing one
    // parent, so mutations also reach the cutting of lists and the linking of owners.
    LibraryIndexWriter big;
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("E" + std::to_string(i));
    big.AddEntry("", LibraryEntryKind::Enumeration, big.AddList(many), "colour", "", "", "", "");
    for (int i = 0; i < 20; ++i)
        big.AddEntry("colour", LibraryEntryKind::Symbol, 0, "E" + std::to_string(i), "colour", "", "", "");
    test::MutationFuzzOptions options;
    // A fixed seed repeats the same mutations on each run, so a failure can be reproduced.
    options.seed = 45;
    options.iterations = 4000;
    options.maxLength = 4096;
    size_t loaded = 0;
    test::RunMutationFuzz({MemIndex(), IndexWithList(), big.Finish()}, options, [&](std::string_view data) {
        LibraryIndex index;
        std::string error;
        // Refusing a mutated file is a valid outcome. An accepted one must then withstand searches
        // and a full listing, whose results are not compared, since the test is only about reading
        // without a fault.
        if (!index.LoadIndexData(data, "fuzz.lix", error))
            return;
        ++loaded;
        LibraryMatchList list;
        for (const char* text : {"", "m", "E1", ";", "col"})
            for (uint32_t flags : {0u, L::AnyPosition | L::WithPages, L::FunctionsOnly | L::MatchCase})
                index.FindMatches(list, text, 5, flags);
        std::string all;
        index.ListAll(all, 0);
    });
    // Guards against a run that proves nothing because nearly everything was refused: more files
    // must load than the three it starts from.
    EXPECT_GT(loaded, 3u);
}

} // namespace
} // namespace qor

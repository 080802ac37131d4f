// System tables: sorting and layout behind the header, the NULL table for tables nobody fills,
// unique violations, malformed entry names, forced binding and the listing.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/Symbols.h"

namespace qor::kyvbind::test {
namespace {

// Refers to the CMD table, its count and a table that has no entries; contributes three
// two-word entries whose first words are 3, 1 and 2.
const char* const TableUser =
    "XH\nH 02 areas 0007 global symbols\nM st.s\nS ___systable_CMD Ref0000\n"
    "S ___systable_CMD_CountAsAddress Ref0000\nS ___systable_NONE Ref0000\n"
    "A text size 0003 flags 00\nS __boot_entry Def0000\n"
    "A systab size 0006 flags 00\nS ___systable_CMD_word__A Def0000\nS ___systable_CMD_word__B Def0004\n"
    "S ___systable_CMD_word__C Def0008\n"
    "V 000000 0000 RW0000\nV 000002 0000 RW0001\nV 000004 0000 RW0002\n"
    "V 010000 0003\nV 010002 AAAA\nV 010004 0001\nV 010006 BBBB\nV 010008 0002\nV 01000A CCCC\n";

// Nobody refers to this module: its entries bind it. Two unique entries share the key 5, and
// one entry's table name starts with a digit.
const char* const UniqueEntries =
    "XH\nH 01 areas 0003 global symbols\nM su.s\nA systab size 0003 flags 00\n"
    "S ___systable_U_word_unique__X Def0000\nS ___systable_U_word_unique__Y Def0002\nS ___systable_9x__E Def0004\n"
    "V 000000 0005\nV 000002 0005\nV 000004 0009\n";

std::vector<uint16_t> WordsAt(const std::string& bin, uint32_t from, uint32_t count) {
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < count && (from + i) * 2 + 1 < bin.size(); ++i)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bin[(from + i) * 2]) |
                                              static_cast<uint8_t>(bin[(from + i) * 2 + 1]) << 8));
    return words;
}

TEST(SystemTables, SortedLayoutNullTableAndListing) {
    const auto dir = ScratchDir();
    const std::string user = WriteText(dir / "st.o", TableUser);
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-m", "-f", "bin", "-o", (dir / "st.hex").string(), user});
    EXPECT_NE(run.out.find("] Preparing System Tables\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("] Synthesizing System Table NULL\n"), std::string::npos);
    EXPECT_NE(run.out.find("] Linking ___systable_NONE to System Table NULL\n"), std::string::npos);
    EXPECT_NE(run.out.find("] systab: Adding 6 WORDs for 2 Table Header\n"), std::string::npos);
    const Segment* systab = ctx.systemTableSegment;
    ASSERT_NE(systab, nullptr);
    EXPECT_EQ(systab->base, 0x403u);
    const std::string bin = ReadFileBytes(dir / "st.bin");
    EXPECT_EQ(WordsAt(bin, 0x400, 3), (std::vector<uint16_t>{0x406, 3, 0x40F}));
    EXPECT_EQ(WordsAt(bin, 0x403, 12),
              (std::vector<uint16_t>{0x5354, 2, 3, 0x0001, 0xBBBB, 0x0002, 0xCCCC, 0x0003, 0xAAAA, 0x5354, 0, 0}));
    EXPECT_EQ(FindSymbol(ctx, "___systable_CMD_word__B")->value, 0x406u);
    EXPECT_EQ(FindSymbol(ctx, "___systable_CMD_word__A")->value, 0x40Au);

    const std::string listing = ReadFileBytes(dir / "st.systab");
    EXPECT_EQ(listing.rfind("System Tables\r\n\r\nTable ___systable_CMD, 3 Entries (2 Words) at Address: 00406, "
                            "ordered by word\r\n" +
                                std::string(85, '=') +
                                "\r\n00406 ___systable_CMD_word__B\r\n  "
                                "0x0001 0xBBBB\r\n",
                            0),
              0u)
        << listing;
    EXPECT_NE(listing.find("\r\nTable NULL, 0 Entries (0 Words) at Address: 0040F, ordered by symbol\r\n"),
              std::string::npos);
}

TEST(SystemTables, UniqueViolationMalformedNameAndForcedBinding) {
    const auto dir = ScratchDir();
    const std::string user = WriteText(dir / "st.o", TableUser);
    const std::string unique = WriteText(dir / "su.o", UniqueEntries);
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-r", "-f", "bin", "-o", (dir / "u.hex").string(), user, unique});
    EXPECT_EQ(run.out,
              "SysTab entry ___systable_U_word_unique__Y (0005) unique violation with ___systable_U_word_unique__X "
              "(0005)\nSysTab entry skipped ___systable_9x__E, improper table name\n");
    const std::string log = ReadFileBytes(dir / "u.link");
    EXPECT_NE(log.find("] Enforce binding for Module su.o$su.s due to use of System Table\r\n"), std::string::npos)
        << log;
    // Tables in name order: CMD, U, then NULL. The violating entry still goes in, before the one
    // it collides with.
    const SystemTable* table = ctx.systemTables;
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->next, nullptr);
    EXPECT_STREQ(table->next->name, "___systable_U");
    EXPECT_EQ(table->next->count, 2u);
    EXPECT_STREQ(table->next->entries->symbol->name, "___systable_U_word_unique__Y");
}

// Entries that point at their names: sorted by the strings, their pointer fixups moved with
// them, and a local fixup to an entry's old offset following the entry.
TEST(SystemTables, StringPointersAndMovedFixups) {
    const auto dir = ScratchDir();
    const std::string object = WriteText(
        dir / "sp.o",
        "XH\nH 03 areas 0004 global symbols\nM sp.s\nA text size 0001 flags 00\nS __boot_entry Def0000\n"
        "A systab size 0004 flags 00\nS ___systable_STR_stringptr__Z Def0000\nS ___systable_STR_stringptr__Y Def0004\n"
        "A cnst size 0004 flags 00\nS _names Def0000\n"
        "V 000000 0002 AW01\nV 010000 0000 AW02\nV 010002 78FE\nV 010004 0002 AW02\nV 010006 78FE\n"
        "V 020000 7A7A\nV 020002 0000\nV 020004 6261\nV 020006 0000\n");
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-m", "-f", "bin", "-o", (dir / "sp.hex").string(), object});
    EXPECT_NE(run.out.find("] LocalFixup: Symbol ___systable_STR_stringptr__Y(sp.o$sp.s) from Offset 0002 to 0003\n"),
              std::string::npos)
        << run.out;
    const std::string bin = ReadFileBytes(dir / "sp.bin");
    EXPECT_EQ(WordsAt(bin, 0x400, 12),
              (std::vector<uint16_t>{0x404, 0x5354, 2, 2, 0x040A, 0, 0x0408, 0, 0x7A7A, 0, 0x6261, 0}));
    const std::string listing = ReadFileBytes(dir / "sp.systab");
    EXPECT_NE(listing.find("Table ___systable_STR, 2 Entries (2 Words) at Address: 00404, ordered by stringptr\r\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("\r\n00404 ___systable_STR_stringptr__Y\r\n  0x040A 0x0000\r\n  => [systab]:\"ab\"\r\n"
                           "  => [cnst]:\"ab\"\r\n00406 ___systable_STR_stringptr__Z\r\n  0x0408 0x0000\r\n"
                           "  => [systab]:\"zz\"\r\n  => sp.o$sp.s[cnst]:_names\r\n"),
              std::string::npos)
        << listing;
}

} // namespace
} // namespace qor::kyvbind::test

/*
 * Feeds short scripted statements to a Pass2Bench and checks what pass 2 does with them: the words
 * in the image, the location counter, the messages, the listing and, for some statements, object
 * lines or an exported file. The bench keeps its state between calls of Run, so a later call goes
 * on from the location, half word or open export file that an earlier one left. Tests that must
 * not see such leftovers build a new bench for each case. The last test goes through AssembleKyv,
 * a whole assembly, since it is about the size and the encoding of a statement agreeing.
 */
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "support/KyvAssembly.h"
#include "support/Pass2Harness.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// An empty list gives an empty string, so a missing message shows up as a failed comparison and
// not as a read of front() on an empty vector. It also serves as failure text where no message is
// expected.
std::string First(const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list.front();
}

TEST(KyvPass2, DbPacksBytesIntoWordsAndLeavesAHalfWord) {
    Pass2Bench t;
    t.a.Pc() = 0x10;
    t.a.Run({"\tDB\t1,2,3"});
    const auto listing = t.a.ListingLines();
    // This has to be an ASSERT: with fewer than three lines the indexes below would wrap around
    // below zero.
    ASSERT_GE(listing.size(), 3u);
    // Bytes fill a word from its low half: 1 goes to the low half of 0x10 and 2 to the high half,
    // which gives 0x0201. Byte 3 is the low half of 0x11 and waits there, so the location is still
    // 0x11 and not 0x12.
    EXPECT_EQ(listing[listing.size() - 3], "00010\t..01\t\tDB\t1,2,3");
    EXPECT_EQ(listing[listing.size() - 2], "00010\t02..\t");
    EXPECT_EQ(listing.back(), "00011\t..03\t");
    EXPECT_EQ(t.a.Words(0x10, 1), std::vector<uint32_t>{0x0201});
    EXPECT_EQ(t.a.Pc(), 0x11);
    // The next instruction completes the half word with a zero high byte and starts at 0x12.
    t.a.Run({"\tLI\tR3,5"});
    EXPECT_EQ(t.a.Words(0x11, 2), (std::vector<uint32_t>{0x0003, 0x0305}));
    EXPECT_EQ(t.a.Pc(), 0x13);
}

TEST(KyvPass2, DbAfterAPendingByteStartsWithTheHighHalf) {
    Pass2Bench t;
    t.a.Pc() = 0x10;
    // 'A' leaves 0x41 pending at 0x10, and 'B' completes that word as 0x4241. 'C' opens 0x11,
    // WORDALIGN closes it as 0x0043, and 4 is left pending at 0x12, where the location stays.
    t.a.Run({"\tDB\t'A'", "\tDB\t'BC',WORDALIGN,4"});
    // 41 42 | 43 00 | 04 pending
    EXPECT_EQ(t.a.Words(0x10, 2), (std::vector<uint32_t>{0x4241, 0x0043}));
    EXPECT_EQ(t.a.Pc(), 0x12);
    const auto listing = t.a.ListingLines();
    EXPECT_TRUE(HoldsLine(listing, "00010\t42..\t\tDB\t'BC',WORDALIGN,4"));
}

// A byte that completes a word writes it to the image: what the image reports about that word
// is listed under the byte's own line, before the next statement's.
TEST(KyvPass2, DbOverlapIsListedUnderTheByteThatWritesTheWord) {
    Pass2Bench t;
    t.a.Pc() = 0x10;
    // DW fills 0x10 and ORG goes back to it. Byte 1 fills only half a word and writes nothing yet;
    // byte 2 completes the word, and only then does the overlap with the DW appear.
    t.a.Run({"\tDW\t1", "\tORG\t0x10", "\tDB\t1,2", "\tRET"});
    const auto listing = t.a.ListingLines();
    const auto db = std::find(listing.begin(), listing.end(), "00010\t..01\t\tDB\t1,2");
    ASSERT_NE(db, listing.end());
    // Comparing everything from the DB line to the end of the listing pins the order too: the
    // warning has to come after the second byte and before RET.
    EXPECT_EQ(std::vector<std::string>(db, listing.end()),
              (std::vector<std::string>{"00010\t..01\t\tDB\t1,2", "00010\t02..\t", "!W1 /src/t.asm(3): Data overlap",
                                        "00011\tD1CA \t\tRET"}));
}

TEST(KyvPass2, DbErrors) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"\tDB", "Missing argument"},
        {"\tDB\t256", "Argument overflow"},
        {"\tDB\tNOWHERE", "NOWHERE: Argument does not resolve to value"},
    };
    // Each line gets its own bench, so the first message can only come from that line.
    for (const Case& c : cases) {
        Pass2Bench t;
        t.a.Run({c.line});
        EXPECT_EQ(First(t.a.Messages()), c.message) << c.line;
    }
    Pass2Bench t;
    // Both ends of the accepted byte range: -128 is the lowest signed value and 255 the highest
    // unsigned one.
    t.a.Run({"\tDB\t-128,255"});
    EXPECT_EQ(t.a.ErrorCount(), 0);
}

TEST(KyvPass2, DwAndDdRanges) {
    Pass2Bench t;
    t.a.Pc() = 0x10;
    // The overflowing DW still takes its word, 0 at 0x10, so what follows starts at 0x11. -32768
    // is stored as 0x8000, and DD puts its low word first: 0x5678 at 0x13, then 0x1234 at 0x14.
    t.a.Run({"\tDW\t0x10000", "\tDW\t-32768,0xFFFF", "\tDD\t0x12345678"});
    EXPECT_EQ(t.a.Messages(), std::vector<std::string>{"Argument overflow"});
    EXPECT_EQ(t.a.Words(0x10, 5), (std::vector<uint32_t>{0x0000, 0x8000, 0xFFFF, 0x5678, 0x1234}));
    const auto listing = t.a.ListingLines();
    EXPECT_TRUE(HoldsLine(listing, "00011\t8000 \t\tDW\t-32768,0xFFFF"));
    EXPECT_TRUE(HoldsLine(listing, "00012\tFFFF "));
    EXPECT_TRUE(HoldsLine(listing, "00014\t1234 "));
}

TEST(KyvPass2, FarAddressOfAnExternalInVRecords) {
    Pass2Bench t("QORC210", true);
    t.a.DefineExternal("EXT");
    // Both words stay 0 in the listing and are marked RE and RS. The last two object lines, ending
    // in *O and *S, carry the references in the order of the operands.
    t.a.Run({"\tDW\tEXT,EXT$SEGMENT$"});
    EXPECT_EQ(t.a.ErrorCount(), 0) << First(t.a.Messages());
    const auto object = t.a.ObjectLines();
    ASSERT_GE(object.size(), 2u);
    EXPECT_TRUE(object[object.size() - 2].ends_with(" *O")) << object[object.size() - 2];
    EXPECT_TRUE(object.back().ends_with(" *S")) << object.back();
    const auto listing = t.a.ListingLines();
    EXPECT_TRUE(HoldsLine(listing, "00000\t0000 RE\t\tDW\tEXT,EXT$SEGMENT$"));
    EXPECT_TRUE(HoldsLine(listing, "00001\t0000 RS"));
}

TEST(KyvPass2, AlignInsertsFillWords) {
    struct Case {
        int32_t location;
        const char* line;
        int32_t inserted;
    };
    // From 5, ALIGN 4 goes to 8 with three words. Since 5 leaves remainder 1 when divided by 4, a
    // second argument of 1 accepts the location as it is, while !1 moves on to 6. Without an
    // argument the boundary is 2: 5 goes to 6, and 4 stays.
    const Case cases[] = {
        {5, "\tALIGN\t4", 3}, {5, "\tALIGN\t4,!1", 1}, {5, "\tALIGN\t4,1", 0},
        {5, "\tALIGN", 1},    {4, "\tALIGN", 0},       {5, "\tALIGN\t1", 0},
    };
    for (const Case& c : cases) {
        Pass2Bench t;
        t.a.Pc() = c.location;
        t.a.Run({c.line});
        EXPECT_EQ(t.a.Pc(), c.location + c.inserted) << c.line;
        // For a case that inserts nothing this looks for a message with the count 0, which must
        // not appear either.
        const bool warned =
            HoldsLine(t.a.Messages(), "Injected " + std::to_string(c.inserted) + " dummy word(s) for alignment");
        EXPECT_EQ(warned, c.inserted > 0) << c.line;
        for (int32_t i = 0; i < c.inserted; ++i)
            EXPECT_EQ(t.a.Words(static_cast<size_t>(c.location + i), 1)[0], 0x8000u);
    }
    Pass2Bench t;
    t.a.Pc() = 5;
    t.a.Run({"\tALIGN\t4"});
    // Location 6 is the second of the three fill words at 5, 6 and 7, so this also shows that fill
    // words after the first are listed.
    EXPECT_TRUE(HoldsLine(t.a.ListingLines(), "00006\t8000\t\tLW\tR0,R0\t; Inserted for alignment"));
    // The ALIGN line itself is not listed.
    EXPECT_FALSE(HoldsLine(t.a.ListingLines(), "\t\t\tALIGN\t4"));
}

TEST(KyvPass2, EquAndSetListing) {
    Pass2Bench t;
    t.a.Define("BIG", 0x12345, SymbolFlag::Absolute);
    t.a.Define("TOP", 0xFFFF, SymbolFlag::Absolute);
    // A value above 0xFFFF is listed with eight digits, and 0xFFFF is the largest that still takes
    // four. X is not defined, so the EQU of GONE cannot be evaluated.
    t.a.Run({"BIG\tEQU\t0x12345", "TOP\tEQU\t0xFFFF", "S\tSET\t7", "GONE\tEQU\tX"});
    const auto listing = t.a.ListingLines();
    EXPECT_TRUE(HoldsLine(listing, "\t00012345\tBIG\tEQU\t0x12345"));
    EXPECT_TRUE(HoldsLine(listing, "\tFFFF\tTOP\tEQU\t0xFFFF"));
    EXPECT_TRUE(HoldsLine(listing, "\t0007\tS\tSET\t7"));
    EXPECT_TRUE(HoldsLine(t.a.Messages(), "EQU: cannot evaluate or assign argument"));
}

TEST(KyvPass2, NolistAndList) {
    Pass2Bench t;
    t.a.Pc() = 0x10;
    // The first RET is left out of the listing but still takes its word at 0x10, which is why the
    // second one is listed at 0x11. The two control lines are listed themselves.
    t.a.Run({"$NOLIST", "\tRET", "\t$LIST", "\tRET"});
    const auto listing = t.a.ListingLines();
    EXPECT_TRUE(HoldsLine(listing, "\t\t$NOLIST"));
    EXPECT_TRUE(HoldsLine(listing, "\t\t\t$LIST"));
    EXPECT_FALSE(HoldsLine(listing, "00010\tD1CA \t\tRET"));
    EXPECT_TRUE(HoldsLine(listing, "00011\tD1CA \t\tRET"));
    EXPECT_TRUE(HoldsLine(t.a.Messages(), "No debugging possible of unlisted portion"));
}

TEST(KyvPass2, SegmentOrgAndDs) {
    Pass2Bench t;
    // The second ORG returns to the RET at 0x100. The wrong SEGMENT leaves the location alone, DS
    // covers 0x100 to 0x103 and so overlaps that RET, and the last RET takes 0x104, which ends the
    // run at 0x105.
    t.a.Run({"\tORG\t0x100", "\tRET", "\tORG\t0x100", "\tSEGMENT\tBOGUS", "\tDS\t4", "\tRET"});
    EXPECT_TRUE(HoldsLine(t.a.Messages(), "Risk of data overlap"));
    EXPECT_TRUE(HoldsLine(t.a.Messages(), "Segment: syntax error"));
    EXPECT_TRUE(HoldsLine(t.a.Messages(), "Data overlap"));
    EXPECT_EQ(t.a.Pc(), 0x105);
    Pass2Bench big;
    big.a.Run({"\tORG\t0x90000"});
    EXPECT_TRUE(HoldsLine(big.a.Messages(), "Page overflow (90000H)"));
}

TEST(KyvPass2, ErrorStatement) {
    Pass2Bench t;
    // A first argument of 0 keeps the statement silent. The whole message list is compared, so
    // 'fine' must not turn up in any form.
    t.a.Run({"\tERROR\t0,'fine'", "\tERROR\t1,'broken'"});
    EXPECT_EQ(t.a.Messages(), std::vector<std::string>{"ERROR: broken"});
}

TEST(KyvPass2, CExportWritesDefinesThroughTheFile) {
    const fs::path folder = fs::path(ScratchFolder()).parent_path();

    Pass2Bench t;
    t.a.Options().sourceFolder = folder.string() + "/";
    t.a.Define("N", 10, SymbolFlag::Absolute);
    // The first CEXPORT has no file to go to and fails, and its line does not reach the file
    // opened later: N appears once in the content below. The last CEXPORTFILE is refused because
    // out.h is still open.
    t.a.Run({"\tCEXPORT\tN", "\tCEXPORTFILE\tout.h", "\tCEXPORT\tN,N+1", "\tCEXPORTFILE\tother.h"});
    EXPECT_EQ(t.a.Messages(), (std::vector<std::string>{"Cannot write to file", "File already opened"}));
    // The bench is still alive here, so the lines must be in the file without waiting for the
    // assembler to be destroyed.
    std::ifstream in(folder / "out.h", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "#define N 10\n#define N+1 11\n");

    Pass2Bench relocatable("QORC210", true);
    relocatable.a.Run({"\tCEXPORTFILE\tout.h"});
    EXPECT_EQ(relocatable.a.Messages(),
              std::vector<std::string>{"CEXPORTFILE requires absolute addresses and C support"});
    Pass2Bench unwritable;
    unwritable.a.Run({"\tCEXPORTFILE\t/nonexistent/folder/x.h"});
    EXPECT_EQ(unwritable.a.Messages(), std::vector<std::string>{"/nonexistent/folder/x.h: Cannot create file"});
}

TEST(KyvPass2, CExportFileQuotedNameIsTheTextInsideTheQuotes) {
    // All three cases share this folder, since the count of its files after the loop depends on
    // it.
    const fs::path folder = test::ScratchFolder();
    struct Case {
        const char* line;
        const char* file;
    };
    for (const Case& c : {Case{"\tCEXPORTFILE\t\"Quoted.h\"", "Quoted.h"},
                          Case{"\tCEXPORTFILE\t'single.h'", "single.h"}, Case{"\tCEXPORTFILE\tplain.h", "plain.h"}}) {
        Pass2Bench t;
        t.a.Options().sourceFolder = folder.string() + "/";
        t.a.Define("N", 10, SymbolFlag::Absolute);
        t.a.Run({c.line, "\tCEXPORT\tN"});
        EXPECT_TRUE(t.a.Messages().empty()) << c.line << ": " << First(t.a.Messages());
        std::ifstream in(folder / c.file, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(content.str(), "#define N 10\n") << c.line;
    }
    // Exactly the three named files: no file named by the hex form of a quoted name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);

    Pass2Bench empty;
    empty.a.Run({"\tCEXPORTFILE\t\"\""});
    EXPECT_EQ(empty.a.Messages(), std::vector<std::string>{"Missing argument"});
    Pass2Bench zero;
    zero.a.Options().sourceFolder = folder.string() + "/";
    // The assembler receives a backslash followed by 0 inside the quotes. The message must show
    // the name whole, and no file called x may exist, as it would if the name were cut off at a
    // zero character.
    zero.a.Run({"\tCEXPORTFILE\t'x\\0y.h'"});
    EXPECT_EQ(zero.a.Messages(), std::vector<std::string>{folder.string() + "/x\\0y.h: Cannot create file"});
    EXPECT_FALSE(fs::exists(folder / "x"));
}

// Each CEXPORT's lines are in the file once the statement is done; a statement whose lines
// cannot be written (the disk full) is an error of its own, leaves no part of them in the file,
// and its lines go with the next statement's.
TEST(KyvPass2, CExportLinesReachTheFileStatementByStatement) {
    const fs::path folder = test::ScratchFolder();
    const std::string out = (folder / "out.h").string();
    Pass2Bench t;
    t.a.Options().sourceFolder = folder.string() + "/";
    t.a.Define("N", 10, SymbolFlag::Absolute);
    t.a.Run({"\tCEXPORTFILE\tout.h", "\tCEXPORT\tN"});
    EXPECT_EQ(test::ReadFileBytes(out), "#define N 10\n");

    {
        // The file already holds 13 bytes, so the limit of 16 leaves room for 3 of the 15 bytes
        // that the N+1 line needs. A partial write is therefore possible, and none of it may
        // remain. The limit ends with this block, before the next CEXPORT runs.
        test::FileSizeLimit full(16);
        t.a.Run({"\tCEXPORT\tN+1", "\tCEXPORT\tN+2"});
    }
    EXPECT_EQ(t.a.Messages(), (std::vector<std::string>{"Cannot write to file", "Cannot write to file"}));
    EXPECT_EQ(test::ReadFileBytes(out), "#define N 10\n");
    // This one succeeds and brings the two held lines with it, in statement order. The message
    // count stays at the two earlier failures.
    t.a.Run({"\tCEXPORT\tN+3"});
    EXPECT_EQ(t.a.Messages().size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(out), "#define N 10\n#define N+1 11\n#define N+2 12\n#define N+3 13\n");
}

TEST(KyvPass2, FatalPlacesItsMessageAndCall) {
    Pass2Bench t("QORC210", true);
    t.a.Run({"\tFATAL\t'x'"});
    EXPECT_EQ(t.a.ErrorCount(), 0) << First(t.a.Messages());
    // The call is listed at 4 and takes two words, so the location ends at 6. The statement also
    // defines the symbol of its message, which is looked up next; only its existence is checked,
    // not its value.
    EXPECT_EQ(t.a.Pc(), 6);
    uint32_t value = 0;
    EXPECT_TRUE(t.a.Lookup("FatalMsg$0$", &value));
    const auto listing = t.a.ListingLines();
    EXPECT_TRUE(HoldsLine(listing, "00000\t7900 RE\t\tLIW\tCRTKYV$FATAL$Message+0, FatalMsg$0$$OFFSET$"));
    EXPECT_TRUE(HoldsLine(listing, "00004\tD6C8\t\tLCALL\tCRTKYV$FATAL$"));
}

// A long-form twin written directly is sized by its own record, which must count the words
// its encoding emits, or the run ends in a phase error.
TEST(KyvPass2, LongFormTwinWrittenDirectlySizesAsItEncodes) {
    const KyvAssembly a = AssembleKyv({"\tORG\t0x10", "\tXRETL\t300", "\tEND"},
                                      KyvAssemblyOptions("x.asm", "QORC210").BuildOutput("/work/out/").WithoutEnd());
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.Count("Phase error"), 0) << a.AllDiagnostics();
    // The statement takes two words, the code at 0x10 and the operand 300 at 0x11.
    EXPECT_EQ(a.Word(0x10), 0xD5CFu);
    EXPECT_EQ(a.Word(0x11), 300u);
}

} // namespace
} // namespace qor::test

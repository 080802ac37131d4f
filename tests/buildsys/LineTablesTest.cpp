// The line tables appended to the debug file: the pair code of the body, the body line width,
// writing then reading back, the count checks and what damaged or cut-off tables give.
#include "buildsys/LineTables.h"
#include "buildsys/LineDatabase.h"
#include "common/TextFileLines.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// The lines of a text split at LF only, so that CR LF lines keep their CR as a line read on its
// own would.
std::vector<std::string_view> SplitAtLf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

struct ReadResult {
    bool ok = false;
    std::string error;
};

// Reads the tables of a text that starts with its KYVLIST header.
ReadResult ReadTables(std::string_view text, LineDatabase& database) {
    std::vector<std::string_view> lines = SplitAtLf(text);
    std::vector<std::string> words;
    // A copy, because only the header loses its CR here. The lines handed to ReadLineTables keep
    // theirs, so the reader itself has to cope with both line ends.
    std::string header(lines.at(0));
    if (!header.empty() && header.back() == '\r')
        header.pop_back();
    EXPECT_EQ(header.rfind("KYVLIST ", 0), 0u) << header;
    // Each offset stands behind a blank, at the start of one of the three hexadecimal numbers:
    // pair count, last address and last line. stoul stops at the next blank, so each substring may
    // run to the end of the line. A missing number would wrap its offset to 0 and make stoul throw
    // on the header word.
    size_t first = header.find(' ') + 1;
    size_t second = header.find(' ', first) + 1;
    size_t third = header.find(' ', second) + 1;
    ReadResult result;
    // The body starts at index 1, directly behind the header, whose three numbers are passed on
    // for the check against the pairs read.
    result.ok = ReadLineTables(lines, 1, std::stoul(header.substr(first), nullptr, 16),
                               std::stoul(header.substr(second), nullptr, 16),
                               std::stoul(header.substr(third), nullptr, 16), database, result.error);
    return result;
}

// Enters the pairs in the given order. The writer codes each one as a step from the pair before,
// so the order shapes the text.
ListingTables KyvTable(const std::vector<ListingLinePair>& pairs) {
    ListingTables tables;
    for (const ListingLinePair& pair : pairs)
        tables.AddKyv(pair.address, pair.line);
    return tables;
}

TEST(LineTables, BodiesUseTheCompactPairCode) {
    // Each pair is written as its step from the pair before, the first from (0, 0). One line with
    // an address step of 1 or 2 is the single character Q or R, and (2, 3) is Z. Other steps spell
    // out address and line: (10, 10) is KK, and going on to (7, 12) is -3 and +2, written -DC. The
    // header gives the last pair, not the highest address, hence 7 and C.
    struct Case {
        std::vector<ListingLinePair> pairs;
        const char* text;
    } cases[] = {
        {{{0x10, 1}, {0x11, 2}, {0x13, 3}}, "KYVLIST 3 13 3\r\nhABQR\r\n\r\n"},
        {{{2, 3}}, "KYVLIST 1 2 3\r\nZ\r\n\r\n"},
        {{{5, 1}}, "KYVLIST 1 5 1\r\nFB\r\n\r\n"},
        {{{10, 10}, {7, 12}}, "KYVLIST 2 7 C\r\nKK-DC\r\n\r\n"},
        {{}, "KYVLIST 0 0 0\r\n\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLineTables(KyvTable(c.pairs)), c.text);
}

TEST(LineTables, BodyLinesEndOnceTheyReach128Characters) {
    // Pairs of one, two and three characters: every body line but the last is 128 characters
    // up to one pair's length less one longer, the last one shorter.
    struct Case {
        // The step from one pair to the next, with the number of characters it takes. The third
        // step lowers the address.
        ListingLinePair step;
        size_t pairLength;
    } cases[] = {{{1, 1}, 1}, {{5, 1}, 2}, {{-3, 2}, 3}};
    for (const Case& c : cases) {
        ListingTables tables;
        // Starting at 100000 keeps the falling addresses positive: 300 steps of -3 end at 99100.
        // The first step is a long one, but it stands at the start of its line, so only the last
        // pair of a line decides how far the line overruns.
        ListingLinePair at{100000, 0};
        for (int i = 0; i < 300; ++i) {
            at.address += c.step.address;
            at.line += c.step.line;
            tables.AddKyv(at.address, at.line);
        }
        std::vector<std::string> lines = test::SplitCrLfLines(FormatLineTables(tables));
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines.back(), "");
        // Runs from behind the header up to the blank line that ends the table. The last body line
        // has no lower bound, as the pairs may run out anywhere.
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            if (i + 2 < lines.size()) {
                EXPECT_GE(lines[i].size(), LineTableBodyWidth) << c.pairLength << " line " << i;
            }
            EXPECT_LE(lines[i].size(), LineTableBodyWidth + c.pairLength - 1) << c.pairLength << " line " << i;
            EXPECT_FALSE(lines[i].empty()) << c.pairLength << " line " << i;
        }
    }
}

TEST(LineTables, ExactlyFullBodyLineLeavesNoShortLine) {
    ListingTables tables;
    // The first step from (0, 0) is (1, 1) too, so all 128 pairs are one Q each and fill a line
    // exactly. The only blank line is the one that ends the table. 80 is 128 in hexadecimal.
    for (int i = 1; i <= 128; ++i)
        tables.AddKyv(i, i);
    EXPECT_EQ(FormatLineTables(tables), "KYVLIST 80 80 80\r\n" + std::string(128, 'Q') + "\r\n\r\n");
}

TEST(LineTables, WrittenTablesReadBackIntoTheDatabase) {
    ListingTables tables;
    // The remainder makes the address step uneven: +2 as a rule, +9 where it falls from 6 to 0. No
    // address or line occurs twice, so all 500 pairs must be found in the index.
    for (int i = 0; i < 500; ++i)
        tables.AddKyv(0x400 + i * 3 - (i % 7), 20 + i * 2);
    WyxListingTable* filter = tables.WyxProgram("Filter");
    ASSERT_NE(filter, nullptr);
    for (int i = 0; i < 200; ++i)
        filter->pairs.push_back({i, 900 + i});
    tables.WyxProgram("Mixer")->pairs = {{0, 1500}, {7, 1502}, {2047, 1600}};
    // Asking for a known name returns the same record, and adding Mixer has not moved it.
    EXPECT_EQ(tables.WyxProgram("Filter"), filter);

    std::string text = FormatLineTables(tables);
    EXPECT_NE(text.find("\r\nWYX Filter C8 C7 44B\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nWYX Mixer 3 7FF 640\r\n"), std::string::npos);
    LineDatabase database;
    ReadResult result = ReadTables(text, database);
    ASSERT_TRUE(result.ok) << result.error;
    for (const ListingLinePair& pair : tables.Kyv())
        EXPECT_EQ(database.EntryAt(pair.address)->listingLine, pair.line);
    EXPECT_EQ(database.ListingIndex().Count(), 500u);
    ASSERT_EQ(database.Modules().size(), 2u);
    // The program was written as Filter, so the lookup has to ignore case.
    EXPECT_EQ(database.FindModule("filter")->Line(199), 1099);
    EXPECT_EQ(database.FindModule("Mixer")->Line(2047), 1600);
    EXPECT_EQ(database.FindModule("Mixer")->Line(7), 1502);
}

TEST(LineTables, FirstCodeWordOnListingLineZeroStillMatchesItsCount) {
    ListingTables tables = KyvTable({{0x100, 0}, {0x101, 1}, {0x102, 2}});
    tables.WyxProgram("W")->pairs = {{0, 0}, {1, 1}};
    LineDatabase database;
    ReadResult result = ReadTables(FormatLineTables(tables), database);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(database.ListingIndex().Find(0), 0x100);
    EXPECT_EQ(database.FindModule("W")->Index().Find(1), 1);
}

TEST(LineTables, TablesEndedByAReturnToLineZeroStillRead) {
    // Older writers ended a body by a pair back to (0, 0).
    const char* text = "KYVLIST 3 13 3\r\nhABQR-hD-D\r\n\r\nWYX W 1 2 3\r\nZ-C-D\r\n\r\n";
    // -hD-D steps back by 13 hexadecimal and 3, -C-D by 2 and 3. The closing pair is not counted:
    // the headers say 3 and 1, though the bodies hold 4 and 2 pairs.
    LineDatabase database;
    ReadResult result = ReadTables(text, database);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(database.ListingIndex().Count(), 3u);
    EXPECT_EQ(database.FindModule("W")->Line(2), 3);
}

TEST(LineTables, CrLfAndLfFilesReadTheSame) {
    ListingTables tables = KyvTable({{0x10, 1}, {0x11, 2}, {0x300, 40}});
    tables.WyxProgram("W")->pairs = {{3, 8}};
    std::string crLf = FormatLineTables(tables);
    std::string lf;
    for (char c : crLf) {
        if (c != '\r')
            lf += c;
    }
    LineDatabase fromCrLf;
    LineDatabase fromLf;
    EXPECT_TRUE(ReadTables(crLf, fromCrLf).ok);
    EXPECT_TRUE(ReadTables(lf, fromLf).ok);
    for (int32_t address : {0x10, 0x11, 0x300})
        EXPECT_EQ(fromCrLf.EntryAt(address)->listingLine, fromLf.EntryAt(address)->listingLine);
    EXPECT_EQ(fromLf.FindModule("W")->Line(3), 8);
}

TEST(LineTables, AnEmptyProgramReadsAsNothing) {
    LineDatabase database;
    ReadResult result = ReadTables("KYVLIST 0 0 0\r\n\r\n", database);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(database.Count(), 0);
    EXPECT_TRUE(database.Modules().empty());
}

TEST(LineTables, RefusedAddressesAreSkippedButCounted) {
    // Kyv address 0 and Wyx address 2048 have no slot; the headers still match.
    ListingTables tables = KyvTable({{0, 1}, {5, 2}});
    tables.WyxProgram("W")->pairs = {{4, 4}, {2048, 9}};
    LineDatabase database;
    ReadResult result = ReadTables(FormatLineTables(tables), database);
    EXPECT_TRUE(result.ok) << result.error;
    // The refused pair leaves no trace in the index. The pair behind it is still stored correctly,
    // although its step is counted from the refused one.
    EXPECT_EQ(database.ListingIndex().Find(1), -1);
    EXPECT_EQ(database.ListingIndex().Find(2), 5);
    EXPECT_EQ(database.FindModule("W")->Line(4), 4);
    EXPECT_EQ(database.FindModule("W")->Index().Find(9), -1);
}

TEST(LineTables, DisagreeingOrDamagedTablesFailWithTheReason) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"KYVLIST 4 13 3\r\nhABQR\r\n\r\n",
         "Kyv line table: 3 pairs ending at address 13 line 3, but the header says 4"},
        {"KYVLIST 3 14 3\r\nhABQR\r\n\r\n", "but the header says 3 pairs ending at address 14 line 3"},
        {"KYVLIST 3 13 3\r\nhAB*QR\r\n\r\n", "Kyv line table: line 2 holds a character that is no pair code"},
        {"KYVLIST 1 2 3\r\nZ\r\n\r\nWYX W 2 2 3\r\nZ\r\n\r\n", "Wyx line table W: 1 pairs"},
        {"KYVLIST 1 2 3\r\nZ\r\n\r\nWYX W 1 2 x\r\nZ\r\n\r\n", "Wyx line table W: the header's numbers"},
        {"KYVLIST 1 2 3\r\nZ\r\n\r\nWYX W 1 2 3\r\nZ.\r\n\r\n", "Wyx line table W: line 5 holds"},
    };
    for (const Case& c : cases) {
        LineDatabase database;
        ReadResult result = ReadTables(c.text, database);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(LineTables, WhatIsNoWyxHeaderEndsTheTables) {
    LineDatabase database;
    // The 9 9 9 header has no body and would fail its count check if it were read, so success
    // shows that reading stopped at END.
    EXPECT_TRUE(ReadTables("KYVLIST 1 2 3\r\nZ\r\n\r\nEND of file\r\nWYX W 9 9 9\r\n", database).ok);
    EXPECT_TRUE(database.Modules().empty());
}

TEST(LineTables, EveryCutOffTailFailsCleanly) {
    ListingTables tables;
    for (int i = 0; i < 120; ++i)
        tables.AddKyv(0x400 + i * 2, 3 + i * 3);
    tables.WyxProgram("W")->pairs = {{0, 500}, {1, 501}, {40, 530}};
    std::string text = FormatLineTables(tables);
    size_t wyxHeader = text.find("WYX ");
    // The first cut keeps the whole Kyv header, because ReadTables takes its three numbers from
    // it.
    for (size_t cut = text.find('\n') + 1; cut < text.size(); ++cut) {
        LineDatabase database;
        ReadResult result = ReadTables(std::string_view(text).substr(0, cut), database);
        // A cut before the Wyx header loses Kyv pairs or leaves a Wyx table short; only a cut in
        // the line ends behind the last body line keeps everything.
        bool keepsAll = cut >= text.size() - 4;
        // The four characters before the Wyx header are line ends, so an earlier cut takes away
        // pair code. Cuts from there to twelve characters into "WYX W 3 28 212" are left open, as
        // what remains may not read as a header at all.
        if (cut < wyxHeader - 4 || (cut > wyxHeader + 12 && !keepsAll)) {
            EXPECT_FALSE(result.ok) << cut;
            EXPECT_FALSE(result.error.empty()) << cut;
        }
        if (keepsAll) {
            EXPECT_TRUE(result.ok) << cut;
        }
    }
}

TEST(LineTables, DamagedTablesNeverCrashTheReader) {
    ListingTables tables;
    for (int i = 0; i < 60; ++i)
        tables.AddKyv(0x400 + i * 5, i * 2);
    tables.WyxProgram("W")->pairs = {{0, 70}, {1, 71}, {2047, 90}};
    tables.WyxProgram("V")->pairs = {{3, 100}};
    std::string text = FormatLineTables(tables);
    std::string body = text.substr(text.find('\n') + 1);
    test::MutationFuzzOptions options;
    options.seed = 59;
    options.iterations = 3000;
    options.maxLength = 1024;
    options.dictionary = {"\r\n", "\n\n", "WYX ", " 7FF ", "-", "/", "+", "hA", "FFFFFFFF"};
    size_t failures = 0;
    test::RunMutationFuzz({body}, options, [&](std::string_view mutated) {
        std::vector<std::string_view> lines = SplitAtLf(mutated);
        LineDatabase database;
        std::string error;
        if (!ReadLineTables(lines, 0, 60, 0x400 + 59 * 5, 118, database, error)) {
            ++failures;
            EXPECT_FALSE(error.empty());
        }
    });
    // Without a single refusal the check for an error text above would never have run.
    EXPECT_GT(failures, 0u);
}

TEST(LineTables, AWyxProgramBeyondTheSlotsIsNotRecorded) {
    ListingTables tables;
    // Names from P0 up to the limit fill every slot. P64 must not be among them, so the next check
    // needs a limit of at most 64.
    for (size_t i = 0; i < ListingTables::MaxWyxPrograms; ++i)
        ASSERT_NE(tables.WyxProgram("P" + std::to_string(i)), nullptr);
    EXPECT_EQ(tables.WyxProgram("P64"), nullptr);
    // A full table still finds a name it already has.
    EXPECT_NE(tables.WyxProgram("P3"), nullptr);
    EXPECT_EQ(tables.WyxProgram(""), nullptr);
    EXPECT_EQ(tables.Wyx().size(), ListingTables::MaxWyxPrograms);
}

TEST(LineTables, AppendedTablesFollowTheDebugFileOnALineOfTheirOwn) {
    std::string folder = test::ScratchFolder();
    std::string path = folder + "app.dbg";
    test::WriteFileBytes(path, "FILE src|main.i\r\nLINE 5 0400"); // no final line end
    std::string error;
    // The file lacks a final line end, so CR LF has to be added before the header. Otherwise
    // KYVLIST would run on from 0400 and be no line of its own.
    ASSERT_TRUE(AppendLineTables(path, KyvTable({{2, 3}}), error)) << error;
    EXPECT_EQ(test::ReadFileBytes(path), "FILE src|main.i\r\nLINE 5 0400\r\nKYVLIST 1 2 3\r\nZ\r\n\r\n");

    TextFileLines file;
    ASSERT_TRUE(file.Load(path));
    LineDatabase database;
    // Index 3 is the body: the two debug lines and the KYVLIST line come before it.
    EXPECT_TRUE(ReadLineTables(file.Lines(), 3, 1, 2, 3, database, error)) << error;
    EXPECT_EQ(database.EntryAt(2)->listingLine, 3);

    // A missing debug file is an error, not a reason to start a new one.
    EXPECT_FALSE(AppendLineTables(folder + "missing.dbg", ListingTables(), error));
    EXPECT_EQ(error, "Cannot read debug file " + folder + "missing.dbg");
}

} // namespace
} // namespace qor

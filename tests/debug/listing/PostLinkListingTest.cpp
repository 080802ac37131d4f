// The linked listing line by line: the field helpers of module listing lines, the area kinds,
// the map's state machine, and the conversion of small module listings against a map and an
// image made in the test (areas, org, system tables, continuation lines, embedded Wyx
// programs and the limits of the Wyx table and of the image).
#include "buildsys/BuildLog.h"
#include "buildsys/ProgramImage.h"
#include "common/MemZip.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "debug/listing/LinkMap.h"
#include "debug/listing/LinkedListingWriter.h"
#include "debug/listing/ListingArea.h"
#include "debug/listing/ListingLineText.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

TEST(PostLinkListingText, FieldsOfListingLines) {
    struct Case {
        std::string line;
        int32_t address;
        bool code;
        bool continuation;
    };
    // Addresses are read as hexadecimal after an optional > or M, and -1 means the line has none,
    // but an empty line gives 0. The field must end in a tab, so 0001 alone is no address. A line
    // can have either field without the other: 00003 with dashes has an address but no code, and a
    // line starting with a tab can have code but no address. A decimal count with a point, as in
    // 12., marks a continuation line, which still counts as having code.
    const Case cases[] = {
        {"", 0, false, false},
        {"00403\tD0CF\t_main\tLCALL\t_twice", 0x403, true, false},
        {"M00403\t\t\t.area\ttext", 0x403, false, false},
        {"\t0000 RE", -1, true, false},
        {"00003\t----", 3, false, false},
        {"!E a.s(3): wrong", -1, false, false},
        {"\t\t", -1, false, false},
        {">012\t123456 \tA\tDD\t1", 0x12, true, false},
        {">M012\t123456 ", 0x12, true, false},
        {">>>> Sizes in Kyv words <<<<", -1, false, false},
        {"00001\t12.\tmore", 1, true, true},
        {"0001", -1, false, false},
        {"0x001\t0000 ", -1, true, false},
    };
    for (const Case& c : cases) {
        // A fresh flag for each row, so that a true left by an earlier row cannot hide a wrong
        // answer.
        bool continuation = false;
        EXPECT_EQ(ListingLineAddress(c.line), c.address) << c.line;
        EXPECT_EQ(HasCodeField(c.line, continuation), c.code) << c.line;
        EXPECT_EQ(continuation, c.continuation) << c.line;
    }

    // Fields are overwritten in place, so the M and the text after the code survive. Plain lines
    // have five address digits and four code digits.
    std::string kyv = "M00003\t0000 RE\tx";
    SetListingAddress(kyv, 0x1040A);
    SetListingCode(kyv, 0xBEEF);
    EXPECT_EQ(kyv, "M1040A\tBEEF RE\tx");
    // Lines starting with > have narrower addresses and wider codes: three digits and six.
    std::string wyx = ">M002\t000000 ";
    SetListingAddress(wyx, 0x7FF);
    SetListingCode(wyx, 0xABCDEF);
    EXPECT_EQ(wyx, ">M7FF\tABCDEF ");
    // A line shorter than its fields grows to hold them instead of being written past its end.
    std::string shortLine = "1\t";
    SetListingAddress(shortLine, 0x12345);
    SetListingCode(shortLine, 0x1234);
    EXPECT_EQ(shortLine, "12345\t1234");
}

TEST(PostLinkListingText, StatementsSplitIntoLabelMnemonicAndOperands) {
    // The comment goes, the > goes, and each run of blanks shrinks to one space. The leading blank
    // is kept because it shows that the statement has no label.
    EXPECT_EQ(NormalizeAsmLine(">\tLI\t\tR1,  5 \t; comment, with comma"), " LI R1, 5");
    const AsmStatement labelled = SplitStatement(NormalizeAsmLine("_main:\tLCALL\t_twice"));
    EXPECT_EQ(labelled.label, "_main:");
    EXPECT_EQ(labelled.mnemonic, "LCALL");
    EXPECT_EQ(labelled.operands[0], "_twice");
    // A comma inside quotes does not separate operands. The third operand is 3 alone, without the
    // rest of the list.
    const AsmStatement operands = SplitStatement(" DW 'a,b',2,3,4");
    EXPECT_EQ(operands.label, "");
    EXPECT_EQ(operands.operands[0], "'a,b'");
    EXPECT_EQ(operands.operands[1], "2");
    EXPECT_EQ(operands.operands[2], "3");
    // Parentheses, unlike quotes, do not protect a comma: the split falls inside the attribute
    // list.
    const SplitOperand split = SplitFirstOperand("text(ROM,REL)");
    EXPECT_EQ(split.operand, "text(ROM");
    EXPECT_EQ(split.rest, "REL)");
}

TEST(PostLinkListingText, AreaKinds) {
    // Case is ignored throughout. text and const also accept a suffix, as in TEXT3 and constx, but
    // data does not: data1 is no known area.
    const std::pair<const char*, ListingArea> cases[] = {
        {"text", ListingArea::Text},  {"TEXT3", ListingArea::Text},  {"constx", ListingArea::Const},
        {"txth1", ListingArea::Txth}, {"cnsth", ListingArea::Cnsth}, {"Cnstu", ListingArea::Cnstu},
        {"data", ListingArea::Data},  {"iram", ListingArea::Iram},   {"iramh", ListingArea::Iramh},
        {"fixd", ListingArea::Fixd},  {"fixi", ListingArea::Fixi},   {"SYSTAB", ListingArea::SysTab},
        {"bss", ListingArea::Bss},    {"idata", ListingArea::Idata}, {"data1", ListingArea::None},
        {"cst", ListingArea::None},   {"", ListingArea::None},
    };
    for (const auto& [name, area] : cases)
        EXPECT_EQ(AreaKindOf(name), area) << name;
    EXPECT_EQ(ListingAreaLabel(ListingArea::SysTab), "SysTab");
    // Code and constants get address and line pairs, fixed data does not. The org case further
    // down relies on this and expects no pairs.
    EXPECT_TRUE(EntersLineTables(ListingArea::Cnstu));
    EXPECT_FALSE(EntersLineTables(ListingArea::Fixd));
}

// A map in the linker's layout: each area with its module rows and symbols, then the link order.
struct MapAreaText {
    std::string name;
    std::vector<std::string> modules; // "00400 0010 m.o:m.s"
    std::vector<std::string> symbols; // "00400  _main"
};

// The area's own address and size are the same fixed numbers for every area, so a test must give
// real bases in the module rows.
std::string LinkMapText(const std::vector<MapAreaText>& areas, const std::vector<std::string>& linkOrder) {
    std::string text = "Note: Addresses and sizes for Kyv are in words\n\n";
    for (const MapAreaText& area : areas) {
        text += "Area               Addr   Size   Decimal Units (Attributes)\n"
                "----------------   ----   ----   ------- ----- ------------\n";
        // The name is right-aligned in 16 columns. A longer name would make the unsigned
        // subtraction wrap round, so names must not exceed 16 characters.
        text += std::string(16 - area.name.size(), ' ') + area.name + "     400     10        16 words\n";
        text += "\n   Addr Size Module\n  ----- ---- ----------------\n";
        for (const std::string& row : area.modules)
            text += "   " + row + "\n";
        text += "\n   Addr  Global Symbol\n  -----  ----------------\n";
        for (const std::string& row : area.symbols)
            text += "   " + row + "\n";
        text += "\n";
    }
    text += "Files linked by order:\n\n";
    for (const std::string& name : linkOrder)
        text += "   " + name + "\n";
    // The closing section is fixed text. It checks that reading the link order stops at its
    // heading and does not take these rows for more files.
    return text + "\n\nFiles linked by Module:\n\nm.o [2026-01-02 03:04]:\n\tm.s\n";
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    SplitAtSeparator(lines, text, "\n", false);
    return lines;
}

TEST(PostLinkLinkMap, ReadsModulesSymbolsAndLinkOrder) {
    // The link order is the reverse of the order of the rows, so a reader that merely kept the row
    // order would be caught. systab names its module in capitals to test that both rows land in
    // one module.
    const std::vector<std::string> text = TextLines(LinkMapText(
        {{"text", {"00400 0010 m.o:m.s", "00410 0002 libx.a:y.s@_TARGET_IC==C2??"}, {"00400  _main", "00410  _y"}},
         {"systab", {"00600 0004 M.O:M.S"}, {"00610  _sys", "00400  _main"}}},
        {"libx.a:y.s@_TARGET_IC==C2??", "m.o:m.s"}));
    // The views point into the strings of text, so text has to outlive the call that reads them.
    const std::vector<std::string_view> views(text.begin(), text.end());
    LinkMap map;
    std::string error;
    ASSERT_TRUE(ReadLinkMap(views, map, error)) << error;
    // Three module rows give two modules, since M.O:M.S is m.o:m.s again.
    ASSERT_EQ(map.modules.Modules().size(), 2u);
    ASSERT_EQ(map.modules.LinkOrder().size(), 2u);
    LinkMapModule& module = *map.modules.LinkOrder()[1];
    EXPECT_EQ(module.name, "m.o:m.s");
    EXPECT_EQ(module.Slot(ListingArea::Text).base, 0x400);
    EXPECT_EQ(module.Slot(ListingArea::Text).size, 0x10);
    EXPECT_EQ(module.Slot(ListingArea::SysTab).base, 0x600); // the name matched ignoring case
    const SymbolRecord* sys = map.symbols.Lookup("_sys");
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->value.IntValue(), 0x610);
    // A symbol's flags hold the number of the area it was found in.
    EXPECT_EQ(sys->flags, static_cast<uint32_t>(ListingArea::SysTab));
    // A name met twice keeps its first value and area.
    EXPECT_EQ(map.symbols.Lookup("_main")->flags, static_cast<uint32_t>(ListingArea::Text));
    // Symbols are case-sensitive, unlike module names.
    EXPECT_EQ(map.symbols.Lookup("_MAIN"), nullptr);

    // A module can stand in the link order only once, and the repeat is recognized in any case.
    EXPECT_FALSE(map.modules.AppendToLinkOrder("m.o:m.s"));
    EXPECT_FALSE(map.modules.AppendToLinkOrder("M.O:M.S"));
}

TEST(PostLinkLinkMap, DamagedRowsAreNamed) {
    // Four faults: an address with the non-hex digit G, a module listed twice in one area, a
    // symbol address with a Z, and a link order entry that no module row introduced.
    const std::vector<std::string> text = TextLines(
        LinkMapText({{"text", {"00400 0010 m.o:m.s", "0040G 0002 n.o:n.s", "00400 0010 m.o:m.s"}, {"0040Z  _bad"}}},
                    {"m.o:m.s", "gone.o:gone.s"}));
    const std::vector<std::string_view> views(text.begin(), text.end());
    LinkMap map;
    std::string error;
    EXPECT_FALSE(ReadLinkMap(views, map, error));
    // Reading goes on after a bad row, so one pass reports them all, each ended by a carriage
    // return and line feed. The wide gap after each colon is the row's own indentation, quoted
    // unchanged.
    EXPECT_EQ(error, "Unable to add Module:    0040G 0002 n.o:n.s\r\n"
                     "Unable to add Module:    00400 0010 m.o:m.s\r\n"
                     "Unable to read symbol:    0040Z  _bad\r\n"
                     "Unknown file to link:    gone.o:gone.s\r\n");
}

// One module m.o:m.s: text at 400, const at 500, fixd at 20, systab at 600; every image word
// holds 0xB000 plus the low twelve bits of its address.
class PostLinkModuleListing : public ::testing::Test {
protected:
    PostLinkModuleListing() {
        const std::vector<std::string> text =
            TextLines(LinkMapText({{"text", {"00400 0020 m.o:m.s"}, {"00400  _main"}},
                                   {"const", {"00500 0004 m.o:m.s"}, {"00500  _tab"}},
                                   {"fixd", {"00020 0004 m.o:m.s"}, {}},
                                   {"systab", {"00600 0020 m.o:m.s"}, {"00610  _sys"}}},
                                  {"m.o:m.s"}));
        const std::vector<std::string_view> views(text.begin(), text.end());
        std::string error;
        // ASSERT macros return from the function they are in and cannot be used in a constructor,
        // hence EXPECT.
        EXPECT_TRUE(ReadLinkMap(views, map, error)) << error;
        // The image has 0x700 words, so 0x6FF is the last valid address. Word 0x400 holds B400 and
        // word 0x610 holds B610, which lets an expected line show which address was read.
        image.SetSize(0x700);
        for (uint32_t address = 0; address < 0x700; ++address)
            image.WordAt(address) = static_cast<uint16_t>(0xB000 | (address & 0xFFF));
    }

    bool Convert(std::vector<std::string> lines) {
        lines.insert(lines.begin(), "Kyv");
        return writer.ConvertModuleListing(lines, *map.modules.LinkOrder()[0], "m.lis", error);
    }

    // Returns every pair so far, including those of earlier Convert calls, as standard pairs that
    // gtest can compare and print.
    std::vector<std::pair<int32_t, int32_t>> KyvPairs() const {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (const ListingLinePair& pair : writer.Tables().Kyv())
            pairs.emplace_back(pair.address, pair.line);
        return pairs;
    }

    LinkMap map;
    ProgramImage image;
    ScriptedPrompt prompt;
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    // The writer is constructed before the constructor body fills map and image, so it has to work
    // on these very objects; both must stay declared above it.
    LinkedListingWriter writer{image, map, prompt, log};
    std::string error;
};

TEST_F(PostLinkModuleListing, KyvLinesTakeLinkedAddressesAndImageWords) {
    // lis is the module listing, lst the linked lines expected from it, and pairs the address and
    // zero-based line of each entry expected in the table.
    struct Case {
        const char* name;
        std::vector<std::string> lis;
        std::vector<std::string> lst;
        std::vector<std::pair<int32_t, int32_t>> pairs;
    };
    const Case cases[] = {
        {"two .area lines of the text area continue at base + their own offsets",
         {"M00000\t\t\t.area\ttext(ROM,REL)", "00000\t0000 \t_main\tRET", "M00000\t\t\t.area\tconst(ROM)",
          "00000\t0000 \t_tab\tDW\t1", "M00001\t\t\t.area\ttext(ROM,REL)", "00001\t0000 \t\tRET", ""},
         {"M00400\t\t\t.area\ttext(ROM,REL)", "00400\tB400 \t_main\tRET", "M00500\t\t\t.area\tconst(ROM)",
          "00500\tB500 \t_tab\tDW\t1", "M00401\t\t\t.area\ttext(ROM,REL)", "00401\tB401 \t\tRET", ""},
         {{0x400, 1}, {0x500, 3}, {0x401, 5}}},
        {"org in a fixed area lists absolute addresses",
         {"M00000\t\t\t.area\tfixd(ABS)", "00010\t\t\torg\t10h", "00010\t0000 \tTBL\tDW\t7"},
         {"M00020\t\t\t.area\tfixd(ABS)", "00010\t\t\torg\t10h", "00010\tB010 \tTBL\tDW\t7"},
         {}},
        {"a system-table label takes the map's address, the next line runs on from it",
         {"00000\t0000 \t_main\tRET", "M00000\t\t\t.area\tsystab(ROM)", "00004\t0000 \t_sys\tDW\t1",
          "00005\t0000 \t\tDW\t2"},
         {"00400\tB400 \t_main\tRET", "M00600\t\t\t.area\tsystab(ROM)", "00610\tB610 \t_sys\tDW\t1",
          "00611\tB611 \t\tDW\t2"},
         {{0x400, 0}}},
        {"a continuation line is dropped",
         {"00000\t0000 \t_main\tLI\tR1,5", "00001\t12.\tcontinued", "00001\t0000 \t\tRET"},
         {"00400\tB400 \t_main\tLI\tR1,5", "00401\tB401 \t\tRET"},
         {{0x400, 0}, {0x401, 1}}},
        {"a word without an address takes the next image word and no pair",
         {"00000\tD6C8\t_main\tLCALL\tx", "\t0000 RE", "00002\t0000 \t\tRET", "00003\t----", "!0 error(s)"},
         {"00400\tB400\t_main\tLCALL\tx", "\tB401 RE", "00402\tB402 \t\tRET", "00403\t----", "!0 error(s)"},
         {{0x400, 0}, {0x402, 2}}},
        {"equ, set and an area outside the table are listed as they are",
         {"\t0002\tTWO\tEQU\t2", "\t0003\tTHREE\tSET\t3", "00000\t0000 \t_main\tRET", "M00000\t\t\t.area\tcst",
          "00001\t0000 \tX\tDW\t1"},
         {"\t0002\tTWO\tEQU\t2", "\t0003\tTHREE\tSET\t3", "00400\tB400 \t_main\tRET", "M00000\t\t\t.area\tcst",
          "00001\t0000 \tX\tDW\t1"},
         {{0x400, 2}}},
        {"an xfunc line looks its label up with an underscore",
         {"00000\t0000 \tmain\txfunc"},
         {"00400\tB400 \tmain\txfunc"},
         {{0x400, 0}}},
    };
    for (const Case& c : cases) {
        // One writer serves all cases and only appends, so each case looks just at the lines and
        // pairs added after these two marks.
        const size_t first = writer.Lines().size();
        const size_t firstPair = writer.Tables().Kyv().size();
        EXPECT_TRUE(Convert(c.lis)) << c.name << ": " << error;
        const std::vector<std::string> written(writer.Lines().begin() + static_cast<std::ptrdiff_t>(first),
                                               writer.Lines().end());
        EXPECT_EQ(written, c.lst) << c.name;
        std::vector<std::pair<int32_t, int32_t>> pairs = KyvPairs();
        pairs.erase(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(firstPair));
        // Table lines count from the start of the whole linked listing, so the case's first line
        // is subtracted to make them relative.
        for (auto& pair : pairs)
            pair.second -= static_cast<int32_t>(first);
        EXPECT_EQ(pairs, c.pairs) << c.name;
        // All cases convert the same module again, so current goes back to 0 in each of its slots
        // before the next one.
        for (auto& slot : map.modules.LinkOrder()[0]->slots)
            slot.current = 0;
    }
    // No case may have raised a message or logged an error on the way, even where the written
    // lines came out right.
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PostLinkModuleListing, ASymbolAtAnotherAddressIsReportedAndTheListingGoesOn) {
    // The NOP takes 0x400 and pushes _main to 0x401, while the map has it at 0x400.
    EXPECT_TRUE(Convert({"00000\t0000 \t\tNOP", "00001\t0000 \t_main\tRET"}));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    // The map's address is named first, then the one the listing arrived at. The conversion still
    // succeeds and keeps 00401, its own address.
    EXPECT_EQ(prompt.Messages()[0].text, "Out of Sync on Symbol _main: 00400 / 00401 in area Text");
    EXPECT_EQ(error, "Out of Sync on Symbol _main: 00400 / 00401 in area Text\r\n");
    EXPECT_EQ(writer.Lines()[1], "00401\tB401 \t_main\tRET");
}

TEST_F(PostLinkModuleListing, AListingWithoutAnchorFails) {
    // local is not among the map's symbols, so nothing ties the listing to the map and the
    // conversion fails. The line has been written by then all the same.
    EXPECT_FALSE(Convert({"00000\t0000 \tlocal\tRET"}));
    EXPECT_EQ(writer.Lines(), std::vector<std::string>{"00400\tB400 \tlocal\tRET"});
}

TEST_F(PostLinkModuleListing, EmbeddedWyxProgramsTakeTheirWordsFromTheImage) {
    // The program starts at 0x401, right after _main. Its two instructions take three bytes each,
    // so six bytes fill words 0x401 to 0x403 and the next plain word is B404. The second program
    // starts at 0x405, takes its two words, and leaves B407 for the last line.
    ASSERT_TRUE(Convert({"00000\t0000 \t_main\tRET", "\t\t\t$INCWYX prog.wyx,FILTER ; two words", ">\t\t\t; a comment",
                         ">000\t000000 \tA\tDD\t1", "!W3 a note the listing drops", ">001\t000000 ", ">!0 error(s)",
                         "\t0000 R", "\t\t$INCWYX prog.wyx", ">\t000003\tG\tEQU\t3", "\t0000 R"}));
    // Words 401 and 402 are the bytes 01 B4 02 B4 03 B4, least significant first.
    const std::vector<std::string> expected{
        "00400\tB400 \t_main\tRET",
        "\t\t\t$INCWYX prog.wyx",
        ">\t\t\t; a comment",
        ">000\t02B401 \tA\tDD\t1",
        ">001\tB403B4 ",
        ">!0 error(s)",
        "\tB404 R",
        "\t\t$INCWYX prog.wyx",
        ">\t000003\tG\tEQU\t3",
        "\tB407 R",
    };
    EXPECT_EQ(writer.Lines(), expected);
    ASSERT_EQ(writer.Tables().Wyx().size(), 2u);
    EXPECT_EQ(writer.Tables().Wyx()[0].name, "FILTER");
    ASSERT_EQ(writer.Tables().Wyx()[0].pairs.size(), 2u);
    EXPECT_EQ(writer.Tables().Wyx()[0].pairs[1].address, 1);
    // The line counts written lines: the second instruction is the fifth one, index 4, because the
    // dropped note before it takes no number.
    EXPECT_EQ(writer.Tables().Wyx()[0].pairs[1].line, 4);
    // Without a name the program is named after its file; without code it still takes 2 words.
    EXPECT_EQ(writer.Tables().Wyx()[1].name, "PROG");
    EXPECT_TRUE(writer.Tables().Wyx()[1].pairs.empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PostLinkModuleListing, TheSixtyFifthWyxProgramGetsAnErrorLineAndNoTable) {
    std::vector<std::string> lis{"00000\t0000 \t_main\tRET"};
    // The programs are p0 to p64, one more than the table takes.
    for (int i = 0; i < 65; ++i) {
        lis.push_back("\t\t\t$INCWYX p" + std::to_string(i) + ".wyx");
        lis.push_back(">000\t000000 \tA\tDD\t1");
    }
    ASSERT_TRUE(Convert(lis));
    EXPECT_EQ(writer.Tables().Wyx().size(), ListingTables::MaxWyxPrograms);
    EXPECT_EQ(writer.Tables().Wyx().back().name, "P63");
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"!E m.lis(131): More than 64 Wyx programs: P64 gets no line table"});
    // Only the table entry is refused: the lines of the last program are still written.
    EXPECT_EQ(writer.Lines().size(), lis.size());
}

TEST_F(PostLinkModuleListing, AWyxProgramPastTheImageEndGetsAnErrorLine) {
    image.SetSize(0x403); // bytes up to 805: the first instruction (802-804) is there, the second not
    // The second instruction needs bytes 0x805 to 0x807, of which only the first exists.
    ASSERT_TRUE(Convert({"00000\t0000 \t_main\tRET", "\t\t\t$INCWYX prog.wyx", ">000\t000000 \tA\tDD\t1",
                         ">001\t000000 ", ">002\t000000 "}));
    EXPECT_EQ(writer.Lines()[2], ">000\t02B401 \tA\tDD\t1");
    // Instructions that do not fit entirely keep the code they had in the module listing.
    EXPECT_EQ(writer.Lines()[3], ">001\t000000 ");
    EXPECT_EQ(writer.Lines()[4], ">002\t000000 ");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"!E m.lis(5): Wyx program PROG reaches past the end of the image"});
    // All three instructions enter the line table, with or without a word from the image.
    EXPECT_EQ(writer.Tables().Wyx()[0].pairs.size(), 3u);
}

TEST_F(PostLinkModuleListing, CompressedProgramsAdvanceByTheirBlock) {
    const std::vector<uint8_t> code{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<uint8_t> block;
    ASSERT_GT(MemZipCompress(code, &block), 0);
    // The loop below takes two bytes at a time and would read past the end of an odd block.
    ASSERT_EQ(block.size() % 2, 0u);
    // Stores the block from 0x401 on, where the program starts after _main, with the lower byte of
    // each word first.
    for (size_t i = 0; i < block.size(); i += 2)
        image.WordAt(static_cast<uint32_t>(0x401 + i / 2)) = static_cast<uint16_t>(block[i] | block[i + 1] << 8);
    ASSERT_TRUE(
        Convert({"00000\t0000 \t_main\tRET", "\t\t\t$INCWYXDEFLATE prog.wyx", ">000\t123456 \tA\tDD\t1", "\t0000 R"}));
    // The first word behind the packed block. The plain line must take its code from here, so the
    // advance has to follow the packed size and not the nine unpacked bytes.
    const uint32_t after = 0x401 + static_cast<uint32_t>(block.size() / 2);
    EXPECT_EQ(writer.Lines()[2], ">000\t123456 \tA\tDD\t1"); // the code stays packed
    EXPECT_EQ(writer.Lines()[3], "\t" + HexString4(0xB000 | (after & 0xFFF)) + " R");
    EXPECT_TRUE(prompt.Messages().empty());

    // A block header that the image does not hold is never read: the program takes no words.
    image.SetSize(0x6FE);
    // 6FD is an offset from the text base, so the program would start at 0x400 + 0x6FD = 0xAFD,
    // well beyond the 0x6FE words left in the image.
    ASSERT_TRUE(
        Convert({"00000\t0000 \t_main\tRET", "M006FD\t\t\t.area\ttext", "\t\t\t$INCWYXDEFLATE late.wyx", "\t0000 R"}));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Internal error: Cannot get deflated Wyx code length of LATE.WYX");
    // A word outside the image is listed as FFFF. The conversion still succeeds, and the message
    // above is the sign that the length was not found.
    EXPECT_EQ(writer.Lines().back(), "\tFFFF R");
}

} // namespace
} // namespace qor

/*
 * Checks how statements become instruction words, listing lines, object lines and messages. Most
 * tests run single statements on a Pass2Bench, where symbols, externals and areas that a statement
 * refers to are set up before Run, and then read back the words and the location counter Pc, which
 * counts words. BuildListing runs a whole assembly instead, for checks that depend on several
 * statements or on the word counts agreeing between passes.
 */
#include "asm/kyv/passes/KyvEncode.h"
#include "asm/base/SymbolRecord.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/output/KyvListing.h"
#include "common/Numbers.h"
#include "support/KyvAssembly.h"
#include "support/Pass2Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::test {
namespace {

std::vector<std::string> BuildListing(const char* chip, const char* name, std::initializer_list<const char*> lines,
                                      std::vector<std::string>* diagnostics = nullptr) {
    const KyvAssembly run = AssembleKyv(std::vector<std::string>(lines.begin(), lines.end()),
                                        KyvAssemblyOptions(name, chip).BuildOutput("/work/out/").WithoutEnd());
    // The assignment replaces whatever the caller's vector held, and the totals line goes last.
    // Callers that pass no vector get the listing alone.
    if (diagnostics) {
        *diagnostics = run.diagnostics;
        diagnostics->push_back(run.totalsLine);
    }
    return run.listing;
}

TEST(KyvEncode, InstructionWords) {
    struct Case {
        const char* chip;
        const char* line;
        std::vector<uint32_t> words;
    };
    // LI R3,5 gives 0x0305, with the value in the low byte. 300 is 0x012C and does not fit there,
    // so the ~ form puts it in a second word. DLI stores the low half of its value first:
    // 0x12345678 becomes 0x5678, 0x1234.
    const Case cases[] = {
        {"QORC210", "\tLI\tR3,5", {0x0305}},
        {"QORC210", "~\tLI\tR3,300", {0xD348, 0x012C}},
        {"QORC210", "\tLI\tR5L,-1", {0x42FF}},
        {"QORC210", "\tSHL\tR5L,3", {0xF213}},
        {"QORC210", "\tDLRL\tDR2,0x40,R3", {0xFAF6, 0x0B40}},
        {"QORC210", "\tLW\tR1,R2", {0x8102}},
        {"QORC210", "\tRET", {0xD1CA}},
        {"QORC210", "\tLIW\t0x10,0x1234", {0x7910, 0x1234}},
        {"QORC210", "\tDLI\tDR1,0x12345678", {0xF9F1, 0x5678, 0x1234}},
        {"QORC210", "\tLCALL\t0x12345", {0xD6C9, 0x2345}},
        {"QORC210", "\tLWI\tR2,R3++", {0xCAC3}},
        {"QORA420", "\tLCALL\t0x1234", {0xD0CF, 0x1234}},
        {"QORA420", "\tSHL\tR5L,R5H", {0xFA13}},
        {"QORC210", "\tXRET\t3", {0xD5CB}},
        {"QORC210", "\tXRET\t9", {0xD5CF, 0x0009}},
        // Operands in lower case match the records' upper-case tokens.
        {"QORC210", "\tli\tr3,5", {0x0305}},
        {"QORC210", "\tshl\tr5l,r2", {0xFA1A}},
        // Numbers of each radix, read without the full evaluation, and one that is not a number.
        {"QORC210", "\tLI\tR3,0x2C", {0x032C}},
        {"QORC210", "\tLI\tR3,2CH", {0x032C}},
        {"QORC210", "\tLI\tR3,0b101", {0x0305}},
        {"QORC210", "\tLI\tR3,101B", {0x0305}},
        {"QORC210", "\tLI\tR3,(5)", {0x0305}},
    };
    for (const Case& c : cases) {
        // A new bench per case keeps errors and Pc of one statement from reaching the next.
        Pass2Bench t(c.chip);
        t.a.Pc() = 0x20;
        t.a.Run({c.line});
        EXPECT_EQ(t.a.Words(0x20, c.words.size()), c.words) << c.line;
        // Words reads only as many words as expected, so a statement that emits too many would
        // show up only in Pc.
        EXPECT_EQ(t.a.Pc(), 0x20 + static_cast<int32_t>(c.words.size())) << c.line;
        EXPECT_EQ(t.a.ErrorCount(), 0) << c.line << " " << (t.a.Messages().empty() ? "" : t.a.Messages()[0]);
    }
}

TEST(KyvEncode, BitJumpAndListing) {
    Pass2Bench t;
    // The jump fills word 0 and LI word 1, so L at 2 is the location just after both.
    t.a.Define("L", 2, SymbolFlag::Absolute | SymbolFlag::Code);
    t.a.Run({"\tJBZ\tR4H,3,L", "\tLI\tR3,5"});
    EXPECT_EQ(t.a.Words(0, 2), (std::vector<uint32_t>{0xE930, 0x0305}));
    EXPECT_TRUE(HoldsLine(t.a.ListingLines(), "00001\t0305 \t\tLI\tR3,5"));
}

// A statement in error must still advance Pc by the size of its form, such as two words for LJMP
// and three for DLI, or the statements after it would move to other addresses.
TEST(KyvEncode, StatementsNoRecordTakesStillFillTheirWords) {
    struct Case {
        const char* line;
        int32_t words;
        const char* message;
    };
    const Case cases[] = {
        {"\tFOO\tR1", 1, "FOO: Unknown statement for CPU QORC210"},
        {"\tLI\tR9,5", 1, "R9: not a valid register for 1st operand"},
        {"\tRET\tX", 1, "X: invalid argument"},
        {"\tLJMP", 2, "Missing argument"},
        {"\tDLI\tDR9,5", 3, "DR9: Undefined symbol or syntax error"},
        {"~\tLI\tR9,300", 2, "R9: not a valid register for 1st operand"},
        // A token is named whole: an operand that only starts with one, or is longer than any.
        {"\tLI\tR3X,5", 1, "R3X: not a valid register for 1st operand"},
        {"\tLI\tR3LONGNAME,5", 1, "R3LONGNAME: not a valid register for 1st operand"},
        {"\tLW\tR1,R2R", 1, "R2R: Undefined symbol or syntax error"},
    };
    for (const Case& c : cases) {
        Pass2Bench t;
        t.a.Run({c.line});
        EXPECT_EQ(t.a.Pc(), c.words) << c.line;
        EXPECT_TRUE(HoldsLine(t.a.Messages(), c.message))
            << c.line << ": " << (t.a.Messages().empty() ? "" : t.a.Messages()[0]);
    }
}

// The source says RDIO but the message names RDIOL, the long form that was chosen and that this
// chip lacks. RET follows so that a changed word count would move it.
TEST(KyvEncode, LongFormTwinMissingOnTheChipKeepsTheCountedWords) {
    std::vector<std::string> diagnostics;
    BuildListing("QORA420", "t.asm", {"\tORG\t0x10", "\tRDIO\tR3,R2", "\tRET"}, &diagnostics);
    const auto has = [&](const std::string& text) {
        return std::any_of(diagnostics.begin(), diagnostics.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("RDIOL: Unknown statement for CPU QORA420"));
    EXPECT_FALSE(has("Phase error"));
}

TEST(KyvEncode, CallMappingName) {
    CallMapping mapping;
    // The operand carries the bytes C9, CA and CD where the expected comment shows the opening
    // parenthesis, the closing one and the comma. The argument registers R4 and R5:R6 form the
    // first $ group of the name, and the range R1-R3 in braces is spelt out as the second.
    const std::string operand = std::string("F\xC9R4=X\xCDR5:R6=Y{R1-R3}\xCA");
    ASSERT_TRUE(MapCallOperand(operand, mapping));
    EXPECT_EQ(mapping.wrapperName, "_F$R4R5R6$R1R2R3");
    EXPECT_EQ(mapping.comment, "; Mapping F(R4=X,R5:R6=Y{R1-R3}) to _F$R4R5R6$R1R2R3");
    // The same mapping object is used again, so registers left from the call before would show up
    // in _G.
    ASSERT_TRUE(MapCallOperand(std::string("G\xC9\xCA"), mapping));
    EXPECT_EQ(mapping.wrapperName, "_G");
    EXPECT_EQ(mapping.comment, "; Mapping G() to _G");
    // An operand without parentheses, or without a name before them, is not a mapped call.
    EXPECT_FALSE(MapCallOperand("G", mapping));
    EXPECT_FALSE(MapCallOperand(std::string("\xC9R1\xCA"), mapping));
}

TEST(KyvEncode, LcallThroughWrapperInRelocatableAssembly) {
    Pass2Bench t("QORC210", true);
    // The call is redirected to the wrapper's name, so that name has to be known before the
    // statement runs.
    t.a.DefineExternal("_F$R4R5R6$R1R2R3");
    t.a.Run({"\tLCALL\tF(R4=X,R5:R6=Y{R1-R3})"});
    EXPECT_TRUE(HoldsLine(t.a.ListingLines(), "\t\t; Mapping F(R4=X,R5:R6=Y{R1-R3}) to _F$R4R5R6$R1R2R3"));
    EXPECT_EQ(t.a.ErrorCount(), 0) << (t.a.Messages().empty() ? "" : t.a.Messages()[0]);
    EXPECT_EQ(t.a.Pc(), 2);
}

// V has the same value in each case and only its area differs: bss is loaded with lx through dp0,
// iram with lwi and data with lw.
TEST(KyvEncode, TracePatchLoadsByTheAreaOfItsValue) {
    struct Case {
        const char* area;
        uint32_t word;
        const char* listed;
    };
    const Case cases[] = {
        {"bss", 0xC590, "00000\tC590 \t\tlx\tr5,dp0+r1"},
        {"iram", 0xC5C1, "00000\tC5C1 \t\tlwi\tr5,r1"},
        {"data", 0x8501, "00000\t8501 \t\tlw\tr5,r1"},
    };
    for (const Case& c : cases) {
        Pass2Bench t("QORC210", true);
        // The area comes first because the flags of V are built from its index.
        const int32_t area = t.a.AddArea(c.area);
        t.a.Define("V", 4, SegmentFlagWord::Area(area, false));
        t.a.Run({"\t__trace$patch\t0,V"});
        const auto object = t.a.ObjectLines();
        ASSERT_FALSE(object.empty()) << c.area;
        EXPECT_TRUE(object.back().ends_with(HexString4(c.word))) << c.area << ": " << object.back();
        EXPECT_TRUE(HoldsLine(t.a.ListingLines(), c.listed)) << c.area;
    }
}

TEST(KyvEncode, InstructionWithoutOperandsCarriesNoRelocation) {
    // A relocation left by the statement before must not patch RET's opcode at link time.
    Pass2Bench t("QORC210", true);
    t.a.DefineExternal("_F");
    t.a.Run({"\tLCALL\t_F", "\tRET"});
    const auto object = t.a.ObjectLines();
    ASSERT_GE(object.size(), 2u);
    EXPECT_TRUE(object[object.size() - 2].ends_with(" 0000 RL0000")) << object[object.size() - 2];
    // Nothing may follow the opcode, so a relocation appended to this line would make the check
    // fail.
    EXPECT_TRUE(object.back().ends_with(" D1CA")) << object.back();
}

// In the XDATA segment the statement leaves Pc at 0, and its listing line has empty location and
// word columns.
TEST(KyvEncode, AbsoluteIdataEmitsNothing) {
    Pass2Bench t;
    t.a.Run({"\tSEGMENT\tXDATA", "\tLI\tR3,5"});
    EXPECT_EQ(t.a.Pc(), 0);
    EXPECT_EQ(t.a.ListingLines().back(), "\t\t\tLI\tR3,5");
}

TEST(KyvEncode, RcallAtCacheCriticalOffset) {
    for (int32_t location : {6, 7}) {
        Pass2Bench t;
        // The mapping is changed after t was built, so a second assembler is created from the same
        // environment to start out with it.
        t.bench.env.target.codeMapping = CodeMappingCache;
        Pass2Asm a(t.bench.env, t.bench.directory, t.bench.cache);
        a.Prepare(false);
        a.Pc() = location;
        a.Run({"\tRCALL\tR2"});
        // Compares with location == 7, so the message must appear at offset 7 and must be absent
        // at 6.
        EXPECT_EQ(HoldsLine(a.Messages(),
                            "RCALL at Cache-Critical offset 0007, please relocate or insert ALIGN RCALL before"),
                  location == 7);
        a.Run({"\tALIGN\tRCALL"});
        EXPECT_NE(a.Pc() % 8, 7);
    }
}

// EXT has no value yet, so both halves are listed as 0000 on lines of their own, the first marked
// RE and the second S.
TEST(KyvEncode, RelocatableDliListsItsParts) {
    Pass2Bench t("QORC210", true);
    t.a.DefineExternal("EXT");
    t.a.Run({"\tDLI\tDR1,EXT"});
    const auto& listing = t.a.ListingLines();
    ASSERT_GE(listing.size(), 3u);
    EXPECT_EQ(listing[listing.size() - 2], "\t0000 RE");
    EXPECT_EQ(listing.back(), "\t0000 S");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// A is the first parameter of F, at offset 2, but the second of G, at offset 3, so offsets kept
// from F would give the wrong word in G. F fills three words, two for LXS and one for XRET, which
// puts the LXS of G at 3.
TEST(KyvEncode, EachFunctionUsesItsOwnParameterOffsets) {
    std::vector<std::string> diagnostics;
    const auto listing =
        BuildListing("QORC210", "f.s",
                     {"F\tXFUNC\tA,B", "\tLXS\tR1,A", "\tXRET", "\tENDFUNC", "G\tXFUNC\tB,A", "\tLOCAL\tT:L",
                      "\tLXS\tR1,A", "\tSTXS\tR2,T", "\tRET\tnoxret", "\tRET", "\tXRET", "\tENDFUNC"},
                     &diagnostics);
    const auto has = [&](const std::string& text) {
        return std::find(listing.begin(), listing.end(), text) != listing.end();
    };
    EXPECT_TRUE(has("00000\tD2C9\t\tLXS\tR1,A"));
    EXPECT_TRUE(has("\t0002 "));
    EXPECT_TRUE(has("00003\tD2C9\t\tLXS\tR1,A"));
    EXPECT_TRUE(has("\t0003 "));
    // A long local lies below its first word.
    EXPECT_TRUE(has("\tFFFE "));
    // G holds two RET statements, and only the one without noxret may be warned about.
    const auto warned = std::count_if(diagnostics.begin(), diagnostics.end(), [](const std::string& line) {
        return line.find("RET found between XFUNC/ENDFUNC (add noxret if intentional)") != std::string::npos;
    });
    EXPECT_EQ(warned, 1);
    // The warned line is short: the warning moves its text out of the line object, and its
    // listing line must still show it.
    const auto ret = std::find_if(listing.begin(), listing.end(), [](const std::string& line) {
        return line.find("RET found between") != std::string::npos;
    });
    // The warning is listed below its statement, so the line before it is the one to check;
    // std::prev needs a line to step back to.
    ASSERT_NE(ret, listing.begin());
    EXPECT_TRUE(std::prev(ret)->ends_with("\t\tRET")) << *std::prev(ret);
}

} // namespace
} // namespace qor::test

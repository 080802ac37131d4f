// Debugger expressions typed and evaluated against a small debug database and an in-memory
// target: the operators, the errors each node class reports, pointers near and far, word
// orders, Wyx words, registers, strings, pointer targets in the map, and the failures that must
// never show as a value (a dead read, a torn write, an expression nested without end).
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionContext.h"
#include "debug/expr/DbgExpressionEval.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/expr/DbgValueText.h"
#include "debug/expr/MemberList.h"
#include "debug/expr/TargetValue.h"

#include "buildsys/MapFileReader.h"
#include "common/UnknownValue.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

namespace R = CoreRegister;
using Lane = TargetLocation::ByteLane;

// The map of the test program: a data area holding "table" (three longs) and "after".
constexpr const char* MapFileText = "Area               Addr   Size   Decimal Units (Attributes)\r\n"
                                    "----------------   ----   ----   ------- ----- ------------\r\n"
                                    "            data     200    100       256 words (REL,RAM)\r\n"
                                    "\r\n"
                                    "   Addr Size Module\r\n"
                                    "  ----- ---- ----------------\r\n"
                                    "   00200 0100 main.o\r\n"
                                    "\r\n"
                                    "   Addr  Global Symbol\r\n"
                                    "  -----  ----------------\r\n"
                                    "   00200  table\r\n"
                                    "   00206  after\r\n";

class DbgExprEval : public ::testing::Test {
protected:
    DbgExprEval() {
        Fill();
        target.SetRunState(ITargetAccess::RunStateHalted);
        for (int index : {R::DP0H, R::DP1H, R::XSPH})
            target.SetRegister(index, 0);
        target.SetRegister(R::BP, 0x3F0);
    }

    DebugInfo::BaseType* Type(const char* text) {
        bool iram = false;
        return info.ParseTypeSpec(iram, text, false);
    }

    // algo.wyx: the Wyx program ALGO with the local Gain (TBYTE) at 5. main.c globals: counter (short, 0x100), big
    // (long, 0x102), p (short*, 0x110), fp (far short*, 0x112), lp (long*, 0x114), pt (struct tagPOINT, 0x130), table
    // (long[3], 0x200), chars (char[4], 0x300), text30 (char[30], 0x310); main at lines 10-20 with the local value at
    // frame offset -2.
    void Fill() {
        ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
        info.OpenTag("tagPOINT", 6, false);
        info.AddMember("x", 0, Type("I"));
        info.AddMember("y", 1, Type("I"));
        info.AddMember("total_LE", 2, Type("L"));
        info.AddMember("total", 4, Type("L"));
        info.CloseTag();
        info.AddGlobal("counter", 0x100, Type("I"), false, true);
        info.AddGlobal("big", 0x102, Type("L"), false, true);
        info.AddGlobal("p", 0x110, Type("pI"), false, true);
        info.AddGlobal("fp", 0x112, Type("PI"), false, true);
        info.AddGlobal("lp", 0x114, Type("pL"), false, true);
        info.AddGlobal("pt", 0x130, Type("S[tagPOINT]"), false, true);
        info.AddGlobal("table", 0x200, Type("A[12:3]L"), false, true);
        info.AddGlobal("chars", 0x300, Type("A[4:4]C"), false, true);
        info.AddGlobal("text30", 0x310, Type("A[30:30]C"), false, true);
        DebugInfo::Function* main = info.AddFunction("main", 0x400, Type("fI"));
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(info.AddLocal(*main, "value", true, -2, Type("I"), false));
        info.AddLine(0x400, 10);
        info.AddLine(0x410, 20);
        info.EndFunction(0x41F);
        ASSERT_TRUE(info.SelectFile("c*|src|algo.wyx"));
        DebugInfo::Function* algo = info.AddWyxProgram("ALGO", 0x834, nullptr, false);
        ASSERT_NE(algo, nullptr);
        EXPECT_TRUE(info.AddLocal(*algo, "Gain", true, 5, Type("D"), false));
        info.AddLine(0x400, 1);
        info.EndFunction(0x40F);
        info.FinishTypes();
    }

    void SetWords(uint32_t address, std::initializer_list<uint16_t> words) {
        for (uint16_t word : words)
            target.SetMemory(address++, word);
    }
    // Characters two to a word, low byte first.
    void SetText(uint32_t address, const std::string& text) {
        for (size_t i = 0; i < text.size(); i += 2) {
            const auto low = static_cast<uint8_t>(text[i]);
            const auto high = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
            target.SetMemory(address++, static_cast<uint16_t>(low | (high << 8)));
        }
    }

    DbgValueText Eval(const std::string& text) { return EvaluateDbgValueText(text, context); }
    std::string Value(const std::string& text) {
        DbgValueText result = Eval(text);
        EXPECT_TRUE(result.ok) << text << ": " << result.text;
        return result.text;
    }
    std::string Error(const std::string& text) {
        DbgValueText result = Eval(text);
        EXPECT_FALSE(result.ok) << text << ": " << result.text;
        return result.text;
    }
    // The typed and evaluated location of an expression, before any read.
    TargetLocation Locate(const std::string& text) {
        DbgNodePool pool;
        std::vector<std::string> messages;
        DbgExpressionSource source(messages);
        source.SetInput(text, false);
        DbgExpressionLexer lexer(source, pool, info);
        DbgExpr parser;
        TargetLocation record;
        EXPECT_EQ(ParseDbgExpression(parser, lexer, source), 0) << text;
        EXPECT_TRUE(TypeDbgExpression(*pool.Root(), context)) << text;
        EXPECT_TRUE(EvaluateDbgExpression(*pool.Root(), context, record)) << text;
        return record;
    }

    DebugInfo info;
    test::RecordingTargetAccess target;
    std::vector<std::string> errors;
    DbgExpressionContext context{info, target, errors};
};

TEST_F(DbgExprEval, OperatorsOn32BitSignedValues) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"6*7", "42 (0x002A)"},
        {"1<<33", "2 (0x0002)"}, // the count's low five bits
        {"-7/2", "-3 (0xFFFFFFFD)"},
        {"-7%2", "-1 (0xFFFFFFFF)"},
        {"-16>>2", "-4 (0xFFFFFFFC)"}, // arithmetic
        {"~0", "-1 (0xFFFFFFFF)"},
        {"12&10|1", "9 (0x0009)"},
        {"12^10", "6 (0x0006)"},
        {"10-3+1", "8 (0x0008)"},
        // The one quotient that overflows wraps instead of trapping.
        {"0x80000000/-1", "-2147483648 (0x80000000)"},
        {"0x80000000%-1", "0 (0x0000)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.text), c.value) << c.text;
    EXPECT_EQ(Error("7/0"), "Division by zero");
    EXPECT_EQ(Error("7%0"), "Modulo by zero");
}

TEST_F(DbgExprEval, EachNodeClassNamesItsError) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"nosuch", "Symbol nosuch not found"},
        {"nosuch+counter", "Symbol nosuch not found"},
        {"counter.y", "Not a structure left of y"},
        {"counter->q", "Left side of q not a pointer"},
        {"pt.zz", "Field zz not a member of tagPOINT"},
        {"p->x", "Not a structure left of x"},
        {"*fp", "Not a Pointer expression"},
        {"*counter", "Not a Pointer expression"},
        {"counter[1]", "Not an array expression"},
        {"table[pt]", "Index is not a scalar value"},
        {"(short)counter", "Pointer typecast expected"},
        {"pt*2", "No Scalar Expression"},
        {"a==b", "syntax error"},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_EQ(Error(c.text), c.error) << c.text;
        // Only errors reach the list: the informational "Resolved ..." of a found name does not.
        for (const std::string& error : errors)
            EXPECT_EQ(error.rfind("Resolved", 0), std::string::npos) << c.text;
    }
    // A function is found inside itself, but it has no value.
    context.SetSourcePosition("c:\\src\\main.c", 12);
    EXPECT_EQ(Error("main"), "Unsupported main");
}

TEST_F(DbgExprEval, SymbolsOfEachKindFindTheirWords) {
    SetWords(0x100, {7});
    target.SetRegister(R::DP0H, 0x8E1);
    target.SetMemory(0x08E10100, 9);
    // Data lies in the data page.
    EXPECT_EQ(Value("counter"), "9 (0x0009)");
    target.SetRegister(R::DP0H, 0);
    EXPECT_EQ(Value("counter"), "7 (0x0007)");

    // A local lies at BP plus its frame offset in the stack page.
    context.SetSourcePosition("c:\\src\\main.c", 12);
    target.SetRegister(R::XSPH, 0x8E2);
    target.SetMemory(0x08E203EE, 0x1234);
    EXPECT_EQ(Value("value"), "4660 (0x1234)");
    // A frame offset that comes out below 0 resolves to nothing.
    target.SetRegister(R::BP, 1);
    EXPECT_EQ(Error("value"), "Unable to fetch Address fffffffe (S@scope)");
}

TEST_F(DbgExprEval, FarPointersAreIndexedButNotDereferenced) {
    // fp = 0001:0140, low word first.
    SetWords(0x112, {0x0140, 0x0001});
    target.SetMemory(0x10141, 99);
    EXPECT_EQ(Error("*fp"), "Not a Pointer expression");
    EXPECT_EQ(Value("fp[1]"), "99 (0x0063)");
    const TargetLocation element = Locate("fp[1]");
    EXPECT_EQ(element.kind, LocationKind::FullAddress);
    EXPECT_EQ(element.address, 0x10141u);
}

TEST_F(DbgExprEval, PointerArithmeticStepsOneWordNearAndTwoFar) {
    SetWords(0x110, {0x0120});         // p
    SetWords(0x112, {0x0140, 0x0001}); // fp
    SetWords(0x114, {0x0204});         // lp, a long pointer
    EXPECT_EQ(Value("p+1"), "289 (0x0121)");
    EXPECT_EQ(Value("p-1"), "287 (0x011F)");
    // One word per unit whatever a near pointer points to.
    EXPECT_EQ(Value("lp+1"), "517 (0x0205)");
    EXPECT_EQ(Value("fp+1"), "65858 (0x00010142)");
    target.SetMemory(0x121, 0x55);
    EXPECT_EQ(Value("*(p+1)"), "85 (0x0055)");
    // A scalar adds as it is.
    SetWords(0x100, {7});
    EXPECT_EQ(Value("counter+1"), "8 (0x0008)");
}

TEST_F(DbgExprEval, LongsReadHighWordFirstUnlessTheMemberSaysLe) {
    SetWords(0x102, {0x1234, 0x5678});
    EXPECT_EQ(Value("big"), "305419896 (0x12345678)");
    SetWords(0x132, {0x5678, 0x1234}); // pt.total_LE
    SetWords(0x134, {0x1234, 0x5678}); // pt.total
    EXPECT_EQ(Value("pt.total"), "305419896 (0x12345678)");
    EXPECT_EQ(Value("pt.total_LE"), "305419896 (0x12345678)");
    EXPECT_FALSE(Locate("pt.total_LE").highWordFirst);
}

TEST_F(DbgExprEval, WyxShortsAreTheUpper16BitsAndWriteShiftedLeft) {
    target.SetWyxWord(0x123456);
    EXPECT_EQ(Value("'52:16"), "1193046 (0x123456)");
    EXPECT_EQ(Value("(short*)'52:16"), "4660 (0x1234)");
    const TargetLocation shortWord = Locate("(short*)'52:16");
    EXPECT_EQ(shortWord.kind, LocationKind::WyxMemory);
    EXPECT_EQ(shortWord.address, 0x08340010u);
    ASSERT_TRUE(TargetValue(target, shortWord).WriteValue(0x4321));
    EXPECT_EQ(target.Calls().back(), "WriteWyx 0010 0834 432100");
}

TEST_F(DbgExprEval, WyxLocalsByCoreAndByTheWyxBase) {
    target.SetWyxWord(0x0ABCDE);
    // A core runs the program the debug bar's table names for it.
    DbgExpressionContext::WyxCorePrograms programs;
    programs[52 - DbgExpressionContext::FirstWyxCore] = "algo";
    EXPECT_EQ(Error("'52:gain"), "Unable to evaluate"); // no table yet: silently unknown
    context.SetWyxCorePrograms(&programs);
    EXPECT_EQ(Value("'52:gain"), "703710 (0x0ABCDE)");
    EXPECT_EQ(Locate("'52:gain").address, 0x08340005u);
    EXPECT_EQ(Error("'53:gain"), "Unable to evaluate");

    // Inside the Wyx source a local lies at the Wyx base the context was given.
    context.SetSourcePosition("c:\\src\\algo.wyx", 0);
    EXPECT_EQ(Error("Gain"), "Unsupported Gain");
    context.SetWyxBase(0x835);
    const TargetLocation gain = Locate("Gain");
    EXPECT_EQ(gain.kind, LocationKind::WyxMemory);
    EXPECT_EQ(gain.address, 0x08350005u);
}

TEST_F(DbgExprEval, RegistersSinglePairsAndCastsThroughThem) {
    target.SetRegister(5, 0x55);
    target.SetRegister(0, 0x1111);
    target.SetRegister(1, 0x2222);
    target.SetRegister(R::SP, 0x40);
    target.SetRegister(R::DR4, 0xCAFEF00D);
    EXPECT_EQ(Value("R5"), "85 (0x0055)");
    EXPECT_EQ(Value("SP"), "64 (0x0040)");
    EXPECT_EQ(Value("DR0"), "572657937 (0x22221111)");
    EXPECT_EQ(Value("DR4"), "-889262067 (0xCAFEF00D)");
    // (WORD*)R5 reads the data-page word the register's value names.
    target.SetMemory(0x55, 0x77);
    EXPECT_EQ(Value("(WORD*)R5"), "119 (0x0077)");
    const TargetLocation cast = Locate("(WORD*)0x100");
    EXPECT_EQ(cast.kind, LocationKind::DataPage);
    EXPECT_EQ(cast.address, 0x100u);
    // A register the cache cannot read is no value.
    target.SetRegister(6, UnknownValue);
    EXPECT_EQ(Error("(WORD*)R6"), "Unable to fetch Address 1606 (s@\?\?\?)");
}

TEST_F(DbgExprEval, CharactersIndexTwoToAWordAndStringsAreCut) {
    SetText(0x300, "abcd");
    EXPECT_EQ(Value("chars[3]"), "100 (0x64)");
    EXPECT_EQ(Value("chars[0]"), "97 (0x61)");
    EXPECT_EQ(Value("chars[1]"), "98 (0x62)");
    const TargetLocation d = Locate("chars[3]");
    EXPECT_EQ(d.address, 0x301u);
    EXPECT_EQ(d.lane, Lane::High);
    EXPECT_EQ(Value("chars"), "\"abcd\"");

    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    SetText(0x310, thirty);
    std::string text;
    ASSERT_TRUE(context.ReadStringValue(Locate("text30"), text, 25, 30));
    EXPECT_EQ(text, thirty.substr(0, 24) + "...");
    ASSERT_TRUE(context.ReadStringValue(Locate("text30"), text, 40, 30));
    EXPECT_EQ(text, thirty);
    // The element count ends a string that has no zero.
    ASSERT_TRUE(context.ReadStringValue(Locate("text30"), text, 40, 5));
    EXPECT_EQ(text, "abcde");
    // A string read from an indexed character starts at its byte.
    ASSERT_TRUE(context.ReadStringValue(Locate("text30[3]"), text, 40, 4));
    EXPECT_EQ(text, "defg");
}

TEST_F(DbgExprEval, PointerValuesNameTheTableElementTheyPointAt) {
    MapFileReader map;
    const std::string path = test::ScratchFolder() + "eval.mp";
    test::WriteFileBytes(path, MapFileText);
    ASSERT_TRUE(map.Read(path));
    context.SetMap(&map);
    SetWords(0x114, {0x0204});
    EXPECT_EQ(Value("lp"), "516 (0x0204) table[2]");
    // Between two elements there is no element to name.
    SetWords(0x114, {0x0205});
    EXPECT_EQ(Value("lp"), "517 (0x0205)");
    SetWords(0x114, {0x0206});
    EXPECT_EQ(Value("lp"), "518 (0x0206) after[0]");
    // A value with a low half of 0 is no pointer.
    EXPECT_EQ(Value("0x10000"), "65536 (0x10000)");
}

TEST_F(DbgExprEval, AFailedReadIsAnErrorNeverAValue) {
    target.FailMemoryAt(0x100);
    EXPECT_EQ(Error("counter"), "Unable to fetch Address 100 (S@data)");
    EXPECT_EQ(Error("counter+1"), "Unable to fetch Address 100 (S@data)");
    // A running core is not read.
    target.SetRunState(ITargetAccess::RunStateHalted - 1);
    EXPECT_EQ(Error("big"), "Unable to fetch Address 102 (L@data)");
}

TEST_F(DbgExprEval, NestingWithoutEndFailsWithAnErrorInsteadOfTheStack) {
    std::string sum = "1";
    for (int i = 0; i < 20000; ++i)
        sum += "+1";
    EXPECT_EQ(Error(sum), "Expression nested too deeply");
    std::string chain = "p";
    for (int i = 0; i < 5000; ++i)
        chain = "*" + chain;
    EXPECT_EQ(Error(chain), "Expression nested too deeply");
    // Within the limit a chain is fine.
    EXPECT_EQ(Value("1+1+1+1+1+1+1+1"), "8 (0x0008)");
}

TEST_F(DbgExprEval, MembersAreListedInOrderWithValuesAndNesting) {
    SetWords(0x130, {3, 4, 0x5678, 0x1234, 0x0000, 0x0010});
    std::vector<std::string> lines;
    ASSERT_TRUE(context.FormatMembers(lines, true, Locate("pt"), 0));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0000:0130  short x 3 (0x0003)",
                         "0000:0131  short y 4 (0x0004)",
                         "0000:0132  long total_LE 305419896 (0x12345678)",
                         "0000:0134  long total 16 (0x00000010)",
                     }));
    lines.clear();
    EXPECT_FALSE(context.FormatMembers(lines, false, Locate("counter"), 0));

    MemberList list;
    ASSERT_TRUE(list.Build(Locate("pt").type));
    ASSERT_EQ(list.Entries().size(), 4u);
    EXPECT_EQ(list.Entries()[2].offset, 2u);
    EXPECT_FALSE(list.Entries()[2].highWordFirst);
    EXPECT_TRUE(list.Entries()[3].highWordFirst);
    EXPECT_FALSE(list.Build(Locate("counter").type));
    EXPECT_TRUE(list.Entries().empty());
}

// Any text the user types or the mouse points at evaluates to a value or an error text: never a
// crash, a read without end or undefined behaviour, whatever the tree's types.
TEST_F(DbgExprEval, MutatedExpressionsEvaluateSafely) {
    SetWords(0x110, {0x0120, 0x0140, 0x0001, 0x0204});
    SetText(0x310, "abcdefghijklmnopqrstuvwxyz0123");
    DbgExpressionContext::WyxCorePrograms programs;
    programs[4] = "ALGO";
    context.SetWyxCorePrograms(&programs);
    test::MutationFuzzOptions options;
    options.seed = 0xE7A1;
    options.iterations = 8000;
    options.dictionary = {"counter", "pt", "p",  "fp", "lp",      "table",   "chars", "text30",    "'52:",     "gain",
                          "->",      ".",  "[",  "]",  "(WORD*)", "(long*)", "*",     "x",         "total_LE", "R5",
                          "DR4",     "/0", "%0", "<<", ">>",      "-",       "~",     "0x80000000"};
    const std::vector<std::string> seeds = {"counter",   "pt.total_LE", "*(p+1)", "fp[1]", "table[2]", "chars[3]",
                                            "(long*)lp", "'52:gain",    "-7/2",   "1<<33", "text30",   "(WORD*)R5"};
    size_t values = 0;
    test::RunMutationFuzz(seeds, options, [&](std::string_view text) {
        errors.clear();
        const DbgValueText result = EvaluateDbgValueText(text, context);
        EXPECT_FALSE(result.text.empty()) << text;
        values += result.ok ? 1 : 0;
    });
    // Enough inputs stay well-formed that values are read, not only errors reported.
    EXPECT_GT(values, 200u);
}

} // namespace
} // namespace qor

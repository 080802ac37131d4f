// TRACE statements: the value code of each value form, the mangled call-site label, the limits
// and the errors that end a statement's code.
#include "support/KyvAssembly.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/passes/KyvTrace.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// Expansion lines carry the file line of the statement they came from, so one source line can
// yield several entries, returned here in output order. The statement itself is not flagged as
// generated and is left out; an empty result therefore means it produced no code. File lines count
// from 1, while run.expanded is indexed from 0.
Lines GeneratedAt(const KyvAssembly& run, int32_t fileLine) {
    Lines lines;
    for (const AsmSourceLine& line : run.expanded)
        if (line.fileLine == fileLine && line.generated)
            lines.push_back(line.text);
    return lines;
}

// The file name chooses the context, not just the text in the label: the tests below expect BP to
// work in "t.s" and to be refused in "t.asm", and the call-site line differs between the two as
// well. Tracing has to be switched on here, because a TRACE statement yields no code under the
// default options.
KyvAssembly Traced(std::initializer_list<const char*> lines, const char* chip = "QORB620", const char* name = "t.s") {
    return AssembleKyv(std::vector<std::string>(lines.begin(), lines.end()),
                       KyvAssemblyOptions(name, chip).InFixtures("csupport").Configure([](Asm16Options& o) {
                           o.traceEnabled = true;
                       }));
}

// MangleName rewrites its argument in place, so the text is taken by value and the tests can pass
// literals.
std::string Mangled(std::string text) {
    KyvTrace::MangleName(text);
    return text;
}

// Letters and digits stay; another byte becomes '_' and two upper-case hex digits, so '*' (0x2A)
// gives _2A and a blank gives _20. The 0xA3 case guards against sign extension: a byte above 0x7F
// must still give exactly two digits.
TEST(Trace, MangledNamesAreSymbols) {
    EXPECT_EQ(Mangled("*a b$"), "_2Aa_20b_24");
    EXPECT_EQ(Mangled("Az09"), "Az09");
    EXPECT_EQ(Mangled(std::string("x\x1F\xA3")), "x_1F_A3");
}

TEST(Trace, RegisterValueNeedsNoLoad) {
    const KyvAssembly run = Traced({"\tTRACE\t'x',r5"});
    // Before mangling, the label text is '*', the file name, the source line, the value's name,
    // its kind and the trace string, separated by blanks. r5 is where the other forms load their
    // value, so tracing r5 itself needs neither a save nor a load.
    const std::string label = "_" + Mangled("*t.s 1 r5 2 x");
    EXPECT_EQ(GeneratedAt(run, 1),
              (Lines{"\tpush\tr4", "\tlil\tr4,512", label + "\tlcall\t___trace_entryA", "\tpop\tr4"}));
    EXPECT_TRUE(run.expanded[0].directive);
    EXPECT_EQ(run.Texts().back(), "\tEXTRN\t___trace_entryA");
}

TEST(Trace, ValueForms) {
    struct Case {
        const char* statement;
        Lines code; // between the push of r4 and the lil line
        // The value as the label spells it. Forms that read through a pointer gain a '*' here even
        // when the statement has none, as bp+2 becomes *bp+2.
        const char* nameValue;
        // Written in full into the label, but without bit 7 into r4.
        int kind;
    };
    // The value ends up in r5, with r6 as the second half of a 32-bit value, and registers
    // borrowed on the way are pushed first. For r3:r4 the two pushes followed by two pops move r4
    // into r5 and r3 into r6.
    const Case cases[] = {
        {"\tTRACE\t'x'", {}, "nil", 0},
        {"\tTRACE\t'x',r3", {"\tpush\tr5", "\tlw\tr5,r3"}, "r3", 2},
        {"\tTRACE\t'x',bp+2",
         {"\tpush\tr5", "\tpush\tdp0", "\tlw\tr5,bp", "\tadi\tr5,2", "\tstw\tr5,dp0l", "\tlw\tr5,xsph",
          "\tstw\tr5,dp0h", "\tlx\tr5,dp0"},
         "*bp+2",
         2},
        {"\tTRACE\t'x',sp-1", {"\tpush\tr5", "\tlw\tr5,sp", "\tsbi\tr5,1", "\tlwi\tr5,r5"}, "*sp-1", 2},
        {"\tTRACE\t'x',dp0+r2", {"\tpush\tr5", "\tlx\tr5,dp0+r2"}, "*dp0+r2", 2},
        {"\tTRACE\t'x',dp1+r6", {"\tpush\tr5", "\tpush\tr1", "\tlw\tr1,r6", "\tlx\tr5,dp1+r1"}, "*dp1+r6", 2},
        {"\tTRACE\t'x',r3:r4",
         {"\tpush\tr5", "\tpush\tr6", "\tpush\tr3", "\tpush\tr4", "\tpop\tr5", "\tpop\tr6"},
         "r3:r4",
         132},
        {"\tTRACE\t'x',bp", {"\tpush\tr5", "\tpush\tr1", "\tlw\tr1,bp", "\tlx\tr5,dp0+r1"}, "*bp", 2},
        {"\tTRACE\t'x',*bp", {"\tpush\tr5", "\tpush\tr6", "\tlw\tr5,bp", "\tlw\tr6,xsph"}, "*bp", 132},
        {"\tTRACE\t'x',dp0", {"\tpush\tr5", "\tlx\tr5,dp0"}, "*dp0", 2},
        {"\tTRACE\t'x',cnt", {"\tpush\tr5", "\tpush\tr1", "\tli\tr1,cnt", "\t__trace$patch\tr5,cnt"}, "cnt", 2},
        {"\tTRACE\t'x',X:5", {"\tpush\tr5", "\tpush\tr1", "\tli\tr1,5", "\tlx\tr5,dp0+r1"}, "X:5", 2},
        {"\tTRACE\t'x',IO:7", {"\tpush\tr5", "\tpush\tr0", "\tli\tr0,7", "\trdio\tr5"}, "IO:7", 2},
        // The class has a Wyx core: a page of 0x400 or more is read from Wyx memory.
        {"\tTRACE\t'x',#5:3",
         {"\tpush\tr5", "\tpush\tr3", "\tpush\tr6", "\tli\tr4,0805h", "\tli\tr3,3", "\trdsp", "\tlbb\tr5h,r6l",
          "\tlbb\tr6l,r6h"},
         "#5:3",
         3},
        {"\tTRACE\t'x',page:3",
         {"\tpush\tr5", "\tpush\tr3", "\tpush\tr6", "\tli\tr4,0500h", "\tli\tr3,3", "\trdsp", "\tlbb\tr5h,r6l",
          "\tlbb\tr6l,r6h"},
         "page:3",
         3},
        {"\tTRACE\t'x',cnt:3",
         {"\tpush\tr5", "\tpush\tdp0", "\tliw\tdp0h,cnt", "\tliw\tdp0l,3", "\tlx\tr5,dp0"},
         "cnt:3",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const KyvAssembly run = Traced({"page\tEQU\t500H", c.statement, "cnt\tEQU\t5"});
        const Lines lines = GeneratedAt(run, 2);
        // Three lines surround the value code at the least: the push of r4, the lil and the call.
        // The check must stop the case, since the indexing below would otherwise run past the end.
        ASSERT_GE(lines.size(), c.code.size() + 3);
        EXPECT_EQ(lines[0], "\tpush\tr4");
        EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.code.size())), c.code);
        const size_t lil = 1 + c.code.size();
        // The high byte of r4 takes the kind without bit 7 and the low byte is zero: 132 & 0x7F is
        // 4, giving 1024, and kind 3 gives 768.
        EXPECT_EQ(lines[lil], "\tlil\tr4," + std::to_string((c.kind & 0x7F) * 256));
        EXPECT_EQ(lines[lil + 1],
                  "_" + Mangled(std::string("*t.s 2 ") + c.nameValue + " " + std::to_string(c.kind) + " x") +
                      "\tlcall\t___trace_entryA");
        EXPECT_EQ(lines.back(), "\tpop\tr4");
    }
}

// The statement saves r4, r5 and r1 in that order. The stack returns the last one first, so any
// other pop order would hand the registers each other's values.
TEST(Trace, PushedRegistersArePoppedInReverse) {
    const KyvAssembly run = Traced({"\tTRACE\t'x',dp1+r6"});
    const Lines lines = GeneratedAt(run, 1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"\tpop\tr1", "\tpop\tr5", "\tpop\tr4"}));
}

TEST(Trace, ErrorsEndTheStatementsCode) {
    struct Case {
        const char* statement;
        const char* message;
    };
    const Case cases[] = {
        {"\tTRACE\t'x',dp0-r1", "TRACE: only '+' operator allowed"},
        {"\tTRACE\t'x',dp0+r12", "TRACE: r12 should be a register"},
        {"\tTRACE\t'x',q+2", "TRACE: q is not a valid register in this expression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const KyvAssembly run = Traced({c.statement});
        EXPECT_EQ(run.Count(c.message), 1) << run.AllDiagnostics();
        // r4 is pushed before the value is examined, so that one line remains when the value is
        // refused.
        EXPECT_EQ(GeneratedAt(run, 1), (Lines{"\tpush\tr4"}));
    }
    const KyvAssembly absolute = Traced({"\tTRACE\t'x',bp"}, "QORB620", "t.asm");
    EXPECT_EQ(absolute.Count("TRACE: BP used outside of C context"), 1);
    const KyvAssembly noString = Traced({"\tTRACE\tr5"});
    EXPECT_EQ(noString.Count("TRACE: 1st argument must be a string"), 1);
    // The string is checked ahead of the push, so here not even that line appears.
    EXPECT_TRUE(GeneratedAt(noString, 1).empty());
    const KyvAssembly noArgument = Traced({"\tTRACE"});
    EXPECT_EQ(noArgument.Count("TRACE: no argument"), 1);
}

TEST(Trace, WarningsOfTheStarForms) {
    const KyvAssembly assumed = Traced({"\tTRACE\t'x',bp+2"});
    EXPECT_EQ(assumed.Count("TRACE: '*' assumed"), 1);
    const KyvAssembly notAllowed = Traced({"\tTRACE\t'x',*r3"});
    EXPECT_EQ(notAllowed.Count("TRACE: '*' not allowed here"), 1);
    // The refused star is dropped and the register is loaded as if r3 had been written; index 2
    // follows the pushes of r4 and r5.
    EXPECT_EQ(GeneratedAt(notAllowed, 1)[2], "\tlw\tr5,r3");
}

// One lxs replaces the sequence through dp0 that QORB620 needs for bp+2 in ValueForms, so dp0 is
// not saved either.
TEST(Trace, CapableChipReadsTheFrameDirectly) {
    const KyvAssembly run = Traced({"\tTRACE\t'x',bp+3"}, "QORB740");
    const Lines lines = GeneratedAt(run, 1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "\tpush\tr5");
    EXPECT_EQ(lines[2], "\tlxs\tr5,bp+3");
}

TEST(Trace, LocalVariablesOfTheOpenXfunc) {
    // The TRACE lines must stand between XFUNC and ENDFUNC for a and b to be found as variables.
    // They lie at offsets 2 and 4 from the frame.
    const KyvAssembly run = Traced({"F\tXFUNC\ta:i,b:L", "\tTRACE\t'x',a", "\tTRACE\t'y',b", "\tXRET\t3", "\tENDFUNC"});
    EXPECT_EQ(GeneratedAt(run, 2)[1], "\tpush\tr1");
    EXPECT_EQ(GeneratedAt(run, 2)[4], "\tlx\tr5,dp0+r1+2");
    const Lines longValue = GeneratedAt(run, 3);
    EXPECT_NE(std::find(longValue.begin(), longValue.end(), "\tlx\tr5,dp0+r1+4"), longValue.end());
    // 1024 is kind 4 times 256, the same r4 value a register pair such as r3:r4 gets.
    EXPECT_NE(std::find(longValue.begin(), longValue.end(), "\tlil\tr4,1024"), longValue.end());
}

TEST(Trace, DollarBecomesHash) {
    const KyvAssembly run = Traced({"\tTRACE\t'x',a$b", "a$b\tEQU\t1"}, "QORB620", "t.asm");
    const Lines lines = GeneratedAt(run, 1);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "\tlw\tr5,A$B");
    // The operand keeps '$' while the label text gets '#', which then mangles to _23 instead of
    // _24. In an absolute source the label has no leading underscore and stands on a jump to the
    // next instruction instead of a call.
    EXPECT_EQ(lines[4], Mangled("*t.asm 1 A#B 2 x") + "\tljmp\t$+2");
}

TEST(Trace, DisabledTracingLeavesOnlyTheDisabledLine) {
    const KyvAssembly run = AssembleKyv({"\tTRACE\t'x',r5", "L1\tTRACE\t'x',r5"},
                                        KyvAssemblyOptions("t.s", "QORB620").InFixtures("csupport"));
    EXPECT_TRUE(GeneratedAt(run, 1).empty());
    EXPECT_TRUE(run.expanded[0].directive);
    // The label check still runs with tracing off; the message comes from the second statement.
    EXPECT_EQ(run.Count("No label allowed here, [ignored]"), 1);
    EXPECT_EQ(run.traceFifo.traceCount, 0);
}

TEST(Trace, MaximumNumberOfTraces) {
    const KyvAssembly run = AssembleKyvFile(
        KyvAssemblyOptions("trace_limit.s", "QORB620").InFixtures("csupport").Configure([](Asm16Options& o) {
            o.traceEnabled = true;
        }));
    EXPECT_EQ(run.Count("TRACE: max number of traces reached (65)"), 1);
    // The shorter text also matches the message with the number, so the two counts together show a
    // single report, made for the 65th trace.
    EXPECT_EQ(run.Count("TRACE: max number of traces reached"), 1);
    EXPECT_TRUE(GeneratedAt(run, 65).empty());
    EXPECT_FALSE(GeneratedAt(run, 64).empty());
}

TEST(Trace, TracegenWritesTheFifoLines) {
    const KyvAssembly run =
        AssembleKyv({"\tTRACEGEN\t12:34"}, KyvAssemblyOptions("t.asm", "QORB620").InFixtures("pre"));
    EXPECT_EQ(GeneratedAt(run, 1), (Lines{"__TRACE_FIFO\tequ\t(12<<16)|34", "TRACEFIFOSIZE\tequ\t260"}));
    EXPECT_EQ(run.Count("TRACEGEN: Can't get trace fifo size, assuming 260"), 1);
    EXPECT_TRUE(run.traceFifo.requested);

    // The driver size and the fifo size differ on purpose: 100 in the output proves which one was
    // used. The malformed address suppresses just the __TRACE_FIFO line.
    HeadlessBuildEnvironment env;
    env.hasTraceDriver = true;
    env.traceDriverSize = 40;
    env.traceFifoSize = 100;
    const KyvAssembly bad =
        AssembleKyv({"\tTRACEGEN\t1234"}, KyvAssemblyOptions("t.asm", "QORB620").InFixtures("pre").Using(env));
    EXPECT_EQ(bad.Count("TRACEGEN: expected xxxx:yyyy"), 1);
    EXPECT_EQ(GeneratedAt(bad, 1), (Lines{"TRACEFIFOSIZE\tequ\t100"}));

    const KyvAssembly relocatable = AssembleKyv({"\tTRACEGEN"}, KyvAssemblyOptions("t.s", "QORB620").InFixtures("pre"));
    EXPECT_EQ(relocatable.Count("No effect on relocatable assembly"), 1);
    EXPECT_TRUE(GeneratedAt(relocatable, 1).empty());
}

TEST(Trace, PurgeAndStringForms) {
    const KyvAssembly purge = Traced({"\tTRACEPURGE"});
    EXPECT_EQ(GeneratedAt(purge, 1), (Lines{"\tlcall\t___trace_baselevelA"}));
    // The argument is passed in dr2, so dr2 is saved around the copy. With no name or text to
    // show, the label has '$' in both places.
    const KyvAssembly string = Traced({"\tTRACE_STR\tDR3"}, "QORC242");
    EXPECT_EQ(GeneratedAt(string, 1),
              (Lines{"\tdpush\tdr2", "\tdlr\tdr2,\tDR3", "\tpush\tr7", "\tlil\tr7,\t-1",
                     "_" + Mangled("*t.s 1 $ $") + "\tlcall\t__trace_entryS", "\tpop\tr7", "\tdpop\tdr2"}));
    const KyvAssembly bad = Traced({"\tTRACE_STR\tR3"}, "QORC242");
    EXPECT_EQ(bad.Count("TRACE_STR: argument must be a 32 Bit register"), 1);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// Compiler output names the places where the C source called a trace macro.
KyvAssembly CompilerOutput(const std::string& cLine) {
    const std::string folder = std::string(QOR_FIXTURES_DIR) + "/csupport/";
    // The marker literal is split because a hex escape takes in all hex digits after it, and the E
    // of ERRTRACE is one. The .dbline value picks the C line whose trace call is looked up.
    return AssembleKyv({"\t.dbfile " + folder + "ctrace.c", "\t.dbline " + cLine,
                        "\xA3"
                        "ERRTRACE"
                        "\xA3:"},
                       KyvAssemblyOptions("c.s", "QORB620").In(folder).Configure([](Asm16Options& o) {
                           o.traceEnabled = true;
                           o.compilerOutput = true;
                       }));
}

TEST(Trace, CSourceTraceNamesTheMarker) {
    const KyvAssembly run = CompilerOutput("3");
    const std::string file = std::string(QOR_FIXTURES_DIR) + "/csupport/ctrace.c";
    const AsmSourceLine& marker = run.expanded[2];
    EXPECT_EQ(marker.fileLine, 3);
    ASSERT_EQ(marker.text.rfind("_20", 0), 0u) << marker.text;
    // Unmangled this reads " 3 v 'v=%d, ok'": _203 is a blank followed by the C line number 3, not
    // one escape.
    EXPECT_NE(marker.text.find("_203_20v_20_27v_3D_25d_2C_20ok_27"), std::string::npos) << marker.text;
    const AsmSourceLine& record = run.expanded[3];
    EXPECT_EQ(record.text, "\t.dbsym e " + marker.text + " " + marker.text + " kI");
    EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
}

TEST(Trace, CSourceStringTraceAndMissingValue) {
    const KyvAssembly string = CompilerOutput("4");
    // Reads " 4 $ $", the placeholder pair TRACE_STR also uses.
    EXPECT_NE(string.expanded[2].text.find("_204_20_24_20_24"), std::string::npos);
    const KyvAssembly noValue = CompilerOutput("5");
    // A trace without a value leaves the marker text as it was.
    EXPECT_EQ(noValue.expanded[2].text, "\xA3"
                                        "ERRTRACE"
                                        "\xA3:");
    const KyvAssembly missing = CompilerOutput("99");
    EXPECT_GE(missing.Count("TRACE: could not find C source trace"), 1);
}

} // namespace
} // namespace qor::test

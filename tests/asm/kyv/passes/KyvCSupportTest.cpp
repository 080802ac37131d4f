// The C-support pseudo-instructions on a chip class without the extended stack: what each
// statement expands into, with the register tracking off and on, and what the generic target
// and the chip classes that execute them do instead.
#include "support/KyvAssembly.h"

#include "asm/kyv/passes/KyvCSupport.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// The generated lines that follow the disabled line of the statement at source line n.
std::vector<std::string> ExpansionOf(const KyvAssembly& run, int32_t fileLine) {
    // Lines keep their order. The statement's own line is not marked generated and is left out, so
    // an empty result means that nothing was expanded.
    std::vector<std::string> lines;
    for (const AsmSourceLine& line : run.expanded)
        if (line.fileLine == fileLine && line.generated)
            lines.push_back(line.text);
    return lines;
}

using Lines = std::vector<std::string>;

struct CSupportCase {
    const char* statement;
    Lines expected;
};

// Assembles for a chip class that lacks the instructions, so they are expanded. The .s name gives
// the C context; a test that wants the warning for other sources passes an .asm name.
KyvAssembly Emulate(std::initializer_list<const char*> lines, bool tracking = false, const char* name = "c.s") {
    return AssembleKyv(std::vector<std::string>(lines.begin(), lines.end()),
                       KyvAssemblyOptions(name, "QORB620").InFixtures("pre").Configure([tracking](Asm16Options& o) {
                           o.registerTracking = tracking;
                       }));
}

TEST(CSupport, ExpansionsWithTrackingOff) {
    // Without tracking no register is known to be free, so a scratch register is saved and
    // restored around its use, and it must differ from the one holding the value: STXS of R3
    // borrows R2, STXS of R1 borrows R3. Small displacements go into the access itself, while 20
    // is added to the base first. For BP-3 in R2, subtracting 7 and accessing at +4 gives -3. SXSP
    // steps the pointer for 2 but goes through R0 for 3.
    const CSupportCase cases[] = {
        {"\tXPUSH\tR3", {"\tLCALL\t__XPUSHR3"}},
        {"\tXPUSH\tX", {"\tPUSH\tR7", "\tLW\tR7,X", "\tLCALL\t__XPUSHR7", "\tPOP\tR7"}},
        // A register operand is anything that evaluates to 0 to 7.
        {"\tXPUSH\t3", {"\tLCALL\t__XPUSHR3"}},
        {"\tXPUSH\tBP", {"\tLCALL\t__XPUSHBP"}},
        {"\tXPUSHI\t5", {"\tPUSH\tR7", "\tLI\tR7,5", "\tLCALL\t__XPUSHR7", "\tPOP\tR7"}},
        {"\tXPUSHI\t0", {"\tLCALL\t__XPUSHI0"}},
        {"\tXPOP\tX", {"\tPUSH\tR7", "\tLCALL\t__XPOPR7", "\tSTW\tR7,X", "\tPOP\tR7"}},
        {"\tXPOP\tBP", {"\tLCALL\t__XPOPBP"}},
        {"\tSXSP\t0", {}},
        {"\tSXSP\t2", {"\tDECW\tXSPL", "\tDECW\tXSPL"}},
        {"\tSXSP\t3", {"\tLW\tR0,XSPL", "\tSBI\tR0,3", "\tSTW\tR0,XSPL"}},
        {"\tUMUL\tR2", {"\tPUSH\tR0", "\tLW\tR0,R2", "\tLCALL\t__UMUL", "\tPOP\tR0"}},
        {"\tUMUL\tR0", {"\tLCALL\t__UMUL"}},
        {"\tXCALL\tF", {"\tLCALL\t__XCALL", " DW\tF"}},
        {"\tXRET\t2", {"\tLI\tR7,2+1", "\tLJMP\t__XRET"}},
        {"\tLXS\tR1,BP+20", {"\tLW\tR1,BP", "\tADI\tR1,20", "\tLX\tR1,DP0+R1+0"}},
        {"\tLXS\tR2,BP-3", {"\tLW\tR2,BP", "\tSBI\tR2,7", "\tLX\tR2,DP0+R2+4"}},
        {"\tLXS\tR5,BP-3", {"\tPUSH\tR3", "\tLW\tR3,BP", "\tSBI\tR3,3", "\tLX\tR5,DP0+R3+0", "\tPOP\tR3"}},
        {"\tSTXS\tR3,BP+2", {"\tPUSH\tR2", "\tLW\tR2,BP", "\tSTX\tR3,DP0+R2+2", "\tPOP\tR2"}},
        {"\tSTXS\tR1,BP+2", {"\tPUSH\tR3", "\tLW\tR3,BP", "\tSTX\tR1,DP0+R3+2", "\tPOP\tR3"}},
        {"L1:\tXPUSH\tR3", {"L1:", "\tLCALL\t__XPUSHR3"}},
    };
    for (const CSupportCase& c : cases) {
        SCOPED_TRACE(c.statement);
        const KyvAssembly run = Emulate({c.statement, "X\tEQU\t10", "F\tEQU\t11"});
        EXPECT_EQ(ExpansionOf(run, 1), c.expected);
        // The statement stays in the text ahead of its expansion but is disabled: marked as a
        // directive and led by a dollar sign.
        const AsmSourceLine& first = run.expanded[0];
        EXPECT_TRUE(first.directive);
        EXPECT_EQ(first.text[0], '$');
        EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
    }
}

TEST(CSupport, RoutinesAreDeclaredOnceAtTheEnd) {
    const KyvAssembly run = Emulate({"\tXPUSH\tX", "\tXPUSH\tY", "\tXPUSH\tR3", "X\tEQU\t1", "Y\tEQU\t2"});
    const Lines texts = run.Texts();
    ASSERT_GE(texts.size(), 2u);
    // X and Y are both pushed through R7, so three statements need two routines, declared in the
    // order of their first use.
    EXPECT_EQ(texts[texts.size() - 2], "\tEXTRN\t__XPUSHR7");
    EXPECT_EQ(texts.back(), "\tEXTRN\t__XPUSHR3");
}

TEST(CSupport, UndisplacedFrameAddressIsAnErrorButStillAccessesBp) {
    // X is not defined anywhere, so the displacement has no value; the expansion goes on with 0
    // after the error.
    const KyvAssembly run = Emulate({"\tLXS\tR1,BP+X"});
    EXPECT_EQ(run.Count("LXS: Cannot evaluate disp"), 1);
    EXPECT_EQ(ExpansionOf(run, 1), (Lines{"\tLW\tR1,BP", "\tLX\tR1,DP0+R1+0"}));
}

TEST(CSupport, FrameAccessWithoutRegisterIsReported) {
    for (const char* line : {"\tLXS\tX,BP+2", "\tSTXS\tX,BP+2"}) {
        SCOPED_TRACE(line);
        // X is 10, outside the 0 to 7 that pass for a register. The statement is disabled all the
        // same, but nothing replaces it.
        const KyvAssembly run = Emulate({line, "X\tEQU\t10"});
        EXPECT_EQ(run.Count("is not a register"), 1) << run.AllDiagnostics();
        EXPECT_TRUE(ExpansionOf(run, 1).empty());
        EXPECT_TRUE(run.expanded[0].directive);
    }
}

TEST(CSupport, SxspTakesTheSizeOfTheLocals) {
    const KyvAssembly run = Emulate({"F\tXFUNC", "\tLOCAL\ta:i,b:L", "\tSXSP\t$SZLOCAL", "\tXRET\t0", "\tENDFUNC"});
    // The two locals take three words together, so $SZLOCAL acts like a literal 3 and takes the
    // route through R0.
    EXPECT_EQ(ExpansionOf(run, 3), (Lines{"\tLW\tR0,XSPL", "\tSBI\tR0,3", "\tSTW\tR0,XSPL"}));
}

TEST(CSupport, LocalNamesBecomeFrameAddresses) {
    const KyvAssembly run = Emulate({"F\tXFUNC\ta:i,b:L", "\tLXS\tR1,b", "\tENDFUNC NORET"});
    // The parameter b lies behind a, at BP+3, and the 3 is small enough to go straight into the
    // access.
    EXPECT_EQ(ExpansionOf(run, 2), (Lines{"\tLW\tR1,BP", "\tLX\tR1,DP0+R1+3"}));
}

TEST(CSupport, ReturnLabelIsPlacedAfterTheNextRjmp) {
    // A pushed $+6 is meant as the address behind the following RJMP. The expansion changes the
    // code length, so a generated label takes its place.
    const KyvAssembly run = Emulate({"\tXPUSHI\t$+6", "\tRJMP\tR1", "\tXPUSHI\t$+6", "\tRJMP\tR2"});
    EXPECT_EQ(ExpansionOf(run, 1), (Lines{"\tPUSH\tR7", "\tLI\tR7,_asm16_0", "\tLCALL\t__XPUSHR7", "\tPOP\tR7"}));
    // The label is generated with the RJMP and not with the push, and the second pair gets the
    // next number.
    EXPECT_EQ(ExpansionOf(run, 2), (Lines{"_asm16_0"}));
    EXPECT_EQ(ExpansionOf(run, 3)[1], "\tLI\tR7,_asm16_1");
    EXPECT_EQ(ExpansionOf(run, 4), (Lines{"_asm16_1"}));
}

TEST(CSupport, AbsoluteSourcesAreWarned) {
    const KyvAssembly run = Emulate({"\tXPUSH\tR1"}, false, "c.asm");
    // The warning does not prevent the expansion, which is the same as in a .s source.
    EXPECT_EQ(run.Count("Emulating C support instructions outside of C context"), 1);
    EXPECT_EQ(ExpansionOf(run, 1), (Lines{"\tLCALL\t__XPUSHR1"}));
}

TEST(CSupport, XretInsideLfuncIsWarned) {
    const KyvAssembly run = Emulate({"L\tLFUNC\tR1", "\tXRET\t1", "\tENDFUNC"});
    EXPECT_EQ(run.Count("LFUNC: XRET found, should be RET?"), 1);
}

TEST(CSupport, GenericTargetRefusesTheInstructions) {
    const KyvAssembly run = AssembleKyv({"L2:\tXPUSH\tX", "X\tEQU\t1"}, KyvAssemblyOptions("g.s").InFixtures("pre"));
    EXPECT_EQ(run.Count("Unsupported instruction, check target configuration"), 1);
    // The label survives the refused statement, so references to L2 still resolve, and one plain
    // instruction stands in for it.
    EXPECT_EQ(ExpansionOf(run, 1), (Lines{"L2:", "\tLW\tR0,R0"}));
}

TEST(CSupport, ChipsWithTheExtendedStackKeepTheStatement) {
    const KyvAssembly run = AssembleKyv({"\tXPUSH\tR3"}, KyvAssemblyOptions("c.s", "QORB740").InFixtures("pre"));
    // The statement remains live code here: it is not disabled and generates no lines.
    EXPECT_FALSE(run.expanded[0].directive);
    EXPECT_TRUE(ExpansionOf(run, 1).empty());
}

TEST(CSupport, ReplaceIdentifierKeepsSeparators) {
    std::string text = "a+(ab-a)|a#b";
    // Whole names are replaced, so ab stays, and the result is the number of replacements. The
    // text is changed in place.
    EXPECT_EQ(KyvCSupport::ReplaceIdentifier(text, "a", "BP+2"), 3);
    EXPECT_EQ(text, "BP+2+(ab-BP+2)|BP+2#b");
    std::string commas = "a,a";
    // A comma does not set the names apart here: neither a is replaced, and the count is 0.
    EXPECT_EQ(KyvCSupport::ReplaceIdentifier(commas, "a", "x"), 0);
}

// With tracking on, right after a label every register is free and reusable.
TEST(CSupport, ExpansionsWithTrackingOn) {
    const KyvAssembly run =
        Emulate({"L0:", "\tLI\tR3,5", "\tXPUSHI\t5", "\tXPUSHI\t7", "\tXPUSHI\t7", "X\tEQU\t1"}, true);
    // R3 is known to hold 5, so it is pushed directly. For 7 a free R7 is loaded without being
    // saved, and the next push of 7 finds it still there.
    EXPECT_EQ(ExpansionOf(run, 3), (Lines{"\tLCALL\t__XPUSHR3"}));
    EXPECT_EQ(ExpansionOf(run, 4), (Lines{"\tLI\tR7,7", "\tLCALL\t__XPUSHR7"}));
    EXPECT_EQ(ExpansionOf(run, 5), (Lines{"\tLCALL\t__XPUSHR7"}));

    const KyvAssembly push = Emulate({"L0:\tXPUSH\tX", "X\tEQU\t1"}, true);
    EXPECT_EQ(ExpansionOf(push, 1), (Lines{"L0:", "\tLW\tR7,X", "\tLCALL\t__XPUSHR7"}));

    const KyvAssembly frame = Emulate(
        {"L0:", "\tLXS\tR1,BP+2", "\tLXS\tR1,BP+2", "\tLXS\tR2,BP+2", "\tLXS\tR2,BP+5", "\tSTXS\tR4,BP+2"}, true);
    // R3 takes the frame pointer and keeps it, so the later accesses at +5 and +2 need no further
    // load of BP. The repeated load into R1 vanishes, and R2 gets its copy from R1 instead of from
    // memory.
    EXPECT_EQ(ExpansionOf(frame, 2), (Lines{"\tLW\tR3,BP", "\tLX\tR1,DP0+R3+2"}));
    EXPECT_TRUE(ExpansionOf(frame, 3).empty());
    EXPECT_EQ(ExpansionOf(frame, 4), (Lines{"\tLW\tR2,R1"}));
    EXPECT_EQ(ExpansionOf(frame, 5), (Lines{"\tLX\tR2,DP0+R3+5"}));
    EXPECT_EQ(ExpansionOf(frame, 6), (Lines{"\tSTX\tR4,DP0+R3+2"}));
    // The store to BP+2 makes R1's remembered copy stale, so its content becomes unknown; R4 now
    // holds what is stored there.
    EXPECT_EQ(frame.registerContents[1], "?");
    EXPECT_EQ(frame.registerContents[4], "*BP+2");
}

TEST(CSupport, SxspForgetsWhatR0Held) {
    const KyvAssembly run = Emulate({"L0:", "\tLI\tR0,5", "\tSXSP\t4", "\tXPUSHI\t5"}, true);
    // SXSP 4 computes in R0 and destroys the 5, so the push has to load 5 anew. If R0 were still
    // believed to hold it, a wrong value would be pushed.
    EXPECT_EQ(ExpansionOf(run, 4), (Lines{"\tLI\tR7,5", "\tLCALL\t__XPUSHR7"}));
}

} // namespace
} // namespace qor::test

/*
 * Runs short sources through the assembler and judges pass 1 by what it leaves behind. A label's
 * value shows how many words the statements before it took, so a wrong size appears as a shifted
 * address. Other checks read symbol flags, the local variable table, object lines and counted
 * diagnostics. The file name matters: the .asm sources are assembled as absolute code, while the
 * .s sources allow areas and C-style functions. One test goes through KyvPartsRig instead, because
 * it changes a switch after the run.
 */
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/base/SymbolRecord.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "support/KyvAssembly.h"
#include "support/KyvPartsRig.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

TEST(Asm16Pass1, Align) {
    struct Case {
        const char* origin;
        const char* align;
        int32_t after;
        const char* message;
    } cases[] = {
        {"\tORG 5", "\tALIGN 4", 8, nullptr},
        {"\tORG 8", "\tALIGN 4", 8, nullptr},
        {"\tORG 8", "\tALIGN 4,!0", 9, nullptr},
        {"\tORG 5", "\tALIGN 16", 16, "ALIGN modulus should be 8 or lower"},
        {"\tORG 5", "\tALIGN 1", 5, "ALIGN: Modulus must be 2 or larger"},
        {"\tORG 5", "\tALIGN 4,4", 5, "ALIGN: Match must be inbetween 0 and modulus value"},
        {"\tORG 7", "\tALIGN RCALL", 7, nullptr},
    };
    for (const Case& c : cases) {
        const KyvAssembly run =
            AssembleKyv({c.origin, c.align, "AFTER\tNOP"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
        EXPECT_EQ(run.Symbol("AFTER"), c.after) << c.origin << " " << c.align;
        // A case without a message checks the address alone; it does not assert that nothing was
        // reported.
        if (c.message) {
            EXPECT_EQ(run.Count(c.message), 1) << c.align;
        }
    }
    const KyvAssembly cxxx =
        AssembleKyv({"\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tALIGN RCALL", "AFTER\tNOP"},
                    KyvAssemblyOptions("prog.s", "QORC242").InFixtures("pre").Configure([](Asm16Options& o) {
                        o.objectRecordFormat = 2;
                    }));
    EXPECT_EQ(cxxx.Symbol("AFTER"), 8);
}

// Pass 2 reads a line's fields from its words only in the case mode pass 1 found them in: in
// another one the scan would give other fields.
TEST(Asm16Pass1, OwnWordsKeepToTheirCaseMode) {
    KyvPartsRig rig("prog.s");
    rig.UseGenericTarget();
    rig.Build({"\tnop", "\tNOP", "\tEND"});
    KyvAssemblerParts& run = rig.Parts();
    // The test is meaningful only if the run kept case, so this must hold before the switch is
    // turned off below.
    ASSERT_TRUE(run.data.switches.keepCase);
    EXPECT_TRUE(run.pass1->IsOwnWords(0));
    EXPECT_TRUE(run.pass1->IsOwnWords(1));
    run.data.switches.keepCase = false;
    EXPECT_FALSE(run.pass1->IsOwnWords(0));
    EXPECT_FALSE(run.pass1->IsOwnWords(1));
}

TEST(Asm16Pass1, DataSizes) {
    const KyvAssembly run =
        AssembleKyv({"A\tDB 1", "B\tDB 2,3", "C\tNOP", "D\tDB 1,WORDALIGN,2", "E\tDB _QORLAN_APP_VERSION_", "F\tDD 1,2",
                     "G\tDW 1,2,3", "H\tDB 'abc'", "I\tDS 3", "J\tNOP"},
                    KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    // A label completes a pending half word before it is defined.
    EXPECT_EQ(run.Symbol("A"), 0);
    EXPECT_EQ(run.Symbol("B"), 1);
    EXPECT_EQ(run.Symbol("C"), 2);
    EXPECT_EQ(run.Symbol("D"), 3);
    EXPECT_EQ(run.Symbol("E"), 5);
    EXPECT_EQ(run.Symbol("F"), 7);
    EXPECT_EQ(run.Symbol("G"), 11);
    EXPECT_EQ(run.Symbol("H"), 14);
    EXPECT_EQ(run.Symbol("I"), 16);
    EXPECT_EQ(run.Symbol("J"), 19);

    // DB 1 leaves a half word; DB 2,3 completes it and leaves another; the NOP first counts it.
    const KyvAssembly packed =
        AssembleKyv({"\tDB 1", "\tDB 2,3", "\tNOP", "K\tNOP"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(packed.Symbol("K"), 3);
}

TEST(Asm16Pass1, DataPlacementErrors) {
    const KyvAssembly run =
        AssembleKyv({"\tSEGMENT XDATA", "\tDB 1", "\tDW 1", "\tNOP", "\tDS X", "\tSEGMENT CODE", "\tDS 2"},
                    KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(run.Count("DB allowed only in"), 1);
    EXPECT_EQ(run.Count("DW/DD allowed only in"), 1);
    EXPECT_EQ(run.Count("Executable statement allowed only in CODE/CODEHIGH segments or text/txth areas"), 1);
    EXPECT_EQ(run.Count("DS: argument does not resolve to value"), 1);
    EXPECT_EQ(run.Count("DS in a read only segment"), 1);
}

TEST(Asm16Pass1, ExternWithPrototype) {
    // A prototype also declares a decorated external, with the pair R2:R3 written as R2R3.
    // Repeating f without a prototype is accepted.
    const KyvAssembly run = AssembleKyv({"\tEXTRN f(R0,R2:R3),g", "\tEXTRN f,h", "\tEXTRN v(void)", "\tEXTRN w(x)"},
                                        KyvAssemblyOptions("ext.s").InFixtures("pre"));
    uint32_t flags = 0;
    // Symbol gives an empty optional for an unknown name, so comparing with 0 also proves that the
    // symbol exists.
    EXPECT_EQ(run.Symbol("f"), 0);
    flags = run.Flags("f");
    EXPECT_EQ(flags & SymbolFlag::External, SymbolFlag::External);
    EXPECT_EQ(run.Symbol("_f$R0R2R3$"), 0);
    flags = run.Flags("_f$R0R2R3$");
    EXPECT_EQ(flags & SymbolFlag::External, SymbolFlag::External);
    EXPECT_EQ(run.Symbol("g"), 0);
    // The name after one already declared is declared all the same.
    EXPECT_EQ(run.Symbol("h"), 0);
    // A prototype without registers and braces gives no decorated name.
    EXPECT_EQ(run.Symbol("v"), 0);
    EXPECT_EQ(run.Symbol("_v$$"), std::nullopt);
    EXPECT_EQ(run.Symbol("_w$$"), std::nullopt);
    EXPECT_EQ(run.Count("!E"), 0) << run.AllDiagnostics();

    const KyvAssembly mismatch =
        AssembleKyv({"\tEXTRN f(R0)", "\tEXTRN f(R1),k"}, KyvAssemblyOptions("ext.s").InFixtures("pre"));
    EXPECT_EQ(mismatch.Count(": Prototype mismatch, declared as (R0)"), 1);
    EXPECT_EQ(mismatch.Symbol("k"), 0);
}

TEST(Asm16Pass1, XfuncParametersAndLocals) {
    // A chip class that executes XRET (the generic target refuses the C-support instructions).
    const KyvAssembly run = AssembleKyv({"F\tXFUNC a:iL,b", "\tLOCAL x:L,y", "\tXRET", "\tENDFUNC"},
                                        KyvAssemblyOptions("func.s", "QORB740").InFixtures("pre"));
    EXPECT_EQ(run.Symbol("$SZPARAM"), 3);
    EXPECT_EQ(run.Symbol("$SZLOCAL"), 3);
    const LocalVariableTable& locals = run.locals;
    EXPECT_EQ(locals.names, (std::vector<std::string>{"a", "b", "x", "y"}));
    EXPECT_EQ(locals.offsets, (std::vector<int32_t>{2, 4, -2, -3}));
    EXPECT_EQ(run.Symbol("_F") >= 0, true);
    // Phase errors are tolerated here; the comparison fails if an error of another kind turns up.
    EXPECT_EQ(run.Count("!E"), run.Count("Phase error")) << run.AllDiagnostics();

    const KyvAssembly absolute =
        AssembleKyv({"F\tXFUNC", "\tLOCAL x", "\tENDFUNC"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(absolute.Count("Not a C compatible assembly"), 2);
    // The refused XFUNC opens no function, so the LOCAL after it is reported as standing outside
    // one.
    EXPECT_EQ(absolute.Count("LOCAL not allowed outside XFUNC/ENDFUNC"), 1);

    const KyvAssembly twice =
        AssembleKyv({"F\tXFUNC a,a", "\tENDFUNC NORET", "\tENDFUNC"}, KyvAssemblyOptions("func.s").InFixtures("pre"));
    EXPECT_EQ(twice.Count("local variable redefinition"), 1);
    EXPECT_EQ(twice.Count("No matching XFUNC/LFUNC"), 1);
}

TEST(Asm16Pass1, LabelsAndPublics) {
    // A label alone on a line takes no space, and the bare colon is dropped, so one and early
    // share address 0. PUBLIC may come before the definition, as early shows.
    const KyvAssembly run = AssembleKyv({"\tPUBLIC early", "one:", ":", "early\tNOP", "\tPUBLIC one,one", "S\tSET 1",
                                         "\tPUBLIC S", "lab\tPUBLIC early"},
                                        KyvAssemblyOptions("lab.s").InFixtures("pre"));
    EXPECT_EQ(run.Symbol("one"), 0);
    EXPECT_EQ(run.Symbol("early"), 0);
    EXPECT_EQ(run.Count("Illegal label, ignored"), 1);
    EXPECT_EQ(run.Count("Symbol one already public!"), 1);
    EXPECT_EQ(run.Count("S: Cannot declare PUBLIC a symbol defined by SET"), 1);
    EXPECT_EQ(run.Count("No label allowed; Ignored"), 1);
}

TEST(Asm16Pass1, ExternalDefinedHereChecksPrototype) {
    // Defining f without registers contradicts its declared (R0) and is reported. The definition
    // of g turns the external into a local symbol: its External flag is cleared and its value
    // becomes 1, after the one-word NOP.
    const KyvAssembly run = AssembleKyv({"\tEXTRN f(R0)", "f\tNOP", "\tEXTRN g(R1)", "g\tNOP R1"},
                                        KyvAssemblyOptions("lab.s").InFixtures("pre"));
    EXPECT_EQ(run.Count("Function declared as (R0)"), 1);
    uint32_t flags = 0;
    EXPECT_EQ(run.Symbol("g"), 1);
    flags = run.Flags("g");
    EXPECT_EQ(flags & SymbolFlag::External, 0u);
}

TEST(Asm16Pass1, ForwardOperandTakesTheLongForm) {
    const KyvAssembly run =
        AssembleKyv({"F\tXFUNC", "\tXRET LATER", "\tXRET 3", "\tXRET 9", "AFTER\tNOP", "LATER\tNOP", "\tENDFUNC"},
                    KyvAssemblyOptions("func.s", "QORB740").InFixtures("pre"));
    const auto& lines = run.expanded;
    // Finds an expanded line by its exact text. The cast gives both returns the same pointer type,
    // which the lambda's deduced return type requires. The pointer refers into run, so it is valid
    // only while run exists.
    const auto lineOf = [&](const char* text) {
        for (const AsmSourceLine& line : lines)
            if (line.text == text)
                return &line;
        return static_cast<const AsmSourceLine*>(nullptr);
    };
    ASSERT_NE(lineOf("\tXRET LATER"), nullptr);
    EXPECT_TRUE(lineOf("\tXRET LATER")->longForm);
    EXPECT_FALSE(lineOf("\tXRET 3")->longForm);
    EXPECT_FALSE(lineOf("\tXRET 9")->longForm);
    // XFUNC is at 0: two words, one word, two words.
    EXPECT_EQ(run.Symbol("AFTER"), 5);

    const KyvAssembly outside =
        AssembleKyv({"\tXRET 3", "\tXRET $SZPARAM"}, KyvAssemblyOptions("func.s", "QORB740").InFixtures("pre"));
    EXPECT_EQ(outside.Count("$szPARAM undefined outside of XFUNC"), 1);
}

TEST(Asm16Pass1, OrgRules) {
    // ORG 2 goes back behind the 4 already reached and is refused. LBL is defined after its use,
    // so ORG has no value to work with at that point.
    const KyvAssembly run = AssembleKyv({"\tORG 4", "\tORG 2", "\t.area\tbss(RAM,REL,CON)", "\tORG 8",
                                         "\t.area\tfixd(ROM,ABS,CON)", "\tORG 3", "\tORG LBL", "LBL\tNOP"},
                                        KyvAssemblyOptions("org.s").InFixtures("pre"));
    EXPECT_EQ(run.Count("ORG location already allocated!"), 1);
    EXPECT_EQ(run.Count("ORG only allowed in CODE segment"), 1);
    EXPECT_EQ(run.Count("Fixdat access not available on QORAxxx!"), 1);
    EXPECT_EQ(run.Count("ORG: argument does not resolve to value"), 1);

    // In absolute assembly a data segment has its own counter and accepts ORG too, so X lands at
    // 0x20 without disturbing the recorded first origin of the code segment.
    const KyvAssembly absolute = AssembleKyv({"\tORG 0x10", "HERE\tNOP", "\tSEGMENT XDATA", "\tORG 0x20", "X\tDS 1"},
                                             KyvAssemblyOptions("org.asm").InFixtures("pre"));
    EXPECT_EQ(absolute.Symbol("HERE"), 0x10);
    uint32_t flags = 0;
    EXPECT_EQ(absolute.Symbol("X"), 0x20);
    flags = absolute.Flags("X");
    EXPECT_EQ(flags & 0x8u, 0x8u);
    EXPECT_EQ(absolute.firstOrigins[SegmentCode], 0x10);
}

TEST(Asm16Pass1, AreaStatements) {
    // PUSH remembers the current area, with or without naming a new one. Two pushes face three
    // pops, so the last POP finds the stack empty and is reported once.
    const KyvAssembly run = AssembleKyv({"\t.area x(ROM)", "\t.area PUSH", "\t.area PUSH const", "C1\tDW 1",
                                         "\t.area POP", "T1\tNOP", "\t.area POP", "\t.area POP", "\t.area systab"},
                                        KyvAssemblyOptions("area.s").InFixtures("pre"));
    EXPECT_EQ(run.Count(".AREA Stack Empty"), 1);
    EXPECT_EQ(run.Count(".area: systab is not a C compatible area name"), 1);
    EXPECT_EQ(run.Count(".area: x is"), 0);
    // NOP is no Kyv mnemonic: pass 2 reports it.
    EXPECT_EQ(run.Count("!E"), 1 + run.Count("Phase error") + run.Count("NOP: Unknown statement"))
        << run.AllDiagnostics();

    const KyvAssembly absolute = AssembleKyv({"\t.area\tconst"}, KyvAssemblyOptions("area.asm").InFixtures("pre"));
    EXPECT_EQ(absolute.Count(".AREA not allowed in absolute assembly, please use SEGMENT"), 1);
}

TEST(Asm16Pass1, EndChecksRamAndRomVariables) {
    // DS 2 reserves two words and DW 1 fills just one, so the sizes differ. The source has no END
    // statement, and the comparison still takes place when the input runs out.
    const KyvAssembly run = AssembleKyv({"\tSEGMENT RAMVAR", "\tDS 2", "\tSEGMENT ROMVAR", "\tDW 1"},
                                        KyvAssemblyOptions("end.s").InFixtures("pre"));
    EXPECT_EQ(run.Count("RAMVAR and ROMVAR segments size mismatch"), 1);
    const KyvAssembly same = AssembleKyv({"\tSEGMENT RAMVAR", "\tDS 2", "\tSEGMENT ROMVAR", "\tDW 1,2"},
                                         KyvAssemblyOptions("end.s").InFixtures("pre"));
    EXPECT_EQ(same.Count("RAMVAR and ROMVAR segments size mismatch"), 0);
}

TEST(Asm16Pass1, FatalOnQorc) {
    const KyvAssembly run = AssembleKyv({"\tFATAL 'abc'", "AFTER\tNOP", "\tFATAL 1"},
                                        KyvAssemblyOptions("fatal.s", "QORC242").InFixtures("pre"));
    EXPECT_EQ(run.Symbol("AFTER"), 6);
    EXPECT_EQ(run.Count("FATAL String Argument required"), 1);
    const KyvAssembly other =
        AssembleKyv({"\tFATAL 'abc'"}, KyvAssemblyOptions("fatal.s", "QORB740").InFixtures("pre"));
    EXPECT_EQ(other.Count("FATAL only supported on QORCxxx Platform"), 1);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Pass1, EmbeddedFiles) {
    const KyvAssembly run =
        AssembleKyv({"$EMBED five.bin", "A\tNOP", "$EMBED \"four.bin\"", "B\tNOP", "$EMBED five.bin", "$EMBED none.bin",
                     "$EMBED", "\tSEGMENT XDATA", "$EMBED four.bin"},
                    KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(run.Symbol("A"), 3);
    EXPECT_EQ(run.Symbol("B"), 6);
    EXPECT_EQ(run.Count("can not be processed"), 1) << run.AllDiagnostics();
    EXPECT_EQ(run.Count("can not be opened"), 1);
    EXPECT_EQ(run.Count("$EMBED: filename required"), 1);
    EXPECT_EQ(run.Count("$EMBED only allowed in ROM segments"), 1);
}

TEST(Asm16Pass1, RcallInCompilerOutput) {
    // The policy decides how the call is treated: 0 accepts it silently, 1 warns and 2 makes it an
    // error, which is also counted in extraErrors. The position in the message comes from .dbfile
    // and .dbline, not from the assembler source.
    for (int policy : {0, 1, 2}) {
        const KyvAssembly run =
            AssembleKyv({"\t.dbfile src/main.c", "\t.dbline 12", "\tRCALL R0"},
                        KyvAssemblyOptions("c.s").InFixtures("pre").Configure([policy](Asm16Options& o) {
                            o.compilerOutput = true;
                            o.cCallPolicy = policy;
                        }));
        // The C file is named as compiler output writes it, whatever folder the assembler runs in.
        EXPECT_EQ(run.Count("!E src/main.c(12): RCALL/XRCALL not allowed in C"), policy == 2 ? 1 : 0)
            << run.AllDiagnostics();
        EXPECT_EQ(run.Count("!W src/main.c(12): RCALL/XRCALL in C"), policy == 1 ? 1 : 0);
        EXPECT_EQ(run.extraErrors, policy == 2 ? 1 : 0);
    }
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Pass1, PublicBeforeAndAfterDefinitionIsListedOnce) {
    const KyvAssembly run =
        AssembleKyv({"\tPUBLIC late", "late\tNOP", "\tPUBLIC late"}, KyvAssemblyOptions("pub.s").InFixtures("pre"));
    int definitions = 0;
    for (std::string_view line : run.objectLines)
        if (line.starts_with("S late Def"))
            ++definitions;
    EXPECT_EQ(definitions, 1) << ::testing::PrintToString(
        std::vector<std::string>(run.objectLines.begin(), run.objectLines.end()));
    EXPECT_EQ(run.Count("already public"), 0);
}

} // namespace
} // namespace qor::test

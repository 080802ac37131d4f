#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "test_preprocess_run.h"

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
        KyvRun run("prog.asm");
        run.Lines({c.origin, c.align, "AFTER\tNOP"});
        EXPECT_EQ(run.Value("AFTER"), c.after) << c.origin << " " << c.align;
        if (c.message) {
            EXPECT_EQ(run.Count(c.message), 1) << c.align;
        }
    }
    KyvRun cxxx("prog.s", "QORC242");
    cxxx.a->options.objectRecordFormat = 2;
    cxxx.Lines({"\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tNOP", "\tALIGN RCALL", "AFTER\tNOP"});
    EXPECT_EQ(cxxx.Value("AFTER"), 8);
}

// Pass 2 reads a line's fields from its words only in the case mode pass 1 found them in: in
// another one the scan would give other fields.
TEST(Asm16Pass1, OwnWordsKeepToTheirCaseMode) {
    KyvRun run("prog.s");
    run.Lines({"\tnop", "\tNOP"});
    ASSERT_TRUE(run.a->Run().keepCase);
    EXPECT_TRUE(run.a->Pass1().IsOwnWords(0));
    EXPECT_TRUE(run.a->Pass1().IsOwnWords(1));
    run.a->Run().keepCase = false;
    EXPECT_FALSE(run.a->Pass1().IsOwnWords(0));
    EXPECT_FALSE(run.a->Pass1().IsOwnWords(1));
}

TEST(Asm16Pass1, DataSizes) {
    KyvRun run("prog.asm");
    run.Lines({"A\tDB 1", "B\tDB 2,3", "C\tNOP", "D\tDB 1,WORDALIGN,2", "E\tDB _QORLAN_APP_VERSION_", "F\tDD 1,2",
               "G\tDW 1,2,3", "H\tDB 'abc'", "I\tDS 3", "J\tNOP"});
    // A label completes a pending half word before it is defined.
    EXPECT_EQ(run.Value("A"), 0);
    EXPECT_EQ(run.Value("B"), 1);
    EXPECT_EQ(run.Value("C"), 2);
    EXPECT_EQ(run.Value("D"), 3);
    EXPECT_EQ(run.Value("E"), 5);
    EXPECT_EQ(run.Value("F"), 7);
    EXPECT_EQ(run.Value("G"), 11);
    EXPECT_EQ(run.Value("H"), 14);
    EXPECT_EQ(run.Value("I"), 16);
    EXPECT_EQ(run.Value("J"), 19);

    // DB 1 leaves a half word; DB 2,3 completes it and leaves another; the NOP first counts it.
    KyvRun packed("prog.asm");
    packed.Lines({"\tDB 1", "\tDB 2,3", "\tNOP", "K\tNOP"});
    EXPECT_EQ(packed.Value("K"), 3);
}

TEST(Asm16Pass1, DataPlacementErrors) {
    KyvRun run("prog.asm");
    run.Lines({"\tSEGMENT XDATA", "\tDB 1", "\tDW 1", "\tNOP", "\tDS X", "\tSEGMENT CODE", "\tDS 2"});
    EXPECT_EQ(run.Count("DB allowed only in"), 1);
    EXPECT_EQ(run.Count("DW/DD allowed only in"), 1);
    EXPECT_EQ(run.Count("Executable statement allowed only in CODE/CODEHIGH segments or text/txth areas"), 1);
    EXPECT_EQ(run.Count("DS: argument does not resolve to value"), 1);
    EXPECT_EQ(run.Count("DS in a read only segment"), 1);
}

TEST(Asm16Pass1, ExternWithPrototype) {
    KyvRun run("ext.s");
    run.Lines({"\tEXTRN f(R0,R2:R3),g", "\tEXTRN f,h", "\tEXTRN v(void)", "\tEXTRN w(x)"});
    uint32_t flags = 0;
    EXPECT_EQ(run.Value("f", &flags), 0);
    EXPECT_EQ(flags & SymbolFlag::External, SymbolFlag::External);
    EXPECT_EQ(run.Value("_f$R0R2R3$", &flags), 0);
    EXPECT_EQ(flags & SymbolFlag::External, SymbolFlag::External);
    EXPECT_EQ(run.Value("g"), 0);
    // The name after one already declared is declared all the same.
    EXPECT_EQ(run.Value("h"), 0);
    // A prototype without registers and braces gives no decorated name.
    EXPECT_EQ(run.Value("v"), 0);
    EXPECT_EQ(run.Value("_v$$"), -999999);
    EXPECT_EQ(run.Value("_w$$"), -999999);
    EXPECT_EQ(run.Count("!E"), 0) << run.AllDiagnostics();

    KyvRun mismatch("ext.s");
    mismatch.Lines({"\tEXTRN f(R0)", "\tEXTRN f(R1),k"});
    EXPECT_EQ(mismatch.Count(": Prototype mismatch, declared as (R0)"), 1);
    EXPECT_EQ(mismatch.Value("k"), 0);
}

TEST(Asm16Pass1, XfuncParametersAndLocals) {
    // A chip class that executes XRET (the generic target refuses the C-support instructions).
    KyvRun run("func.s", "QORB740");
    run.Lines({"F\tXFUNC a:iL,b", "\tLOCAL x:L,y", "\tXRET", "\tENDFUNC"});
    EXPECT_EQ(run.Value("$SZPARAM"), 3);
    EXPECT_EQ(run.Value("$SZLOCAL"), 3);
    const LocalVariableTable& locals = run.a->Pass1().Locals();
    EXPECT_EQ(locals.names, (std::vector<std::string>{"a", "b", "x", "y"}));
    EXPECT_EQ(locals.offsets, (std::vector<int32_t>{2, 4, -2, -3}));
    EXPECT_EQ(run.Value("_F") >= 0, true);
    EXPECT_EQ(run.Count("!E"), run.Count("Phase error")) << run.AllDiagnostics();

    KyvRun absolute("prog.asm");
    absolute.Lines({"F\tXFUNC", "\tLOCAL x", "\tENDFUNC"});
    EXPECT_EQ(absolute.Count("Not a C compatible assembly"), 2);
    EXPECT_EQ(absolute.Count("LOCAL not allowed outside XFUNC/ENDFUNC"), 1);

    KyvRun twice("func.s");
    twice.Lines({"F\tXFUNC a,a", "\tENDFUNC NORET", "\tENDFUNC"});
    EXPECT_EQ(twice.Count("local variable redefinition"), 1);
    EXPECT_EQ(twice.Count("No matching XFUNC/LFUNC"), 1);
}

TEST(Asm16Pass1, LabelsAndPublics) {
    KyvRun run("lab.s");
    run.Lines({"\tPUBLIC early", "one:", ":", "early\tNOP", "\tPUBLIC one,one", "S\tSET 1", "\tPUBLIC S",
               "lab\tPUBLIC early"});
    EXPECT_EQ(run.Value("one"), 0);
    EXPECT_EQ(run.Value("early"), 0);
    EXPECT_EQ(run.Count("Illegal label, ignored"), 1);
    EXPECT_EQ(run.Count("Symbol one already public!"), 1);
    EXPECT_EQ(run.Count("S: Cannot declare PUBLIC a symbol defined by SET"), 1);
    EXPECT_EQ(run.Count("No label allowed; Ignored"), 1);
}

TEST(Asm16Pass1, ExternalDefinedHereChecksPrototype) {
    KyvRun run("lab.s");
    run.Lines({"\tEXTRN f(R0)", "f\tNOP", "\tEXTRN g(R1)", "g\tNOP R1"});
    EXPECT_EQ(run.Count("Function declared as (R0)"), 1);
    uint32_t flags = 0;
    EXPECT_EQ(run.Value("g", &flags), 1);
    EXPECT_EQ(flags & SymbolFlag::External, 0u);
}

TEST(Asm16Pass1, ForwardOperandTakesTheLongForm) {
    KyvRun run("func.s", "QORB740");
    run.Lines({"F\tXFUNC", "\tXRET LATER", "\tXRET 3", "\tXRET 9", "AFTER\tNOP", "LATER\tNOP", "\tENDFUNC"});
    const auto& lines = run.a->ExpandedLines().Lines();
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
    EXPECT_EQ(run.Value("AFTER"), 5);

    KyvRun outside("func.s", "QORB740");
    outside.Lines({"\tXRET 3", "\tXRET $SZPARAM"});
    EXPECT_EQ(outside.Count("$szPARAM undefined outside of XFUNC"), 1);
}

TEST(Asm16Pass1, OrgRules) {
    KyvRun run("org.s");
    run.Lines({"\tORG 4", "\tORG 2", "\t.area\tbss(RAM,REL,CON)", "\tORG 8", "\t.area\tfixd(ROM,ABS,CON)", "\tORG 3",
               "\tORG LBL", "LBL\tNOP"});
    EXPECT_EQ(run.Count("ORG location already allocated!"), 1);
    EXPECT_EQ(run.Count("ORG only allowed in CODE segment"), 1);
    EXPECT_EQ(run.Count("Fixdat access not available on QORAxxx!"), 1);
    EXPECT_EQ(run.Count("ORG: argument does not resolve to value"), 1);

    KyvRun absolute("org.asm");
    absolute.Lines({"\tORG 0x10", "HERE\tNOP", "\tSEGMENT XDATA", "\tORG 0x20", "X\tDS 1"});
    EXPECT_EQ(absolute.Value("HERE"), 0x10);
    uint32_t flags = 0;
    EXPECT_EQ(absolute.Value("X", &flags), 0x20);
    EXPECT_EQ(flags & 0x8u, 0x8u);
    EXPECT_EQ(absolute.a->Segments().FirstOrigins()[SegmentCode], 0x10);
}

TEST(Asm16Pass1, AreaStatements) {
    KyvRun run("area.s");
    run.Lines({"\t.area x(ROM)", "\t.area PUSH", "\t.area PUSH const", "C1\tDW 1", "\t.area POP", "T1\tNOP",
               "\t.area POP", "\t.area POP", "\t.area systab"});
    EXPECT_EQ(run.Count(".AREA Stack Empty"), 1);
    EXPECT_EQ(run.Count(".area: systab is not a C compatible area name"), 1);
    EXPECT_EQ(run.Count(".area: x is"), 0);
    // NOP is no Kyv mnemonic: pass 2 reports it.
    EXPECT_EQ(run.Count("!E"), 1 + run.Count("Phase error") + run.Count("NOP: Unknown statement"))
        << run.AllDiagnostics();

    KyvRun absolute("area.asm");
    absolute.Lines({"\t.area\tconst"});
    EXPECT_EQ(absolute.Count(".AREA not allowed in absolute assembly, please use SEGMENT"), 1);
}

TEST(Asm16Pass1, EndChecksRamAndRomVariables) {
    KyvRun run("end.s");
    run.Lines({"\tSEGMENT RAMVAR", "\tDS 2", "\tSEGMENT ROMVAR", "\tDW 1"});
    EXPECT_EQ(run.Count("RAMVAR and ROMVAR segments size mismatch"), 1);
    KyvRun same("end.s");
    same.Lines({"\tSEGMENT RAMVAR", "\tDS 2", "\tSEGMENT ROMVAR", "\tDW 1,2"});
    EXPECT_EQ(same.Count("RAMVAR and ROMVAR segments size mismatch"), 0);
}

TEST(Asm16Pass1, FatalOnQorc) {
    KyvRun run("fatal.s", "QORC242");
    run.Lines({"\tFATAL 'abc'", "AFTER\tNOP", "\tFATAL 1"});
    EXPECT_EQ(run.Value("AFTER"), 6);
    EXPECT_EQ(run.Count("FATAL String Argument required"), 1);
    KyvRun other("fatal.s", "QORB740");
    other.Lines({"\tFATAL 'abc'"});
    EXPECT_EQ(other.Count("FATAL only supported on QORCxxx Platform"), 1);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Pass1, EmbeddedFiles) {
    KyvRun run("prog.asm");
    run.Lines({"$EMBED five.bin", "A\tNOP", "$EMBED \"four.bin\"", "B\tNOP", "$EMBED five.bin", "$EMBED none.bin",
               "$EMBED", "\tSEGMENT XDATA", "$EMBED four.bin"});
    EXPECT_EQ(run.Value("A"), 3);
    EXPECT_EQ(run.Value("B"), 6);
    EXPECT_EQ(run.Count("can not be processed"), 1) << run.AllDiagnostics();
    EXPECT_EQ(run.Count("can not be opened"), 1);
    EXPECT_EQ(run.Count("$EMBED: filename required"), 1);
    EXPECT_EQ(run.Count("$EMBED only allowed in ROM segments"), 1);
}

TEST(Asm16Pass1, RcallInCompilerOutput) {
    for (int policy : {0, 1, 2}) {
        KyvRun run("c.s");
        run.a->options.compilerOutput = true;
        run.a->options.cCallPolicy = policy;
        run.Lines({"\t.dbfile src/main.c", "\t.dbline 12", "\tRCALL R0"});
        // The C file is named as compiler output writes it, whatever folder the assembler runs in.
        EXPECT_EQ(run.Count("!E src/main.c(12): RCALL/XRCALL not allowed in C"), policy == 2 ? 1 : 0)
            << run.AllDiagnostics();
        EXPECT_EQ(run.Count("!W src/main.c(12): RCALL/XRCALL in C"), policy == 1 ? 1 : 0);
        EXPECT_EQ(run.a->Reporter().ExtraErrorCount(), policy == 2 ? 1 : 0);
    }
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Pass1, PublicBeforeAndAfterDefinitionIsListedOnce) {
    KyvRun run("pub.s");
    run.Lines({"\tPUBLIC late", "late\tNOP", "\tPUBLIC late"});
    int definitions = 0;
    for (std::string_view line : run.a->ObjectWriter().Text())
        if (line.starts_with("S late Def"))
            ++definitions;
    EXPECT_EQ(definitions, 1) << ::testing::PrintToString(
        std::vector<std::string>(run.a->ObjectWriter().Text().begin(), run.a->ObjectWriter().Text().end()));
    EXPECT_EQ(run.Count("already public"), 0);
}

} // namespace
} // namespace qor::test

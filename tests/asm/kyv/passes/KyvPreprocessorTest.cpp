/*
 * Assembles short sources and checks what preprocessing leaves behind: the expanded lines, the
 * diagnostics, the symbol values, and what was stored in the options or the build environment. A
 * test passes its lines to AssembleKyv, or a fixture's name to AssembleKyvFile, and reads the
 * returned run. The options name the source and the chip, and both change the result: a ".s" name
 * makes the source relocatable, and some segment names depend on the chip. A statement that is
 * replaced stays in the expanded source with a $ in front, and the generated line follows it.
 * Later passes run as well, so their diagnostics land in the same counts.
 */
#include "asm/HeadlessBuildEnvironment.h"
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Most lines go to the expanded source as they are; a line the dispatcher or the substitution
// acts on must not be taken for one of them, whether the word it acts on is the label, the
// operation or an operand.
TEST(Asm16Preprocess, LinesCopiedAndLinesActedOn) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<std::string> expanded; // without the closing END
    };
    // The body line has two $ here because the definition's copy of "$RETURN 5" is itself
    // disabled. A call writes the body again with its single $, so both forms appear in the
    // expected lines of one case.
    const std::vector<std::string> fiveMacro = {"$MACRO FIVE", "$$RETURN 5", "$ENDMACRO"};
    // The parameter is taken by value so that the definition can be put in front of the call's
    // lines without touching the caller's vector. The TWICE case spells out its own definition and
    // does not use this.
    const auto withMacro = [&](std::vector<std::string> rest) {
        rest.insert(rest.begin(), fiveMacro.begin(), fiveMacro.end());
        return rest;
    };
    // In the TWICE case the argument replaces %1 first, giving "$RETURN 3*2", and the result
    // reaches the operand evaluated, as 6. In the EQU case X is 5 when $IF is read, so the first
    // branch is kept as it is, while $ELSE, its line and $ENDIF get a ';' in front.
    const Case cases[] = {
        {"plain lines",
         {"\tNOP", "L1:\tNOP", "\tLI\tR1,5 ; five", "; note", ""},
         {"\tNOP", "L1:\tNOP", "\tLI\tR1,5 ; five", "; note", ""}},
        {"macro word among the operands",
         {"$MACRO FIVE", "$RETURN 5", "$ENDMACRO", "\tLI\tR1,FIVE"},
         withMacro({"$\tLI\tR1,FIVE", "$RETURN 5", "\tLI\tR1,5"})},
        {"macro as the operation",
         {"$MACRO FIVE", "$RETURN 5", "$ENDMACRO", "\tFIVE"},
         withMacro({"$\tFIVE", "$RETURN 5"})},
        {"macro called as a function",
         {"$MACRO TWICE", "$RETURN %1*2", "$ENDMACRO", "\tLI\tR1,TWICE(3)"},
         {"$MACRO TWICE", "$$RETURN %1*2", "$ENDMACRO", "$\tLI\tR1,TWICE(3)", "$RETURN 3*2", "\tLI\tR1,6"}},
        {"variable set and read", {"%V\tIS\t7", "\tLI\tR1,%V"}, {"%V\tIS\t7", "$\tLI\tR1,%V", "\tLI\tR1,7"}},
        {"segment followed",
         {"\tSEGMENT\tXDATA", "%S\tIS\t%__segment", "\tDW\t%S"},
         {"\tSEGMENT\tXDATA", "$%S\tIS\t%__segment", "%S\tIS\tXDATA", "$\tDW\t%S", "\tDW\tXDATA"}},
        {"EQU defined before the condition",
         {"X\tEQU\t5", "$IF X==5", "\tLI\tR2,1", "$ELSE", "\tLI\tR2,2", "$ENDIF"},
         {"X\tEQU\t5", "$IF X==5", "\tLI\tR2,1", ";$ELSE", ";\tLI\tR2,2", ";$ENDIF"}},
    };
    for (const Case& c : cases) {
        // A chip with the C-support instructions: no emulation reads every statement.
        const KyvAssembly run = AssembleKyv(std::vector<std::string>(c.lines.begin(), c.lines.end()),
                                            KyvAssemblyOptions("copied.asm", "QORC210").InFixtures("pre"));
        std::vector<std::string> expected = c.expanded;
        expected.push_back("\tEND");
        EXPECT_EQ(run.Texts(), expected) << c.name;
        // The first line names the file; the lines read from it keep their own numbers.
        const std::vector<AsmSourceLine>& lines = run.expanded;
        // Has to be an ASSERT: a mere EXPECT would go on to read lines[0] of an empty vector.
        ASSERT_GT(lines.size(), 0u);
        EXPECT_TRUE(lines[0].FileName().ends_with("copied.asm")) << c.name;
        int32_t previous = 0;
        for (const AsmSourceLine& line : lines) {
            // A generated line carries the number of the statement it came from, so it would break
            // the strict increase checked below. Disabled statements are left out as well.
            if (line.generated || line.directive)
                continue;
            EXPECT_GT(line.fileLine, previous) << c.name << ": " << line.text;
            previous = line.fileLine;
        }
    }
}

TEST(Asm16Preprocess, SegmentBecomesAreaInRelocatableSource) {
    // The current segment goes XDATA, XDATA again after the plain PUSH, CONST after the second
    // PUSH, then XDATA for the first two POPs. That makes three bss lines, one from the first
    // statement and two from the POPs, and one const line.
    const KyvAssembly run = AssembleKyv({"\tSEGMENT XDATA", "\tSEGMENT PUSH", "\tSEGMENT PUSH,CONST", "\tSEGMENT POP",
                                         "\tSEGMENT POP", "\tSEGMENT POP"},
                                        KyvAssemblyOptions("seg.s").InFixtures("pre"));
    const AsmSourceLine* disabled = run.LineWithText("$\tSEGMENT XDATA");
    ASSERT_NE(disabled, nullptr);
    EXPECT_TRUE(disabled->directive);
    // The disabled statement still counts as a line of the source; the replacement after it is the
    // generated one.
    EXPECT_FALSE(disabled->generated);
    const std::vector<AsmSourceLine>& lines = run.expanded;
    size_t at = 0;
    // Compares addresses and not texts, so it relies on LineWithText pointing into run.expanded.
    // If the line is not found, at ends up equal to the size and the ASSERT_LT below stops the
    // test before lines[at + 1] is read.
    while (at < lines.size() && &lines[at] != disabled)
        ++at;
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at + 1].text, "\t.area\tbss(RAM,REL,CON)");
    EXPECT_TRUE(lines[at + 1].generated);
    // The replacement keeps line number 1, the number of the SEGMENT statement, so a report about
    // it leads back to the source.
    EXPECT_EQ(lines[at + 1].fileLine, 1);
    // PUSH without a name only pushes and stays for pass 1 (which rejects SEGMENT there).
    ASSERT_NE(run.LineWithText("\tSEGMENT PUSH"), nullptr);
    // Two pushes (XDATA, XDATA) come back in reverse order; the third POP finds nothing.
    EXPECT_EQ(run.Count("POP: Segment Stack empty"), 1);
    const std::vector<std::string> texts = run.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\t.area\tbss(RAM,REL,CON)"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "\t.area\tconst(ROM,REL,CON)"), 1);
}

TEST(Asm16Preprocess, SegmentNamesOfQorcOnly) {
    // No chip is named here, and both names are refused. The same IDATAHIGH statement is accepted
    // below once the chip is QORC242, so the chip decides and not the spelling.
    const KyvAssembly generic =
        AssembleKyv({"\tSEGMENT IDATAHIGH", "\tSEGMENT FASTDATA"}, KyvAssemblyOptions("seg.s").InFixtures("pre"));
    EXPECT_EQ(generic.Count("IDATAHIGH: Invalid segment"), 1);
    EXPECT_EQ(generic.Count("FASTDATA: Invalid segment"), 1);
    const KyvAssembly cxxx =
        AssembleKyv({"\tSEGMENT IDATAHIGH"}, KyvAssemblyOptions("seg.s", "QORC242").InFixtures("pre"));
    EXPECT_NE(cxxx.LineWithText("\t.area\tiramh(RAM,REL,CON)"), nullptr);
}

TEST(Asm16Preprocess, AreaInAbsoluteSourceBecomesSegment) {
    const KyvAssembly run =
        AssembleKyv({"\t.area\tbss(RAM,REL,CON)", "\t.area\tother"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    // The message comes once for each of the two statements. For the bss area the report does not
    // prevent the translation: the statement is disabled and a SEGMENT line is written, the
    // reverse of what a relocatable source gets.
    EXPECT_EQ(run.Count(".area not supported by absolute assemblies, use SEGMENT"), 2);
    EXPECT_NE(run.LineWithText("$\t.area\tbss(RAM,REL,CON)"), nullptr);
    EXPECT_NE(run.LineWithText("\tSEGMENT\tXDATA"), nullptr);
}

TEST(Asm16Preprocess, IncludeFindsFileWrittenInOtherCase) {
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("include_case.asm").InFixtures("pre"));
    const AsmSourceLine* line = run.LineWithText("SUBVAL\tEQU 5");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->FileName().ends_with("/Sub.INC")) << line->FileName();
    // Numbering starts again at 1 inside the included file instead of running on from the
    // includer.
    EXPECT_EQ(line->fileLine, 1);
    EXPECT_EQ(run.Symbol("SUBVAL"), 5);
    // The line after the include names the includer again.
    const AsmSourceLine* after = run.LineWithText("\tNOP");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->FileName().ends_with("/include_case.asm"));
    EXPECT_EQ(after->fileLine, 3);
    // This is a part of "Cannot find include file", so a count of zero shows that the lookup did
    // not fail on the differing case.
    EXPECT_EQ(run.Count("include file"), 0);
}

TEST(Asm16Preprocess, MissingIncludeStopsTheAssembly) {
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("include_missing.asm").InFixtures("pre"));
    EXPECT_EQ(run.Count("MISSING.INC: Cannot find include file, Kyv assembly stopped"), 1);
    // Comparing the whole list, and not just looking for the statement, shows that nothing was
    // written after the failed include.
    EXPECT_EQ(run.Texts(), (std::vector<std::string>{"$INCLUDE missing.inc"}));
}

TEST(Asm16Preprocess, SelfIncludeOverflowsOnce) {
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("include_self.asm").InFixtures("pre"));
    // The report must come once, at the depth where the limit is hit, and not again from the
    // enclosing calls as they return.
    EXPECT_EQ(run.Count("Preprocessor stack overflow"), 1) << run.AllDiagnostics();
    // The enclosing calls go on with their lines.
    EXPECT_NE(run.LineWithText("\tNOP"), nullptr);
}

TEST(Asm16Preprocess, EquSetAndMacroVariableRules) {
    // A is 2+3 = 5, B is first 5*2 = 10 and then 10+1 = 11, so SET may change its own symbol and
    // read its old value. The last line tries to SET A, which EQU defined; it is refused, and A
    // must still be 5 afterwards.
    const KyvAssembly run =
        AssembleKyv({"A\tEQU 2+3", "B\tSET A*2", "B\tSET B+1", "\tEQU 1", "\tSET 1", "\tIS 1", "V\tIS 1", "A\tSET 1"},
                    KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(run.Symbol("A"), 5);
    EXPECT_EQ(run.Symbol("B"), 11);
    EXPECT_EQ(run.Count("No label for EQU"), 1);
    EXPECT_EQ(run.Count("No label for SET"), 1);
    EXPECT_EQ(run.Count("IS: missing macro variable name"), 1);
    EXPECT_EQ(run.Count("V: Macro variable names should start with %"), 1);
    EXPECT_EQ(run.Count("A: Cannot modify symbol"), 1);
}

TEST(Asm16Preprocess, StrayDirectivesAreReported) {
    const KyvAssembly run =
        AssembleKyv({"$ENDIF", "%END", "$BOGUS 1"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    // The directive is reported in lower case here although the source has $ENDIF, while the
    // unknown names below are reported as written.
    EXPECT_EQ(run.Count("$endif : Missing $if/$ifdef/$ifndef"), 1);
    EXPECT_EQ(run.Count("%END: Invalid preprocessor directive"), 1);
    EXPECT_EQ(run.Count("$BOGUS: Invalid preprocessor directive"), 1);
}

TEST(Asm16Preprocess, WarningDebugAndTargetDirectives) {
    const KyvAssembly run = AssembleKyv(
        {"$WARNING 7", "$DEBUG 5", "$TARGET QORC242", "$TARGET QORB740", "$JUMPFIX 2", "$NAME m", "$NAME n"},
        KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(run.Count("$WARNING: allowed levels are 0 to 3, assuming 3 (all warnings)"), 1);
    // Level 7 is outside 0 to 3, so the level is set to 3 and the statement is not simply ignored.
    EXPECT_EQ(run.options.warningLevel, 3);
    EXPECT_EQ(run.Count("$target already defined"), 1);
    // The first $TARGET wins: the value belongs to QORC242, and the later QORB740 is reported and
    // changes nothing.
    EXPECT_EQ(run.Symbol("$CPU_TYPE"), 0xC242);
    EXPECT_EQ(run.Symbol("$CPU_CLASS"), 0xCFFF);
    EXPECT_EQ(run.Count("$JUMPFIX: accepted values are 0 or 1"), 1);
    EXPECT_EQ(run.Count("$name already defined"), 1);
    const KyvAssembly unknown = AssembleKyv({"$TARGET QORZ999"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    EXPECT_EQ(unknown.Count("Unknown target 'QORZ999'"), 1);
    const KyvAssembly relocatable = AssembleKyv({"$TARGET QORC242"}, KyvAssemblyOptions("prog.s").InFixtures("pre"));
    EXPECT_EQ(relocatable.Count("No effect inside C environment"), 1);
    // In a relocatable source the directive has no effect, so the symbol is not defined at all,
    // which differs from having the value 0.
    EXPECT_EQ(relocatable.Symbol("$CPU_TYPE"), std::nullopt);
}

TEST(Asm16Preprocess, AesKeyNeverReachesTheExpandedSource) {
    const char* key = "0x0123_4567_89AB_CDEF_0123_4567_89AB_CDEF";
    // The key is stored in the build environment and not in the run, so the test owns the
    // environment and reads the key back from it.
    HeadlessBuildEnvironment env;
    const KyvAssembly run =
        AssembleKyv({std::string("$AESKEY ") + key}, KyvAssemblyOptions("prog.asm").InFixtures("pre").Using(env));
    EXPECT_EQ(run.Count("AES"), 0) << run.AllDiagnostics();
    EXPECT_EQ(env.aesKey.Format('_', true), key);
    // Both groups occur in each half of the key, so a line that still held either half would be
    // caught.
    for (const std::string& text : run.Texts()) {
        EXPECT_EQ(text.find("0123"), std::string::npos) << text;
        EXPECT_EQ(text.find("CDEF"), std::string::npos) << text;
    }
    // The statement itself stays in the expanded source, with its operand cut off.
    EXPECT_NE(run.LineWithText("$AESKEY"), nullptr);

    // A key with more behind it, or a short one, fails the build and leaves no key.
    for (const char* bad : {"$AESKEY 0x0123_4567_89AB_CDEF_0123_4567_89AB_CDEF_1", "$AESKEY 0x0123_4567", "$AESKEY"}) {
        // Each bad statement gets an environment of its own, so a key stored by one of them could
        // not be mistaken for the result of another.
        HeadlessBuildEnvironment wrongEnv;
        const KyvAssembly wrong = AssembleKyv({bad}, KyvAssemblyOptions("prog.asm").InFixtures("pre").Using(wrongEnv));
        // Counts errors of any kind, so together with the next check it shows that the parse
        // failure is the only one.
        EXPECT_EQ(wrong.Count("!E"), 1) << bad;
        EXPECT_EQ(wrong.Count("Unable to properly parse AES String"), 1) << bad;
        EXPECT_TRUE(wrongEnv.aesKey.IsHidden()) << bad;
    }
}

TEST(Asm16Preprocess, AesRegions) {
    HeadlessBuildEnvironment env;
    const KyvAssembly run = AssembleKyv({"$AESREGION 0x100-0x200", "$AESREGION 0x300-0x400,0x10,0x20,byte",
                                         "$AESREGION 0x200-0x100", "$AESREGION 1-2-3-4-5-6", "$AESREGION 1-2,3,4,word"},
                                        KyvAssemblyOptions("prog.asm").InFixtures("pre").Using(env));
    // The first two statements are stored. The other three, a reversed range, one with too many
    // parts and one ending in "word", each give an error and add no region.
    ASSERT_EQ(env.aesRegions.Count(), 2);
    // With just a range given, the remaining fields are filled in: third comes out as 0x100, equal
    // to the start of the range, and fourth as 0x7FFFF.
    EXPECT_EQ(env.aesRegions[0].third, 0x100u);
    EXPECT_EQ(env.aesRegions[0].fourth, 0x7FFFFu);
    EXPECT_EQ(env.aesRegions[1].flag, 1);
    // The stored range is also written to the expanded source as a comment, its addresses padded
    // to four digits.
    EXPECT_NE(run.LineWithText("\t;\t0x0100-0x0200"), nullptr);
    EXPECT_EQ(run.Count("!E"), 3);
    EXPECT_EQ(run.Count("Missing Delimiter or Range in 0x200-0x100"), 1);

    // The seventeenth region is refused with an error, never dropped in silence.
    std::vector<std::string> texts;
    // The ranges are 0-8, 16-24 and so on up to 256-264. They do not overlap, so the last one can
    // be refused for the count alone.
    for (int i = 0; i < 17; ++i)
        texts.push_back("$AESREGION " + std::to_string(i * 16) + "-" + std::to_string(i * 16 + 8));
    HeadlessBuildEnvironment fullEnv;
    const KyvAssembly full =
        AssembleKyv(texts, KyvAssemblyOptions("prog.asm").InFixtures("pre").WithoutEnd().Using(fullEnv));
    EXPECT_EQ(fullEnv.aesRegions.Count(), 16);
    EXPECT_EQ(full.Count("$AESREGION: no more than 16 regions"), 1);
}

TEST(Asm16Preprocess, BuildDefines) {
    const KyvAssembly run = AssembleKyv({"$IF ONE+TWO==3", "OK\tEQU 1", "$ENDIF"},
                                        KyvAssemblyOptions("prog.asm").InFixtures("pre").Configure([](Asm16Options& o) {
                                            // A define without a value becomes 1, so ONE+TWO is
                                            // 1+2 = 3 and the block that defines OK is taken. The
                                            // name starting with % must not turn up among the
                                            // symbols.
                                            o.buildDefines = {"ONE", "TWO=2", "%VAR=x"};
                                            o.autoDebugRecords = true;
                                        }));
    EXPECT_EQ(run.Symbol("ONE"), 1);
    EXPECT_EQ(run.Symbol("OK"), 1);
    EXPECT_EQ(run.Symbol("%VAR"), std::nullopt);
    EXPECT_NE(run.LineWithText(" .dbsym e TWO TWO ks"), nullptr);
    // An empty line numbered 1 stands first in the expanded source, so the debug records of the
    // defines come after it.
    EXPECT_EQ(run.expanded[0].text, "");
    EXPECT_EQ(run.expanded[0].fileLine, 1);
}

TEST(Asm16Preprocess, FunctionBookkeeping) {
    // A chip class that executes XRET (the generic target refuses the C-support instructions).
    const KyvAssembly run = AssembleKyv({"f\tXFUNC a:L,b", "\tLOCAL x:L,y,z", "$IF $SZPARAM==3", "P3\tEQU 1", "$ENDIF",
                                         "\tRET", "\tENDFUNC", "g\tXFUNC", "\tXRET", "\tENDFUNC"},
                                        KyvAssemblyOptions("func.s", "QORB740").InFixtures("pre"));
    EXPECT_NE(run.LineWithText("\tPUBLIC\t_f"), nullptr);
    // P3 exists only if $SZPARAM was 3: a:L counts as two and b as one. The names in LOCAL must
    // not be added to that sum.
    EXPECT_EQ(run.Symbol("P3"), 1);
    // The single report is for f, which ends with RET; g has its XRET and gives none.
    EXPECT_EQ(run.Count("XFUNC: no XRET found"), 1);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Preprocess, DcmtReturnAndErrorLines) {
    const KyvAssembly run = AssembleKyv({"\tDCMT (\"a b\", c d)", "$RETURN 'xy' 5", "AFTER\tEQU 1", "\tERROR 1"},
                                        KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    // The quoted part keeps its case and its blank, while the unquoted "c d" loses the blank and
    // becomes upper case, giving "a b" followed by "CD".
    EXPECT_NE(run.LineWithText(";!a bCD"), nullptr) << ::testing::PrintToString(run.Texts());
    // $RETURN in the main source does not stop it; ERROR outside a macro stays for pass 1.
    EXPECT_EQ(run.Symbol("AFTER"), 1);
    EXPECT_NE(run.LineWithText("\tERROR 1"), nullptr);
}

TEST(Asm16Preprocess, ReturnBookkeepingOfFunctions) {
    const KyvAssembly run = AssembleKyv({"f\tLFUNC R0=a", "\tXRET", "\tENDFUNC", "g\tLFUNC R0=a", "\tRET", "\tENDFUNC",
                                         "h\tXFUNC", "\tRET", "\tENDFUNC NORET"},
                                        KyvAssemblyOptions("func.s", "QORB740").InFixtures("pre"));
    EXPECT_EQ(run.Count("LFUNC: XRET found, should be RET?"), 1);
    // This one is about f as well, since g has a RET: a wrong return in an LFUNC is reported both
    // as the wrong kind and as a missing RET.
    EXPECT_EQ(run.Count("LFUNC: no RET found"), 1);
    // Function h returns with RET and has no XRET, which would normally be reported; NORET on its
    // ENDFUNC suppresses that.
    EXPECT_EQ(run.Count("XFUNC: no XRET found"), 0);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST(Asm16Preprocess, LexerProblemsAreReportedOnce) {
    // One line lacks its closing quote and the other its closing parenthesis. Each should give one
    // level-3 warning, even though the lines are read again after preprocessing.
    const KyvAssembly run = AssembleKyv({"\tDB 'abc", "\tDW F(1"}, KyvAssemblyOptions("prog.asm").InFixtures("pre"));
    // Pass 2 adds its own level-3 warning: the odd DB byte completed by the DW.
    EXPECT_EQ(run.Count("!W3 ") - run.Count("DB filled with zero byte"), 2) << run.AllDiagnostics();
    // The messages are also counted one by one, because a total of two could come from one of them
    // appearing twice.
    EXPECT_EQ(run.Count("Missing closing quote in string"), 1);
    EXPECT_EQ(run.Count("parenthesis mismatch"), 1);
}

} // namespace
} // namespace qor::test

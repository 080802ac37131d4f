// Variant blocks in a program build: each "$VARIANT" line becomes the assembler's conditional
// directive with the value the build's symbols give, the first true variant chooses the chip, and
// every fault of the block is reported on its line.
#include "buildsys/CVariant.h"
#include "common/ChipClasses.h"
#include "tests/buildsys/support/VariantBuildRig.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::VariantBuildRig;

// The tests feed source lines to CVariant::FixSrc through the helper Fix and compare everything it
// leaves behind: the result, the rewritten lines, the log and the selected chip. Fix prepares a
// project and its symbols, lets FixSrc edit the lines in place, and copies the outcome out before
// the rig is gone. Conditions are evaluated against those symbols, so BOARD==2 is true and a
// condition on another chip is false. The last test calls ParseVariantLine directly, without a
// project.
struct FixSrcRun {
    bool ok = false;
    std::vector<std::string> lines;
    std::vector<std::string> log;
    const CpuClass* chip = nullptr;
};

// FixSrc over the lines of /work/radio/src/v.s, with the build's symbols of a QORC220
// configuration and the user definition BOARD=2.
FixSrcRun Fix(std::vector<std::string> lines, int32_t libraryMode = 0) {
    VariantBuildRig rig("/work/radio/", "radio");
    rig.project.Settings([&](ProjectConfiguration& c) { c.LibraryMode = libraryMode; });
    const std::vector<std::string> definitions{"BOARD=2"};
    const TargetProfile target = ChipTargetProfile(*FindChipClass("QORC220"));
    // The symbols must be filled before FixSrc runs, since its conditions are evaluated against
    // them. The chip name above has to be a known one, as the lookup result is dereferenced.
    rig.Host().FillDefines(&target, definitions);
    CVariant variant(rig.Host(), &rig.Host().Log(), definitions);
    FixSrcRun run;
    run.ok = variant.FixSrc("/work/radio/src/v.s", lines, &rig.Host().Log());
    run.lines = lines;
    run.log = rig.LogLines();
    // This pointer is read after both the rig and the CVariant are destroyed, so it must refer to
    // the chip table and not to anything they hold.
    run.chip = variant.SelectedChip();
    return run;
}

// Log lines give the path relative to the project folder, so /work/radio/src/v.s appears as
// src/v.s, and count lines from one.
const std::string At1 = "src/v.s(1) VARIANT: ";
const std::string At3 = "src/v.s(3) VARIANT: ";

TEST(VariantFixSrc, TrueVariantBecomesIfOneAndSelectsItsChip) {
    // The first variant opens with $IF and the next continues with $ELSIF. The original line stays
    // behind ";" as an assembler comment, where a leading "#" has become "$" but the spelling
    // "Variant" is kept.
    const FixSrcRun run = Fix(
        {"$VARIANT QORC220, BOARD==2", "\tNOP", "#Variant QORB710, _TARGET_IC==B710", "\tNOP", "$ENDVARIANT ; end"});
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"$IF\t1\t;$VARIANT QORC220, BOARD==2", "\tNOP",
                                                   "$ELSIF\t0\t;$Variant QORB710, _TARGET_IC==B710", "\tNOP",
                                                   "$ENDIF\t;$ENDVARIANT ; end"}));
    EXPECT_TRUE(run.log.empty());
    EXPECT_EQ(run.chip, FindChipClass("QORC220"));
}

TEST(VariantFixSrc, AlwaysFalseAndUnevaluableConditionsGiveTheirErrorLines) {
    // The condition holds for the build's QORC220, so the directive still gets 1. It can never
    // hold for QORB710, the chip named on the same line, and that contradiction is the error.
    const FixSrcRun alwaysFalse = Fix({"$VARIANT QORB710, _TARGET_IC==C2??", "$ENDVARIANT"});
    EXPECT_FALSE(alwaysFalse.ok);
    EXPECT_EQ(alwaysFalse.lines[0], "$IF\t1\t;$VARIANT QORB710, _TARGET_IC==C2??");
    EXPECT_EQ(alwaysFalse.log, std::vector<std::string>{"!E " + At1 +
                                                        "Expression is always FALSE with target= 'QORB710', expr= "
                                                        "'_TARGET_IC==C2?\?'"});

    // Two ways to fail: an undefined name and an unbalanced parenthesis. Both lines are turned
    // into comments, yet the closing line still becomes $ENDIF.
    const FixSrcRun unevaluable = Fix({"$VARIANT QORC220, NOSUCH==1", "$VARIANT QORB710, (1", "$ENDVARIANT"});
    EXPECT_FALSE(unevaluable.ok);
    // Never left to the assembler as a raw "$VARIANT" line.
    EXPECT_EQ(unevaluable.lines, (std::vector<std::string>{";!E $VARIANT QORC220, NOSUCH==1",
                                                           ";!E $VARIANT QORB710, (1", "$ENDIF\t;$ENDVARIANT"}));
    // Each bad line logs its cause first and then the expression that could not be evaluated, and
    // the second line is still examined after the first has failed.
    EXPECT_EQ(unevaluable.log, (std::vector<std::string>{
                                   "!E " + At1 + "NOSUCH: Undefined variable",
                                   "!E " + At1 + "NOSUCH==1: Cannot evaluate expression",
                                   "!E src/v.s(2) VARIANT: Missing right parenthesis",
                                   "!E src/v.s(2) VARIANT: (1: Cannot evaluate expression",
                               }));
}

// A block where no variant is true passes as long as it is closed; left open, it logs both the
// missing result and the missing $ENDVARIANT. A default gives "$IF 1" when it comes first and
// $ELSE when it follows another variant.
TEST(VariantFixSrc, BlockFaultsAndSpellings) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // Not derivable from the log: warnings leave it true, and the generic chip with a
        // condition makes it false without logging anything.
        bool ok;
        std::vector<std::string> fixed; // empty: not compared
        std::vector<std::string> log;
        const char* chip; // the selected chip's row name, or none
    } cases[] = {
        {"no comma: a default variant on the generic chip",
         {"#variant QORC220", "#ENDVARIANT"},
         true,
         {"$IF\t1\t;$variant QORC220", "$ENDIF\t;$ENDVARIANT"},
         {"!W " + At1 + "Using QOR_GENERIC CPU for <default> $variant"},
         "QOR_GENERIC"},
        {"a default after another variant",
         {"$VARIANT QORB710, _TARGET_IC==B710", "$VARIANT QOR_GENERIC, <DEFAULT>", "$ENDVARIANT"},
         true,
         {"$IF\t0\t;$VARIANT QORB710, _TARGET_IC==B710", "$ELSE\t\t;$VARIANT QOR_GENERIC, <DEFAULT>",
          "$ENDIF\t;$ENDVARIANT"},
         {},
         "QOR_GENERIC"},
        {"all false and closed",
         {"$VARIANT QORB710, _TARGET_IC==B710", "$ENDVARIANT"},
         true,
         {"$IF\t0\t;$VARIANT QORB710, _TARGET_IC==B710", "$ENDIF\t;$ENDVARIANT"},
         {},
         nullptr},
        {"all false and open",
         {"$VARIANT QORB710, _TARGET_IC==B710", "\tNOP"},
         false,
         {},
         {"!E " + At1 + "No $VARIANT produced a TRUE result", "!E " + At1 + "Missing $ENDVARIANT"},
         nullptr},
        {"true but open", {"$VARIANT QORC220, BOARD==2"}, false, {}, {"!E " + At1 + "Missing $ENDVARIANT"}, "QORC220"},
        {"two true variants: the first keeps the chip",
         {"$VARIANT QORC220, BOARD==2", "$VARIANT QORC231, BOARD>1", "$ENDVARIANT"},
         true,
         {"$IF\t1\t;$VARIANT QORC220, BOARD==2", "$ELSIF\t1\t;$VARIANT QORC231, BOARD>1", "$ENDIF\t;$ENDVARIANT"},
         {"!W src/v.s(2) VARIANT: More than one $variant produces a TRUE result"},
         "QORC220"},
        {"the generic chip with a condition fails silently",
         {"$VARIANT QOR_GENERIC, BOARD==2", "$ENDVARIANT"},
         false,
         {"$IF\t1\t;$VARIANT QOR_GENERIC, BOARD==2", "$ENDIF\t;$ENDVARIANT"},
         {},
         "QOR_GENERIC"},
        {"an unknown chip",
         {"$VARIANT QORX999, BOARD==2", "$ENDVARIANT"},
         false,
         {"$IF\t0\t;$VARIANT QORX999, BOARD==2", "$ENDIF\t;$ENDVARIANT"},
         {"!E " + At1 + "QORX999: Cannot find target profile"},
         nullptr},
        {"$ENDVARIANT without a block",
         {"\tNOP", "", "#ENDVARIANT"},
         true,
         {"\tNOP", "", ";!W $ENDVARIANT"},
         {"!W " + At3 + "$ENDVARIANT without matching $VARIANT"},
         nullptr},
        {"a second block",
         {"$VARIANT QORC220, BOARD==2", "$ENDVARIANT", "$VARIANT QORB710, BOARD==2", "$ENDVARIANT"},
         false,
         {},
         {"!E " + At3 + "$VARIANT after $ENDVARIANT", "!W " + At3 + "More than one $variant produces a TRUE result"},
         "QORC220"},
        {"a variant after the default",
         {"$VARIANT QOR_GENERIC", "$VARIANT QORC220, BOARD==2", "$ENDVARIANT"},
         false,
         {},
         {"!E src/v.s(2) VARIANT: $VARIANT after $VARIANT <default>",
          "!W src/v.s(2) VARIANT: More than one $variant produces a TRUE result"},
         "QOR_GENERIC"},
        {"a source without variants is unchanged",
         {"\tNOP", "$IF 1", "$ENDIF"},
         true,
         {"\tNOP", "$IF 1", "$ENDIF"},
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        const FixSrcRun run = Fix(c.lines);
        EXPECT_EQ(run.ok, c.ok) << c.name;
        // Cases that leave the list empty check only the result, the log and the chip, so their
        // rewritten lines are not pinned down.
        if (!c.fixed.empty()) {
            EXPECT_EQ(run.lines, c.fixed) << c.name;
        }
        EXPECT_EQ(run.log, c.log) << c.name;
        if (c.chip) {
            // Asserted because the next line dereferences the pointer. A failure ends the whole
            // test, so the remaining cases do not run.
            ASSERT_NE(run.chip, nullptr) << c.name;
            EXPECT_EQ(run.chip->name, c.chip) << c.name;
        } else {
            EXPECT_EQ(run.chip, nullptr) << c.name;
        }
    }
}

TEST(VariantFixSrc, RefusedInLibraryMode) {
    // In library mode 2 even a well-formed block is refused. The message carries no file or line,
    // unlike the faults found within a block.
    const FixSrcRun run = Fix({"$VARIANT QORC220, BOARD==2", "$ENDVARIANT"}, 2);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.log, std::vector<std::string>{"!E VARIANT: Internal error, wrong FixSrc call"});
}

// The chip ends at the first comma and the condition at ";", so the comma inside the note does no
// harm. Outer blanks are trimmed but inner ones stay, giving "A == 1". A missing or blank
// condition reads as "<default>", and a bare "$VARIANT" gives an empty chip.
TEST(VariantLine, PartsOfTheLine) {
    struct Case {
        const char* line;
        const char* chip;
        const char* condition;
    } cases[] = {
        {"$VARIANT QORC220, BOARD==2", "QORC220", "BOARD==2"},
        {"$VARIANT\t\tQORC220 ,  A == 1  ; note, with comma", "QORC220", "A == 1"},
        {"$VARIANT QORC220", "QORC220", "<default>"},
        {"$VARIANT QORC220,   ", "QORC220", "<default>"},
        {"$VARIANT", "", "<default>"},
    };
    for (const Case& c : cases) {
        const CVariant::VariantLine parsed = CVariant::ParseVariantLine(c.line);
        EXPECT_EQ(parsed.chip, c.chip) << c.line;
        EXPECT_EQ(parsed.condition, c.condition) << c.line;
    }
}

} // namespace
} // namespace qor

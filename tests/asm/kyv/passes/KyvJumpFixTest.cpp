/*
 * Assembles tiny sources whose jumps reach too far and checks how the assembler lengthens them by
 * running over the source again. A JumpRun hands its lines to AssembleKyv and keeps the finished
 * run, and the tests then read the run count, diagnostics, emitted words, listing and symbols from
 * it. Build has to come first, because the other helpers look at that stored result. An ORG and a
 * DS of known size set the distances, so the expected words can be worked out by hand.
 */
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::test {
namespace {

struct JumpRun {
    bool compilerOutput;
    KyvAssembly a;

    explicit JumpRun(bool compilerOutput = true) : compilerOutput(compilerOutput) {}
    void Build(std::initializer_list<const char*> lines) {
        // The flag goes into the lambda as a copy, and it sets both options together: a run
        // without compiler output also starts with jump fixing off.
        const bool fix = compilerOutput;
        a = AssembleKyv(std::vector<std::string>(lines.begin(), lines.end()), KyvAssemblyOptions("j.asm", "QORC210")
                                                                                  .BuildOutput("/work/out/")
                                                                                  .WithoutEnd()
                                                                                  .Configure([fix](Asm16Options& o) {
                                                                                      o.compilerOutput = fix;
                                                                                      o.jumpFix = fix ? 1 : 0;
                                                                                  }));
    }
    // Diagnostic lines with the text, without the copies that compiler-output listings add.
    int Count(const std::string& text) const {
        std::vector<std::string> lines = a.diagnostics;
        // The totals line is kept apart from the diagnostics, so it is appended to a copy here to
        // be searched as well.
        lines.push_back(a.totalsLine);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos && line.find("): !") == std::string::npos;
        }));
    }
    std::vector<uint32_t> Words(size_t start, size_t count) const {
        std::vector<uint32_t> words;
        for (size_t cell = start; cell < start + count; ++cell)
            words.push_back(a.Word(cell));
        return words;
    }
    std::vector<std::string> ListingLines() const { return a.listing; }
    // The value of a symbol after the run, -1 when it is not defined.
    int32_t Symbol(const std::string& name) const { return static_cast<int32_t>(a.Symbol(name).value_or(-1)); }
};

TEST(KyvJumpFix, ConditionalJumpBecomesInverseAndLongJump) {
    JumpRun run;
    // In the first run JZ takes one word and L lies 200 words past it, beyond the +127 a short
    // jump reaches. The second run uses three words instead, which moves L to 0x10 + 3 + 200 =
    // 0xDB.
    run.Build({"\tORG\t0x10", "\tJZ\tL", "\tDS\t200", "L\tRET"});
    EXPECT_EQ(run.a.runCount, 2);
    EXPECT_EQ(run.a.errors, 0);
    EXPECT_EQ(run.Count("Jump out of range fixed"), 1);
    const int32_t target = run.Symbol("L");
    EXPECT_EQ(target, 0x10 + 3 + 200);
    // The low byte 02 of 0xE302 skips the two words of the long jump: $+3 is two words past the
    // word after the JNZ. The third word is the absolute target.
    EXPECT_EQ(run.Words(0x10, 3), (std::vector<uint32_t>{0xE302, 0xD0CE, static_cast<uint32_t>(target)}));
    const auto listing = run.ListingLines();
    EXPECT_TRUE(
        std::any_of(listing.begin(), listing.end(), [](const std::string& l) { return l.starts_with("\t\t\tJZ\tL"); }));
    EXPECT_NE(std::find(listing.begin(), listing.end(), "M00010\tE302 \t\tJNZ\t$+3"), listing.end());
}

TEST(KyvJumpFix, ReplacementsOfEachForm) {
    // The last entry of words is a placeholder that the loop overwrites with the address of L,
    // because that address depends on how long the replacement is.
    struct Case {
        const char* line;
        std::vector<uint32_t> words; // from 0x10; the target is 0x10 + words + 200
    };
    const Case cases[] = {
        {"X\tSJMP\tL", {0xD0CE, 0}},
        {"\tSCALL\tL", {0xD6C8, 0}},
        {"\tJRNZ\tR2,L", {0xB202, 0xD0CE, 0}},
        {"\tDJNZ\tR3,L", {0x6B01, 0x7802, 0xD0CE, 0}},
    };
    for (const Case& c : cases) {
        JumpRun run;
        run.Build({"\tORG\t0x10", c.line, "\tDS\t200", "L\tRET"});
        EXPECT_EQ(run.a.runCount, 2) << c.line;
        EXPECT_EQ(run.a.errors, 0) << c.line;
        std::vector<uint32_t> expected = c.words;
        expected.back() = static_cast<uint32_t>(run.Symbol("L"));
        EXPECT_EQ(run.Words(0x10, expected.size()), expected) << c.line;
    }
    // A label on the replaced statement has to stay on the first word of the replacement, so X
    // keeps the address given by ORG.
    JumpRun labelled;
    labelled.Build({"\tORG\t0x10", "X\tSJMP\tL", "\tDS\t200", "L\tRET"});
    EXPECT_EQ(labelled.Symbol("X"), 0x10);
}

TEST(KyvJumpFix, NoRepetitionWithoutCompilerOutputOrInRange) {
    JumpRun plain(false);
    plain.Build({"\tORG\t0x10", "\tSJMP\tL", "\tDS\t200", "L\tRET"});
    EXPECT_EQ(plain.a.runCount, 1);
    EXPECT_EQ(plain.Count("Jump out of range"), 1);

    JumpRun switchedOff;
    switchedOff.Build({"$JUMPFIX 0", "\tORG\t0x10", "\tSJMP\tL", "\tDS\t200", "L\tRET"});
    EXPECT_EQ(switchedOff.a.runCount, 1);

    // Here L is the very next word, a displacement of 0, so fixing is enabled but has nothing to
    // do.
    JumpRun near;
    near.Build({"\tORG\t0x10", "\tSJMP\tL", "L\tRET"});
    EXPECT_EQ(near.a.runCount, 1);
    EXPECT_EQ(near.a.errors, 0);

    // JBZ also jumps over 200 words, yet it causes no second run, unlike the forms in the
    // replacement table.
    JumpRun bitJump;
    bitJump.Build({"\tORG\t0x10", "\tJBZ\tR4H,3,L", "\tDS\t200", "L\tRET"});
    EXPECT_EQ(bitJump.a.runCount, 1);
}

// Every run reads the source again: a $JUMPFIX in it turns fixing on in a build that asked for
// none, and a late $JUMPFIX 0 leaves a compiler-output build repeating its runs.
TEST(KyvJumpFix, RunsAfterASourceDirectiveReadTheWholeSource) {
    JumpRun switchedOn(false);
    switchedOn.Build({"$JUMPFIX 1", "\tORG\t0x10", "\tJZ\tL", "\tDS\t200", "L\tRET"});
    EXPECT_EQ(switchedOn.a.runCount, 2);
    EXPECT_EQ(switchedOn.Count("Jump out of range fixed"), 1);
    EXPECT_EQ(switchedOn.Words(0x10, 3), (std::vector<uint32_t>{0xE302, 0xD0CE, 0x10 + 3 + 200}));

    JumpRun lateOff;
    lateOff.Build(
        {"\tORG\t0x10", "\tSJMP\tT1", "\tSJMP\tFAR", "\tDS\t126", "T1\tRET", "\tDS\t300", "FAR\tRET", "$JUMPFIX 0"});
    EXPECT_EQ(lateOff.a.errors, 0);
    EXPECT_EQ(lateOff.Words(0x10, 4), (std::vector<uint32_t>{0xD0CE, 0x92, 0xD0CE, 0x1BF}));
}

TEST(KyvJumpFix, UncurableJumpEndsWithItsError) {
    JumpRun run;
    run.Build({"\tORG\t0x10", "\tJMP\tL", "\tDS\t40000", "L\tRET"});
    // The bound guards against endless repetition; the exact count below shows that the run gives
    // up well-defined after one more attempt.
    EXPECT_LE(run.a.runCount, run.a.maxJumpFixRuns);
    EXPECT_EQ(run.a.runCount, 2);
    EXPECT_GE(run.Count("Jump Fix internal error"), 1);
    // The colon and space matter: they keep the message for a successful fix, "Jump out of range
    // fixed", out of this count.
    EXPECT_GE(run.Count("Jump out of range: "), 1);
    EXPECT_EQ(run.a.errors, 2);
}

} // namespace
} // namespace qor::test

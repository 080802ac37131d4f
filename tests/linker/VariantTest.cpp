// Library variants: conditions on the target text and the choice within a variant group.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/LibraryReader.h"

namespace qor::kyvbind::test {
namespace {

// Checks how a library module with several conditional variants is resolved. The first test feeds
// conditions straight to EvalVariantCondition; the others link fixture libraries and read the
// outcome from the verbose log and, for the chosen variant, from the loaded module. Each link has
// a LinkContext of its own, so no module from an earlier choice can answer for a later one.
TEST(VariantCondition, Evaluation) {
    struct Case {
        const char* target;
        const char* condition;
        // 1 is a match and 0 none; negative values are errors. In these cases -1 stands for
        // parentheses that don't balance, -2 for a missing _TARGET_IC comparison, -3 for a pattern
        // shorter than the target, and -4 for text after a closed parenthesis that is no operator.
        int result;
    } cases[] = {
        {"C210", "_TARGET_IC==C???", 1},
        {"C210", "_TARGET_IC==C2??", 1},
        {"C210", "_TARGET_IC==D???", 0},
        {"C210", "!_TARGET_IC==D???", 1},
        {"C210", "!!_TARGET_IC==C210", 1},
        {"c210", "_TARGET_IC==C210", 0},  // case-sensitive
        {"C210", "_TARGET_IC==C2100", 0}, // longer pattern: no match
        {"C210", "_TARGET_IC==C21", -3},
        {"C210", "_TARGET_IC==D???||_TARGET_IC==C???", 1},
        {"C210", "_TARGET_IC==D???&&_TARGET_IC==C???", 0},
        {"C210", "_TARGET_IC==C???||_TARGET_IC==D???&&_TARGET_IC==E???", 1}, // left to right
        {"C210", "(_TARGET_IC==D???||_TARGET_IC==C2?\?)&&!(_TARGET_IC==C21?)", 0},
        {"C220", "(_TARGET_IC==D???||_TARGET_IC==C2?\?)&&!(_TARGET_IC==C21?)", 1},
        {"C210", "(_TARGET_IC==C???", -1},
        {"C210", "_TARGET_IC==C??\?)", -1},
        {"C210", "_TARGET==C???", -2},
        {"C210", "", -2},
        {"C210", "(_TARGET_IC==C?\?\?)&_TARGET_IC==C???", -4},
        {"C210", "(_TARGET_IC==C??\?)x", -4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvalVariantCondition(c.target, c.condition), c.result) << c.target << " " << c.condition;
    // These parentheses balance, yet the result is -1: nesting depth has a limit, and exceeding it
    // is reported like an unbalanced condition.
    EXPECT_EQ(EvalVariantCondition("C210", std::string(200, '(') + "_TARGET_IC==C???" + std::string(200, ')')), -1);
}

TEST(Variants, ChosenByTargetText) {
    const std::string library = Fixture("libvariants.a");
    {
        LinkContext ctx;
        const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-t", "C210", library});
        EXPECT_NE(run.out.find("] Used Variant libvariants.a$vsel.s _TARGET_IC==C2??\n"), std::string::npos) << run.out;
        // One mention in total, so with a target given the variants passed over are not logged.
        EXPECT_EQ(CountOf(run.out, "Variant"), 1u);
        const Module* m = ctx.names.FindAs<Module>(NameKind::Module, "libvariants.a$vsel.s");
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->areas[0].data, nullptr);
        EXPECT_EQ(m->areas[0].data[0], 0x01);
        EXPECT_EQ(run.status, 0);
    }
    {
        LinkContext ctx;
        const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-t", "A420", library});
        EXPECT_NE(run.out.find("] Used Variant libvariants.a$vsel.s <default>\n"), std::string::npos) << run.out;
        EXPECT_EQ(CountOf(run.out, "Variant"), 1u);
    }
    {
        LinkContext ctx;
        // Without -t there is no target text to test, so both conditional variants are skipped,
        // this time with a log line each.
        const LinkRun run = LinkInProcess(ctx, {"-V", "-r", library});
        EXPECT_NE(run.out.find("] Skipped Variant libvariants.a$vsel.s _TARGET_IC==C2??\n"), std::string::npos);
        EXPECT_NE(run.out.find("] Skipped Variant libvariants.a$vsel.s _TARGET_IC==D???\n"), std::string::npos);
        EXPECT_NE(run.out.find("] Used Variant libvariants.a$vsel.s <default>\n"), std::string::npos);
        EXPECT_NE(run.out.find(" V5.147]\n"), std::string::npos) << run.out;
        const Module* m = ctx.names.FindAs<Module>(NameKind::Module, "libvariants.a$vsel.s");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->areas[0].data[0], 0x03);
        EXPECT_STREQ(m->variant, "<default>");
    }
}

TEST(Variants, DefaultFirstAndShortPatternFail) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-t", "C210", Fixture("libdupvariant.a")});
    const std::string file = Fixture("libdupvariant.a");
    // Both errors come from one run, so the first doesn't stop the reading of the library.
    EXPECT_NE(run.out.find(file + "[11]: eDupVariant M dup.s _TARGET_IC==C2??\n"), std::string::npos) << run.out;
    // C21 against C210 is the short pattern that gives -3 in the table above; inside a library it
    // becomes an error of the link.
    EXPECT_NE(run.out.find(file + "[18]: eVariants M short.s _TARGET_IC==C21\n"), std::string::npos);
    EXPECT_NE(run.status, 0);
}

TEST(Variants, LibrariesFromFolders) {
    LinkContext ctx;
    // Covers both spellings of -l, with the name as a separate argument and joined on; "variants"
    // is looked up as libvariants.a in the -L folder.
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-L", QOR_FIXTURES_DIR, "-l", "variants", "-lnothere"});
    EXPECT_NE(run.out.find("] Reading " + Fixture("libvariants.a") + " ["), std::string::npos) << run.out;
    // The message for the named library starts its line, while the one for the implied library
    // follows a time stamp, as ordinary log lines do.
    EXPECT_NE(run.out.find("\nUnable to open libnothere.a\n"), std::string::npos);
    EXPECT_NE(run.out.find("] Unable to open libckyv.a\n"), std::string::npos);
    EXPECT_NE(run.status, 0); // a named library is missing; the implied one is not an error
}

} // namespace
} // namespace qor::kyvbind::test

// The plain results of a whole assembly, as the tests of whole sources read them: each kind of
// result is taken from the run it belongs to, and the totals line stands apart from the lines.
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

TEST(KyvAssembly, AbsoluteRunGivesSymbolsImageAndReports) {
    const KyvAssembly run = AssembleKyv({"FIVE\tEQU\t5", "\tORG 10H", "HERE\tDW\tFIVE,7", "\tDW\tNOWHERE"});
    EXPECT_EQ(run.Symbol("FIVE"), 5);
    EXPECT_EQ(run.Symbol("HERE"), 0x10);
    EXPECT_EQ(run.Symbol("NOWHERE"), std::nullopt);
    EXPECT_EQ(run.Word(0x10), 5u);
    EXPECT_EQ(run.Word(0x11), 7u);
    EXPECT_TRUE(run.IsWritten(0x11));
    EXPECT_FALSE(run.IsWritten(0x0F));
    EXPECT_EQ(run.Word(0x7FFFF), 0u);
    EXPECT_EQ(run.errors, 1);
    EXPECT_EQ(run.Count("NOWHERE: Does not resolve to value"), 1) << run.AllDiagnostics();
    EXPECT_EQ(run.totalsLine, "1 error(s) " + std::to_string(run.warnings) + " warning(s)");
    ASSERT_FALSE(run.diagnostics.empty());
    EXPECT_EQ(run.AllDiagnostics().substr(run.AllDiagnostics().size() - run.totalsLine.size() - 1),
              run.totalsLine + "\n");
    EXPECT_FALSE(run.listing.empty());
    EXPECT_TRUE(run.objectLines.empty());
    EXPECT_FALSE(run.relocatable);
    EXPECT_EQ(run.runCount, 1);
    ASSERT_NE(run.LineWithText("HERE\tDW\tFIVE,7"), nullptr);
    EXPECT_EQ(run.LineWithText("HERE\tDW\tFIVE,7")->fileLine, 3);
    EXPECT_EQ(run.Texts().back(), "\tEND");
}

TEST(KyvAssembly, RelocatableRunGivesItsObjectText) {
    const KyvAssembly run =
        AssembleKyv({"\t.area\ttext(ROM,REL,CON)", "\tPUBLIC\tENTRY", "ENTRY\tDW\t1,2"}, KyvAssemblyOptions("m.s"));
    EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
    EXPECT_TRUE(run.relocatable);
    ASSERT_FALSE(run.objectLines.empty());
    std::string joined;
    for (const std::string& line : run.objectLines)
        joined += line + "\n";
    EXPECT_EQ(run.objectText, joined);
    EXPECT_NE(run.objectText.find("ENTRY"), std::string::npos);
    // The module's areas: the two every module begins with, then the source's own.
    ASSERT_EQ(run.areas.size(), 3u);
    EXPECT_EQ(run.areas[0].name, "cst");
    EXPECT_EQ(run.areas[1].name, "text");
    EXPECT_EQ(run.areas[2].name, "fixd");
    EXPECT_EQ(run.Symbol("ENTRY"), 0);
}

TEST(KyvAssembly, OptionsReachTheAssembler) {
    // A relocatable assembly of an absolute name keeps the case of its labels: two labels
    // that differ only in case are two names.
    const auto relocatable = [](Asm16Options& o) { o.relocatable = true; };
    const KyvAssembly kept = AssembleKyv({"lab\tDW\t1", "LAB\tDW\t2"}, KyvAssemblyOptions().Configure(relocatable));
    EXPECT_TRUE(kept.relocatable);
    EXPECT_EQ(kept.Symbol("lab"), 0);
    EXPECT_EQ(kept.Symbol("LAB"), 1);
    const KyvAssembly folded = AssembleKyv({"lab\tDW\t1", "LAB\tDW\t2"});
    EXPECT_FALSE(folded.relocatable);
    EXPECT_EQ(folded.errors, 1) << folded.AllDiagnostics();
}

} // namespace
} // namespace qor::test

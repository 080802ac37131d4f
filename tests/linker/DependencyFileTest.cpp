// The dependency file: referrers in binding order, unreferenced symbols with the chain of
// code only they need, and no such lines for library modules.
#include "tests/linker/support/MapLinkFixture.h"

#include "linker/DependencyFile.h"

namespace qor::kyvbind::test {
namespace {

TEST(DependencyFile, MatchesGoldenFile) {
    const auto dir = CopyFixtures({"mapcrt.o", "depmain.o", "libmaplib.a"});
    const LinkRun run = RunKyvbind(dir, {"-R", "-o", "dep.bin", "-f", "bin", "-u", "mapcrt.o", "-t", "C210",
                                         "-bxram:A000[100]", "-lmaplib", "depmain.o"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(dir / "dep.dep"), ReadFileBytes(Fixture("depgolden.dep")));
    EXPECT_NE(ReadFileBytes(dir / "dep.link").find("] Writing DepFile dep.dep...\r\n"), std::string::npos);
}

TEST(DependencyFile, UnwritablePathGivesFalse) {
    LinkContext ctx;
    EXPECT_FALSE(WriteDependencyFile(ctx, (ScratchDir() / "missing" / "x.dep").string()));
    EXPECT_TRUE(ctx.failed);
}

} // namespace
} // namespace qor::kyvbind::test

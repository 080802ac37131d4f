// The debug file: every directive kind with relocated addresses, signed locals, shared
// compound types, virtual offsets of declared data blocks, and malformed lines logged.
#include "tests/linker/support/MapLinkFixture.h"

#include "linker/DebugFile.h"

namespace qor::kyvbind::test {
namespace {

TEST(DebugFile, MatchesGoldenFileAndLogsMalformedLines) {
    const auto dir = CopyFixtures({"mapcrt.o", "depmain.o", "libmaplib.a"});
    const LinkRun run = RunKyvbind(dir, {"-g", "-o", "dep.bin", "-f", "bin", "-u", "mapcrt.o", "-t", "C210",
                                         "-bxram:A000[100]", "-lmaplib", "depmain.o"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(dir / "dep.dbg"), ReadFileBytes(Fixture("depgolden.dbg")));
    const std::string log = ReadFileBytes(dir / "dep.link");
    for (const char* line :
         {"] Writing DbgFile dep.dbg...\r\n", "] Error: Invalid dbgsym Command q in depmain.o$main.s[main.s]\r\n",
          "] Error: Invalid dbgfunc Command x in depmain.o$main.s[main.s]\r\n",
          "] Error: Invalid Debug Statement dbwhat in depmain.o$main.s[main.s]\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(dir / "dep.dep"));
}

TEST(DebugFile, SystemTableSymbolsLieAtTheirEntries) {
    // The table sorts A (first word 1) before B (3): after the three header words A is at
    // 1003 and B at 1004, not at their places in the module's area.
    const auto dir = CopyFixtures({"sealmain.o", "dbgtabs.o"});
    RunKyvbind(dir, {"-r", "-g", "-f", "bin", "-bsystab:1000", "-o", "t.bin", "sealmain.o", "dbgtabs.o"});
    EXPECT_EQ(ReadFileBytes(dir / "t.dbg"), "RODEVEVIZA DEBUG FORMAT\r\nVERSION 1.2\r\nCPU KYV\r\n"
                                            "DEFGLOBAL __systable_CMD_word__B 1004 int\r\n"
                                            "DEFGLOBAL __systable_CMD_word__A 1003 int\r\n");
}

TEST(DebugFile, UnwritablePathGivesFalse) {
    LinkContext ctx;
    EXPECT_FALSE(WriteDebugFile(ctx, (ScratchDir() / "missing" / "x.dbg").string()));
    EXPECT_TRUE(ctx.failed);
}

} // namespace
} // namespace qor::kyvbind::test

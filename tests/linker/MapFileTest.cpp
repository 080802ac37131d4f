// The map file as the build reads it back: segment order with -b blocks, module rows with
// variant keys, symbols of equal address, constants, file lists, definitions and trace lines.
#include "tests/linker/support/MapLinkFixture.h"

#include "linker/MapFile.h"

namespace qor::kyvbind::test {
namespace {

const std::vector<std::string> MapFixtures{"mapcrt.o", "mapmain.o", "libmaplib.a"};

TEST(MapFile, MatchesGoldenFile) {
    const auto dir = CopyFixtures(MapFixtures);
    const LinkRun run =
        RunKyvbind(dir, {"-o", "map.hex", "-f", "bin", "-m", "-u", "mapcrt.o", "-t", "C210", "-bstack:8000.100",
                         "-bheap:9000.200", "-dXDATAPAGE:3", "-dTOP:@__stack_end", "-lmaplib", "mapmain.o"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(dir / "map.mp"), ReadFileBytes(Fixture("mapgolden.mp")));
    EXPECT_NE(ReadFileBytes(dir / "map.link").find("] Writing MapFile map.mp...\r\n"), std::string::npos);
}

TEST(MapFile, WrittenUnderItsOwnNameAlsoWhenSymbolsAreUndefined) {
    const auto dir = CopyFixtures(MapFixtures);
    const LinkRun run = RunKyvbind(dir, {"-o", "map.hex", "-f", "bin", "-u", "mapcrt.o", "-m", "own.mp", "mapmain.o"});
    EXPECT_EQ(run.out, "The following 1 symbols are undefined:\n_lib_a\n");
    const std::string map = ReadFileBytes(dir / "own.mp");
    // Nothing was placed: every segment shows only its rows.
    EXPECT_NE(map.find("            text     400      0         0 words (CON,REL,ROM)\r\n"), std::string::npos) << map;
    EXPECT_EQ(map.find("Addr Size Module"), std::string::npos);
    EXPECT_NE(map.find("Files linked by order:\r\n\r\n   mapcrt.o:crtkyv.s\r\n   mapmain.o:main.s\r\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "map.mp"));
}

TEST(MapFile, SegmentListStaysInMapOrder) {
    const auto dir = CopyFixtures(MapFixtures);
    LinkContext ctx;
    LinkInProcess(ctx, {"-V", "-r", "-bstack:8000.100", "-bheap:9000.200", "-m", (dir / "x.mp").string(),
                        (dir / "mapmain.o").string()});
    std::string order;
    for (const Segment* s = ctx.segments; s != nullptr; s = s->next)
        order += std::string(s->name) + " ";
    EXPECT_EQ(order, "stack heap bss data cst idata text ");
}

// A map that cannot be written fails the link and says so on standard output.
TEST(MapFile, UnwritablePathIsAnError) {
    LinkContext ctx;
    std::FILE* console = std::tmpfile();
    ctx.console = console;
    const std::string path = (ScratchDir() / "missing" / "x.mp").string();
    EXPECT_FALSE(WriteMapFile(ctx, path));
    EXPECT_TRUE(ctx.failed);
    std::rewind(console);
    char line[512] = "";
    EXPECT_NE(std::fgets(line, sizeof line, console), nullptr);
    EXPECT_EQ(std::string(line), "Can't create " + path + "\n");
    std::fclose(console);
    ctx.console = stdout;
    ctx.log = nullptr;
}

} // namespace
} // namespace qor::kyvbind::test

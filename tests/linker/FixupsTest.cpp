// Fixups: the golden HEX file of a qorhex link (word, half-word scale, 19-bit long address,
// byte, double-word marker and local fixups), the range and byte-overflow messages, the
// cross-module long jump of the Cxxx family, and undefined externals of named files.
#include "tests/linker/support/LinkTestSupport.h"

namespace qor::kyvbind::test {
namespace {

const std::vector<std::string> FixupLink = {"-r",
                                            "-b",
                                            "far:12345",
                                            "-b",
                                            "lfar:2ABCD",
                                            "-d",
                                            "_b20:20",
                                            "-o",
                                            "fix.hex",
                                            Fixture("fixa.o"),
                                            Fixture("fixfar.o")};

// Fixups that do not fit are errors: the link fails and writes no HEX file. The default format
// applies scales as every other one does, so the *O fixup is not among them.
TEST(Fixups, OverflowsFailTheLinkWithoutAHexFile) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, FixupLink);
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "fix.hex"));
    EXPECT_EQ(run.out,
              "Fixup Overflow on external Symbol in fixa.o$fixa.s(text,00400+00000): Symbol _far "
              "(fixfar.o$fixfar.s,far,12345h,2)\n"
              "Byte Fixup Overflow in fixa.o$fixa.s(text,00400+00004): Symbol _b20 (<default>, <NULL>,00110h)\n");
    const std::string log = ReadFileBytes(dir / "fix.link");
    EXPECT_NE(log.find("] Fixing Fixups...\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\nByte Fixup Overflow in fixa.o$fixa.s"), std::string::npos);
}

// The same object with its two overflowing fixups made to fit (the word by its low-word scale,
// the byte by a smaller addend) gives the golden HEX file.
TEST(Fixups, QorhexWritesTheExpectedHexFile) {
    const auto dir = ScratchDir();
    std::string object = ReadFileBytes(Fixture("fixa.o"));
    using Edit = std::pair<std::string, std::string>;
    for (const auto& [from, to] : {Edit{"V 000000 0000 RW0000\n", "V 000000 0000 RW0000 *O\n"},
                                   Edit{"V 000008 12F0 RB0002\n", "V 000008 12D0 RB0002\n"}}) {
        const size_t at = object.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        object.replace(at, from.size(), to);
    }
    WriteText(dir / "fixa.o", object);
    std::vector<std::string> arguments = FixupLink;
    arguments[arguments.size() - 2] = "fixa.o";
    const LinkRun run = RunKyvbind(dir, arguments);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(dir / "fix.hex"), ReadFileBytes(Fixture("fixups_expected.hex")));
}

TEST(Fixups, LowWordScaleIsNotReportedWhenScalesApply) {
    const auto dir = ScratchDir();
    // With a flat format the scales are kept, and the boot entry makes the module a root.
    const std::string object = "XH\nH 01 areas 0002 global symbols\nM s.s\nS _far Ref0000\nA text size 0002 flags 00\n"
                               "S __boot_entry Def0000\nV 000000 0000 RW0000 *O\nV 000002 0000 RW0000 *S\n";
    const std::string path = WriteText(dir / "s.o", object);
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-r", "-f", "bin", "-b", "far:12345", "-b", "lfar:2ABCD", "-o",
                                            (dir / "s.bin").string(), path, Fixture("fixfar.o")});
    EXPECT_EQ(run.out.find("Overflow"), std::string::npos) << run.out;
    const std::string bin = ReadFileBytes(dir / "s.bin");
    ASSERT_GE(bin.size(), 0x402u * 2);
    EXPECT_EQ(static_cast<uint8_t>(bin[0x800]) | static_cast<uint8_t>(bin[0x801]) << 8, 0x2345);
    EXPECT_EQ(static_cast<uint8_t>(bin[0x802]) | static_cast<uint8_t>(bin[0x803]) << 8, 0x0001);
}

TEST(Fixups, CrossModuleLongJumpOnCxxx) {
    const auto dir = ScratchDir();
    const std::string caller = "XH\nH 01 areas 0002 global symbols\nM a.s\nS _b Ref0000\nA text size 0002 flags 00\n"
                               "S _a Def0000\nV 000000 D0CE\nV 000002 0000 RW0000\n";
    const std::string callee = "XH\nH 01 areas 0001 global symbols\nM b.s\nA text size 0001 flags 00\nS _b Def0000\n"
                               "V 000000 0000\n";
    const std::string a = WriteText(dir / "a.o", caller);
    const std::string b = WriteText(dir / "b.o", callee);
    LinkContext cxxx;
    const LinkRun run = LinkInProcess(cxxx, {"-r", "-t", "C100", "-o", (dir / "c.hex").string(), a, b});
    EXPECT_NE(run.out.find("Cross Module LJMP on external Symbol in a.o$a.s(text,00400+00001): Symbol _b "
                           "(b.o$b.s,text,00402h,2)\n"),
              std::string::npos)
        << run.out;
    LinkContext other;
    const LinkRun plain = LinkInProcess(other, {"-r", "-t", "B100", "-o", (dir / "b.hex").string(), a, b});
    EXPECT_EQ(plain.out.find("Cross Module"), std::string::npos) << plain.out;
}

TEST(Fixups, UndefinedExternalOfNamedFileIsAnError) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {"-r", "-o", "u.hex", Fixture("fixa.o")});
    EXPECT_NE(run.out.find("The following 3 symbols are undefined:\n_far\n_lfar\n_b20\n"), std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "u.hex"));
    EXPECT_NE(run.status, 0);
}

// Fixups the reader stored but that cannot be applied: each is reported, none is written, and
// the link fails without an image.
TEST(Fixups, DamagedFixupsAreReportedAndFailTheLink) {
    const auto dir = ScratchDir();
    const std::string object =
        WriteText(dir / "d.o", "XH\nH 01 areas 0001 global symbols\nM d.s\nA text size 0003 flags 00\n"
                               "S __boot_entry Def0000\nV 000000 1234 RL0000\nV 000002 0000 AW07\n"
                               "V 000004 0000 RW0009\nV 000005 0000 RW0000\n");
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-r", "-f", "bin", "-o", (dir / "d.hex").string(), object});
    EXPECT_EQ(run.out, "Fixup outside its Area in d.o$d.s(text,00400+00000)\n"
                       "Fixup to unknown Area 7 in d.o$d.s(text,00400+00001)\n"
                       "Fixup to unknown Symbol 9 in d.o$d.s(text,00400+00002)\n"
                       "Fixup outside its Area in d.o$d.s(text,00400+00002)\n");
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "d.bin"));
}

} // namespace
} // namespace qor::kyvbind::test

// The kyvbind program as the IDE starts it: usage, option errors, the .link log, exit status.
#include "tests/linker/support/LinkTestSupport.h"

#include "common/BuildVersion.h"

#include <regex>

namespace qor::kyvbind::test {
namespace {

// Runs the linker as a separate program and judges it from outside, by its standard output, its
// exit status and the files it leaves. Each test takes a scratch directory and hands RunKyvbind an
// argument list; relative names such as out.hex land in that directory, which is where the tests
// then look for the .link log. Output is mostly compared in full, so an additional line fails the
// test, while a failing status need only differ from zero.
TEST(Program, NoArgumentsPrintsUsage) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {});
    EXPECT_EQ(run.status, 0);
    // rfind with start position 0 can match at the very beginning only, so this is a prefix test:
    // the banner must open the output, not merely occur in it.
    EXPECT_EQ(run.out.rfind("Kyvbind - Linker for QOR Kyv V5.147\n\n -A ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n -y Like w, but patches locations in encrypted image only (static values only)\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("Specific hints:\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir)); // nothing linked, no log
}

TEST(Program, QorhexCannotBeCombined) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {"-f", "bin,qorhex", "x.o"});
    EXPECT_NE(run.status, 0);
    // One rejected value gives two lines, the reason first and then the option it belonged to. The
    // second names -f without its value.
    EXPECT_EQ(run.out, "qorhex Format can't be combined with other formats!\nUnknown argument -f\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.link"));
}

// A missing input is an error on standard output, which is all the IDE reads.
TEST(Program, MissingInputIsReportedLoggedAndFails) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {"-r", "-o", "out.hex", "missing.o"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "Unable to open missing.o\n");
    const std::string log = ReadFileBytes(dir / "out.link");
    // The log opens with the command line and ends its lines in CR LF, whereas the same messages
    // on standard output end in a bare LF.
    EXPECT_EQ(log.rfind(std::string(KYVBIND_PROGRAM) + " -r -o out.hex missing.o\r\n", 0), 0u) << log;
    EXPECT_NE(log.find(std::string("V") + QORLAN_VERSION_TEXT + "\r\n"), std::string::npos);
    // The index counts the program itself as argv[0], so -r is 1, -o is 2 and out.hex is 3.
    EXPECT_NE(log.find("argv[3]: out.hex\r\n"), std::string::npos);
    // The time stamp is the seconds and hundredths since the start, whatever they come to.
    EXPECT_NE(log.find("\r\nUnable to open missing.o\r\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\[[ 0-9]{2}\.[0-9]{2}\] Files loaded, resolving)"))) << log;
    // The log is carried through to its closing line even though the input was missing and the run
    // fails.
    EXPECT_NE(log.find("] Done!\r\n"), std::string::npos);
}

TEST(Program, MissingStartObjectGoesToStandardOutput) {
    const auto dir = ScratchDir();
    // Without -r the run needs crtkyv.o, which is why tests that don't want the start object pass
    // -r.
    const LinkRun run = RunKyvbind(dir, {"-o", "out"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "Can't open crtkyv.o\n");
    EXPECT_NE(ReadFileBytes(dir / "out.link").find("\r\nCan't open crtkyv.o\r\n"), std::string::npos);
}

TEST(Program, SevenGroupKeyIsRejectedWithoutShowingIt) {
    const auto dir = ScratchDir();
    // Seven groups of four digits make 14 bytes, two short of a 16-byte key. Both messages must
    // still mask the text.
    const LinkRun run = RunKyvbind(dir, {"-A0x1111-2222-3333-4444-5555-6666-7777", "x.o"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "Invalid AES Key Length: <hidden>\nUnknown argument -A<hidden>\n");
}

TEST(Program, KeyNeverReachesTheLog) {
    const auto dir = ScratchDir();
    const std::string key = "0x00112233445566778899AABBCCDDEEFF,400,20,byte";
    // The key may be joined to -A or follow as its own argument. Each form needs its own masking,
    // so each gets its own log.
    RunKyvbind(dir, {"-r", "-A" + key, "-o", "k.hex"});
    RunKyvbind(dir, {"-r", "-A", key, "-o", "k2.hex"});
    const std::string log = ReadFileBytes(dir / "k.link");
    EXPECT_NE(log.find(" -r -A<hidden> -o k.hex\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("argv[2]: -A<hidden>\r\n"), std::string::npos);
    const std::string log2 = ReadFileBytes(dir / "k2.link");
    // In the separate form the option stays as typed and just the argument after it is replaced.
    EXPECT_NE(log2.find(" -r -A <hidden> -o k2.hex\r\n"), std::string::npos) << log2;
    // Four digits from the middle of the key are searched for, so a partly printed key is caught
    // as well.
    for (const std::string& text : {log, log2})
        EXPECT_EQ(text.find("8899"), std::string::npos);
}

TEST(Program, ArgumentsFromResponseFile) {
    const auto dir = ScratchDir();
    // Mixed line ends, an empty line and a key on the line after its -A: the masking has to hold
    // for arguments that come from a file too.
    WriteText(dir / "args.txt", "-r\r\n-A\r\n0x00112233445566778899AABBCCDDEEFF\r\n\r\n-o\nresp.hex\nmissing.o\n");
    const LinkRun run = RunKyvbind(dir, {"@args.txt"});
    EXPECT_NE(run.status, 0); // missing.o
    const std::string log = ReadFileBytes(dir / "resp.link");
    EXPECT_NE(log.find("Unable to open missing.o"), std::string::npos) << log;
    EXPECT_EQ(log.find("8899"), std::string::npos);

    const LinkRun missing = RunKyvbind(dir, {"@nothere.txt"});
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.out, "File @nothere.txt not found\n");
}

// Blanks around a response file's lines are not part of the arguments; a response file that
// names itself ends at the expansion limit with a message that says so.
TEST(Program, ResponseFileLinesAreTrimmedAndNestingIsBounded) {
    const auto dir = ScratchDir();
    WriteText(dir / "b.o", "XH\nH 01 areas 0001 global symbols\nM b.s\nA text size 0001 flags 00\n"
                           "S __boot_entry Def0000\nV 000000 1111\n");
    WriteText(dir / "args.txt", "  -r \r\n\t-f\t\r\n bin\r\n-o\n  sp2.hex  \n  b.o \n");
    const LinkRun run = RunKyvbind(dir, {"@args.txt"});
    EXPECT_EQ(run.status, 0) << run.out;
    // Word address 0x400 is byte 0x800 of the binary, and the object's single word 1111 has equal
    // bytes, so byte order plays no part here.
    EXPECT_EQ(ReadFileBytes(dir / "sp2.bin").substr(0x800, 2), "\x11\x11");

    WriteText(dir / "loop.txt", "-r\n@loop.txt\n");
    const LinkRun loop = RunKyvbind(dir, {"@loop.txt"});
    EXPECT_NE(loop.status, 0);
    EXPECT_EQ(loop.out, "Too many response files (more than 16, one naming itself?): @loop.txt\n");
}

TEST(Program, VersionOptionSendsTheLogToStandardOutput) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {"-v", "-r", "-o", "v.hex", Fixture("image.o")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("Kyvbind - Linker for QOR Kyv V5.147\n", 0), 0u);
    EXPECT_NE(run.out.find("] Done!\n"), std::string::npos);
    // With the log on standard output, no .link file may appear beside it.
    EXPECT_FALSE(std::filesystem::exists(dir / "v.link"));
}

} // namespace
} // namespace qor::kyvbind::test

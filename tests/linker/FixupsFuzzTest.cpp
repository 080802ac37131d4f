// Damaged objects through the later stages: fixups, system tables and the image writers must
// report, never crash or write outside their buffers. The fixup and system-table fixtures are
// mutated with a fixed seed and linked, as flat images and as qorhex, under the sanitizers.
#include "tests/linker/support/LinkTestSupport.h"

#include <random>

namespace qor::kyvbind::test {
namespace {

// Makes one to six random edits on its own copy of the text: replace a character, insert one, or
// erase up to four. The letters come mostly from the object format itself, so many results still
// look like records and get past the reader into the later stages.
std::string Damage(std::string text, std::mt19937& random) {
    static const char alphabet[] = " \n0123456789ABCDEFRSWLBAD*O_x";
    const int edits = 1 + static_cast<int>(random() % 6);
    // Erasing can use up the text, and an empty one would make the modulo below divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = random() % text.size();
        switch (random() % 3) {
        case 0:
            // The size is reduced by one to leave out the terminating null of the literal.
            text[at] = alphabet[random() % (sizeof alphabet - 1)];
            break;
        case 1:
            text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
            break;
        default:
            // The position is always inside the text, and erase cuts a count that runs past the
            // end.
            text.erase(at, 1 + random() % 4);
            break;
        }
    }
    return text;
}

TEST(FixupsFuzz, DamagedObjectsLinkWithoutFaults) {
    const auto dir = ScratchDir();
    // One generator serves all rounds, so a failing round can be repeated only by running the
    // earlier ones too, with the same number of draws.
    std::mt19937 random(20261214);
    const std::vector<std::string> sources = {
        ReadFileBytes(Fixture("fixa.o")),
        "XH\nH 03 areas 0004 global symbols\nM sp.s\nA text size 0001 flags 00\nS __boot_entry Def0000\n"
        "A systab size 0004 flags 00\nS ___systable_STR_stringptr__Z Def0000\nS ___systable_STR_stringptr__Y Def0004\n"
        "A cnst size 0004 flags 00\nS _names Def0000\nV 000000 0002 AW01\nV 010000 0000 AW02\nV 010002 78FE\n"
        "V 010004 0002 AW02\nV 010006 78FE\nV 020000 7A7A\nV 020002 0000\nV 020004 6261\nV 020006 0000\n",
        "XH\nH 02 areas 0004 global symbols\nM st.s\nS ___systable_T Ref0000\nA text size 0002 flags 00\n"
        "S __boot_entry Def0000\nA systab size 0003 flags 00\nS ___systable_T_long_unique__A Def0000\n"
        "S ___systable_T_string__B Def0002\nV 000000 0000 RW0000\nV 000002 0000 AW01 *S\nV 010000 0001\n"
        "V 010002 4141\nV 010004 0000\n",
    };
    const std::string far = ReadFileBytes(Fixture("fixfar.o"));
    // Three sources and two formats alternate independently, so each source is linked 25 times in
    // each format. In every fifth round the second object is damaged as well.
    for (int round = 0; round < 150; ++round) {
        const std::string& source = sources[static_cast<size_t>(round) % sources.size()];
        const std::string path = WriteText(dir / "f.o", Damage(source, random));
        const std::string other = WriteText(dir / "g.o", round % 5 == 0 ? Damage(far, random) : far);
        LinkContext ctx;
        const LinkRun run = LinkInProcess(ctx, {"-V", "-r", round % 2 == 0 ? "-fbin" : "-fqorhex", "-b", "far:12345",
                                                "-b", "lfar:2ABCD", "-d", "_b20:20", "-t", "C100", "-o",
                                                (dir / "f.hex").string(), path, other});
        // The exit status is left unchecked because a damaged object may rightly fail; what counts
        // is that the link reached its closing message.
        ASSERT_NE(run.out.find("] Done!"), std::string::npos) << round;
    }
}

} // namespace
} // namespace qor::kyvbind::test

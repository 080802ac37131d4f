// Damaged object texts: the reader must report, never crash or read outside what it was given.
// Each fixture is mutated many times (bytes changed, inserted, removed, lines duplicated) with
// a fixed seed, and every result is linked under the sanitizers.
#include "tests/linker/support/LinkTestSupport.h"

#include <random>

namespace qor::kyvbind::test {
namespace {

// Links randomly damaged objects and checks that the linker still gets to the end of its log.
// Mutate works on its own copy of a text and applies one to eight edits, drawing on the caller's
// generator, so the order of the draws fixes every later round. The test walks through the sources
// in turn, writes each damaged text over the same f.o and links it in a fresh context.
std::string Mutate(std::string text, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 8);
    static const char alphabet[] = " \t\r\n0123456789ABCDEFXHMASTUVDabcdef.*?!()&|_<>$@#";
    // An erase can leave nothing, and the modulo by text.size() below would then divide by zero,
    // hence the check before each edit.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = random() % text.size();
        switch (random() % 5) {
        case 0:
            // The size less one keeps the literal's terminating NUL out of the draw.
            text[at] = alphabet[random() % (sizeof alphabet - 1)];
            break;
        case 1:
            text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
            break;
        case 2:
            text.erase(at, 1 + random() % 6);
            break;
        case 3: {
            const size_t end = text.find('\n', at);
            // Copies from the chosen position to the end of its line and puts the copy after that
            // line. "ab\ncd" with at = 1 becomes "ab\nb\ncd"; without a newline the tail is
            // appended.
            text.insert(end == std::string::npos ? text.size() : end + 1,
                        text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1));
            break;
        }
        default:
            text[at] = static_cast<char>(random() % 256);
            break;
        }
    }
    return text;
}

TEST(ReaderFuzz, DamagedObjectsAreReportedNotFatal) {
    const auto dir = ScratchDir();
    std::mt19937 random(20261213);
    const char* fixtures[] = {"crt.o", "main.o", "libvariants.a", "libdupvariant.a", "crtll.o"};
    const std::string extra =
        "XH *\nH 02 areas 0002 global symbols\nM x.s\nS _e Ref0000\nA text size 0004 flags 00\nS _x Def0002\n"
        "A stack size 0002 flags 20 org 0100\ndbstruct 4 .1\ndbfield 0 a int\ndbend\ndbsym s 0 y int[.1]\n"
        "V 000000 12345 RW0000 *3\nT 00 02 12 34 56 78\nU 00 00 00 00 57 02 00 00 *1\n";
    std::vector<std::string> sources{extra};
    for (const char* name : fixtures)
        sources.push_back(ReadFileBytes(Fixture(name)));
    for (int round = 0; round < 400; ++round) {
        const std::string& source = sources[static_cast<size_t>(round) % sources.size()];
        const std::string path = WriteText(dir / "f.o", Mutate(source, random));
        LinkContext ctx;
        const LinkRun run =
            LinkInProcess(ctx, {"-V", round % 2 == 0 ? "-fbin" : "-fqorhex", "-t", "C210", "-u", path, path});
        // The status is left unchecked, since a damaged object may rightly fail the link. The
        // round number in the message identifies the failing case.
        ASSERT_NE(run.out.find("] Done!"), std::string::npos) << round;
    }
}

} // namespace
} // namespace qor::kyvbind::test

// Patch lists and static data symbols: every item kind, where the records land, the records
// that fall outside the image, the option errors, and a -Y symbol placed by a reference.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/PatchLists.h"
#include "linker/Symbols.h"

namespace qor::kyvbind::test {
namespace {

// Standard output of the context, gathered in a temporary file.
class Captured {
public:
    // Console and log share one file, so Text returns messages and log lines together in the order
    // they were written.
    explicit Captured(LinkContext& ctx) : ctx_(ctx), file_(std::tmpfile()) {
        ctx_.console = file_;
        ctx_.log = file_;
        ctx_.logIsConsole = true;
    }
    // Declare this object after its context, so that it is destroyed first and can still reset it.
    // The streams are replaced before the file closes, which leaves the context no pointer to a
    // closed file.
    ~Captured() {
        ctx_.console = stdout;
        ctx_.log = nullptr;
        std::fclose(file_);
    }
    // Reads from the start each time and so returns everything written so far. The read runs to
    // end of file, after which C allows writing to the stream again.
    std::string Text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char buffer[1024];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    LinkContext& ctx_;
    std::FILE* file_;
};

// Parses option and applies it to an image of words filled with FFFF, so words that no record
// touched stay recognisable. limit is the end of the image for the patches and may be below words,
// which makes a write past it visible; size is the value of # and $Size.
std::vector<uint16_t> Apply(LinkContext& ctx, const std::string& option, uint32_t words, uint32_t limit,
                            uint32_t size) {
    PatchList list{};
    EXPECT_TRUE(ParsePatchOption(ctx, list, option)) << option;
    std::vector<uint16_t> image(words, 0xFFFF);
    ApplyPatches(ctx, list, image, limit, size);
    return image;
}

TEST(PatchLists, ItemKinds) {
    LinkContext ctx;
    Captured out(ctx);
    const auto dir = ScratchDir();
    const std::string file = WriteText(dir / "odd.bin", std::string("\x01\x02\x03\x04\x05", 5));
    // Records follow one another from word 2. 1234L takes words 4 and 5, high word first. [ABC]
    // packs two characters to a word, the first in the low byte (4241, 0043), while 'xy' uses a
    // word for each. Of the five file bytes four are placed, and ABCDE keeps its low 16 bits,
    // BCDE.
    const std::vector<uint16_t> image =
        Apply(ctx, "2:4B45,#,1234L,#L,#<100,[ABC],'xy',$Size*2,MAX(1,2),~" + file + ",ABCDE", 0x20, 0x20, 0x1300);
    const std::vector<uint16_t> expected = {0xFFFF, 0xFFFF, 0x4B45, 0x1300, 0x0000, 0x1234, 0x1300,
                                            0x0000, 0x0100, 0x4241, 0x0043, 0x0078, 0x0079, 0x2600,
                                            0x0002, 0x0201, 0x0403, 0xBCDE, 0xFFFF};
    // The nineteenth word is still FFFF, which shows that the list ended at word 11 hex.
    EXPECT_EQ(std::vector<uint16_t>(image.begin(), image.begin() + 19), expected);
    const std::string text = out.Text();
    EXPECT_NE(text.find("File " + file + " has uneven size\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] 000D = 2600 <= $Size*2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] 000E = 0002 <= MAX(1,2)\n"), std::string::npos);
    EXPECT_NE(text.find("] 000F = 4 Bytes from " + file + "\n"), std::string::npos);
    EXPECT_NE(text.find("] 0004 = 00001234\n"), std::string::npos);
}

TEST(PatchLists, SymbolTargetAndReferences) {
    LinkContext ctx;
    Captured out(ctx);
    Symbol* base = GetSymbol(ctx, "_hdr");
    // Having a module is what makes a symbol count as defined; the default module serves for one
    // that no object file supplies.
    base->module = ctx.defaultModule;
    base->kind = SymbolKind::UserValue;
    base->value = 4;
    Symbol* value = GetSymbol(ctx, "_val");
    value->module = ctx.defaultModule;
    value->kind = SymbolKind::UserValue;
    value->value = 0x7777;
    // The target @_hdr has the value 4, so the items go to words 4 to 6. The unknown _nobody still
    // takes its word and yields 0.
    const std::vector<uint16_t> image = Apply(ctx, "@_hdr:1,@_val,@_nobody", 8, 8, 0);
    EXPECT_EQ(image, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1, 0x7777, 0, 0xFFFF}));
}

TEST(PatchLists, RecordsOutsideTheImageAreErrors) {
    LinkContext ctx;
    Captured out(ctx);
    // 3L would need words 8 and 9, but the limit is 8, so neither is written. The vector has 16
    // words, so a wrong write would show up in it.
    const std::vector<uint16_t> image = Apply(ctx, "6:1,2,3L", 0x10, 8, 0);
    EXPECT_EQ(image[6], 1);
    EXPECT_EQ(image[7], 2);
    EXPECT_EQ(image[8], 0xFFFF);
    EXPECT_NE(out.Text().find("Error: Patch at 0008 outside Image (0008)\n"), std::string::npos) << out.Text();
    EXPECT_TRUE(ctx.failed);
}

TEST(PatchLists, OptionErrors) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"-w", "@sym"}, "Missing colon: @sym\nUnknown argument -w\n"},
        {{"-w", "10:4B45x"}, "Parse Error: syntax error\nInvalid Write Spec: 10:4B45x\nUnknown argument -w\n"},
        {{"-W", "10:~nothere.bin"},
         "File not found: nothere.bin\nInvalid Write Spec: 10:~nothere.bin\n"
         "Unknown argument -W\n"},
        {{"-w", "10:$Foo"},
         "Undefined: FOO\nParse Error: Undefined variable\nInvalid Write Spec: 10:$Foo\n"
         "Unknown argument -w\n"},
        {{"-Y", "nocolon"}, "Bad Definition: nocolon\nUnknown argument -Y\n"},
        {{"-Y", "_s:1,(2"}, "Parse Error: syntax error\nInvalid Symbol Spec: _s:1,(2\nUnknown argument -Y\n"},
        {{"-d", "_s:5", "-Y", "_s:1"}, "Duplicate Definition: _s:1\nUnknown argument -Y\n"},
    };
    // The real program runs here, and its whole output is compared. x.o is never created, and no
    // message mentions it: the option error comes first.
    for (const auto& c : cases) {
        const auto dir = ScratchDir();
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("x.o");
        const LinkRun run = RunKyvbind(dir, arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments.back();
        EXPECT_NE(run.status, 0);
    }
}

TEST(PatchLists, StaticDataSymbolIsPlacedWhenReferenced) {
    const auto dir = ScratchDir();
    // The two words of text lie at 400 and 401 and refer to symbol 0, _tab, and symbol 1,
    // __boot_entry. The three words of _tab therefore follow at 402, while _unused, which nothing
    // refers to, gets no space.
    const std::string user = WriteText(dir / "y.o", "XH\nH 01 areas 0002 global symbols\nM y.s\nS _tab Ref0000\n"
                                                    "A text size 0002 flags 00\nS __boot_entry Def0000\n"
                                                    "V 000000 0000 RW0000\nV 000002 0000 RW0001\n");
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", "-f", "bin", "-Y", "_tab:1234,#,@__boot_entry", "-Y",
                                            "_unused:1", "-o", (dir / "y.hex").string(), user});
    EXPECT_NE(run.out.find("] Creating User Symbol _tab...\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("] _tab.internal: text 3 Words at 00402\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("_unused.internal: text"), std::string::npos);
    const std::string bin = ReadFileBytes(dir / "y.bin");
    // Addresses count words, and each is stored low byte first: word 402 starts at byte 804. The
    // casts to uint8_t keep a byte of 80 or more from being sign-extended into the high half.
    auto word = [&](uint32_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bin[at * 2]) | static_cast<uint8_t>(bin[at * 2 + 1]) << 8);
    };
    // Must stay ahead of the reads and stop the test: word 404 is the last one read and needs 405
    // words in the file.
    ASSERT_GE(bin.size(), 0x405u * 2);
    EXPECT_EQ(word(0x400), 0x402); // the reference to _tab
    EXPECT_EQ(word(0x402), 0x1234);
    EXPECT_EQ(word(0x403), 0);     // a static list sees the size 0
    EXPECT_EQ(word(0x404), 0x400); // symbol values are known when the list is applied
}

} // namespace
} // namespace qor::kyvbind::test

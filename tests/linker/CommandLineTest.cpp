// Option parsing: parameters attached or following, the option values, derived names.
#include "tests/linker/support/LinkTestSupport.h"

#include "common/Key128Text.h"
#include "linker/CommandLine.h"
#include "linker/LinkLog.h"
#include "linker/Segments.h"
#include "linker/Symbols.h"

namespace qor::kyvbind::test {
namespace {

// What one parse gives back: the result code, the arguments left over as input files, and the text
// printed on the console.
struct Parsed {
    int result;
    std::vector<std::string> files;
    std::string out;
};

// Runs the parser with its console sent to a temporary file and returns what was printed by this
// call alone. The options, blocks and symbols stay in the context, so a test can call it again on
// the same context to build on earlier declarations.
Parsed Parse(LinkContext& ctx, const std::vector<std::string>& arguments) {
    std::FILE* console = std::tmpfile();
    ctx.console = console;
    Parsed parsed;
    parsed.result = ParseCommandLine(ctx, arguments, parsed.files);
    std::fflush(console);
    // Going from writing to reading on one stream needs a flush or a reposition in between, and
    // reading has to begin at the first byte.
    std::rewind(console);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, console)) > 0)
        parsed.out.append(buffer, n);
    std::fclose(console);
    // The temporary file is closed by now, so the context must not keep pointing to it.
    ctx.console = stdout;
    ctx.log = nullptr;
    return parsed;
}

TEST(CommandLine, AttachedAndFollowingParametersAreTheSame) {
    LinkContext a;
    LinkContext b;
    EXPECT_EQ(Parse(a, {"-oout.hex", "x.o"}).result, ParseOk);
    EXPECT_EQ(Parse(b, {"-o", "out.hex", "x.o"}).result, ParseOk);
    EXPECT_STREQ(a.options.outputName, "out.hex");
    EXPECT_STREQ(b.options.outputName, "out.hex");
}

TEST(CommandLine, OptionalParameterTakesTheFollowingFileName) {
    LinkContext ctx;
    const Parsed parsed = Parse(ctx, {"-m", "x.o", "y.o"});
    EXPECT_EQ(parsed.result, ParseOk);
    EXPECT_TRUE(ctx.options.writeMap);
    EXPECT_STREQ(ctx.options.mapFile, "x.o");
    EXPECT_EQ(parsed.files, std::vector<std::string>{"y.o"});

    LinkContext bare;
    EXPECT_EQ(Parse(bare, {"-m", "-r", "y.o"}).result, ParseOk);
    EXPECT_TRUE(bare.options.writeMap);
    EXPECT_EQ(bare.options.mapFile, nullptr);
}

TEST(CommandLine, ParseErrors) {
    // A null output means the text is not compared, as for the long usage page. Elsewhere the text
    // must match exactly, including the key cases, where the key is replaced by a placeholder in
    // both messages.
    struct Case {
        std::vector<std::string> arguments;
        int result;
        const char* out;
    } cases[] = {
        {{"-rx", "a.o"}, ParseUnexpectedParameter, ""},
        {{"-o"}, ParseMissingParameter, "Missing parameter for -o\n"},
        {{"-o", "-r"}, ParseMissingParameter, "Missing parameter for -o\n"},
        {{"-x"}, ParseUnknownArgument, "Unknown argument -x\n"},
        {{"-"}, ParseAmbiguous, "Ambiguous parameter -\n"},
        {{"-fbin,hex"}, ParseUnknownArgument, "Invalid Output Spec: hexUnknown argument -fbin,hex\n"},
        {{"-U1,2,0,4,5"}, ParseUnknownArgument, "Invalid DFU Spec: 1,2,0,4,5\nUnknown argument -U1,2,0,4,5\n"},
        {{"-a100"}, ParseUnknownArgument, "Invalid Encryption Block: 100\nUnknown argument -a100\n"},
        {{"-a100,20x"}, ParseUnknownArgument, "Invalid Encryption Block: 100,20x\nUnknown argument -a100,20x\n"},
        {{"-A0x0011-2233-4455-6677-8899-AABB-CCDD-EEFF,BYTE"},
         ParseUnknownArgument,
         "Invalid AES key text: <hidden>,BYTE\nUnknown argument -A<hidden>\n"},
        {{"/?"}, ParseUsage, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps options set before an error from reaching the next
        // one.
        LinkContext ctx;
        const Parsed parsed = Parse(ctx, c.arguments);
        EXPECT_EQ(parsed.result, c.result) << c.arguments[0];
        if (c.out != nullptr) {
            EXPECT_EQ(parsed.out, c.out) << c.arguments[0];
        }
    }
}

TEST(CommandLine, OptionValues) {
    LinkContext ctx;
    const Parsed parsed = Parse(ctx, {"-F5",
                                      "-fBIN",
                                      "-f",
                                      "zbin,Sealed",
                                      "-P",
                                      "512x",
                                      "-E1FFFF",
                                      "-I10",
                                      "-C100,200",
                                      "-a10,20,30",
                                      "-U10,20,30,40,50,60",
                                      "-l",
                                      "mylib",
                                      "-lother.lib",
                                      "-lmylib",
                                      "-L",
                                      "lib/dir",
                                      "-Llib\\dir\\",
                                      "-t",
                                      "C210",
                                      "-r",
                                      "-s",
                                      "-i",
                                      "ignored.a",
                                      "x.o"});
    ASSERT_EQ(parsed.result, ParseOk) << parsed.out;
    // The values after -l, -L, -t and -i are consumed by their options, so ignored.a does not turn
    // up as an input.
    EXPECT_EQ(parsed.files, std::vector<std::string>{"x.o"});
    // A single digit is taken as a byte and repeated in both halves of the word: 5 gives 0x0505.
    // The four digits 0005 further down are taken as the whole word.
    EXPECT_EQ(ctx.options.fillWord, 0x0505);
    // Repeated -f options add up, one option can list several formats, and case does not matter.
    EXPECT_EQ(ctx.options.formats, uint32_t{FormatBin | FormatZBin | FormatSealed});
    // The page size is read as decimal and the trailing x is accepted, whereas the addresses
    // around it are hexadecimal without a prefix.
    EXPECT_EQ(ctx.options.pageSize, 512u);
    EXPECT_EQ(ctx.options.imageEnd, 0x1FFFFu);
    EXPECT_EQ(ctx.options.imageStart, 0x10u);
    ASSERT_EQ(ctx.options.checksumAreas.size(), 1u);
    EXPECT_EQ(ctx.options.checksumAreas[0].end, 0x200u);
    // The third value of -C was left out and reads as zero.
    EXPECT_EQ(ctx.options.checksumAreas[0].sumResult, 0u);
    ASSERT_EQ(ctx.options.aesBlocks.size(), 1u);
    EXPECT_EQ(ctx.options.aesBlocks[0].virtualAddress, 0x30u);
    EXPECT_EQ(ctx.options.dfu.deviceValue, 0x60u);
    EXPECT_EQ(ctx.options.startObject, nullptr);
    EXPECT_STREQ(ctx.options.targetVariant, "C210");
    ASSERT_NE(ctx.options.libraries, nullptr);
    // A bare name gets both the lib prefix and the .a ending; other.lib has an ending and gets
    // only the prefix. The second mylib resolves to the same name and adds no entry, so the list
    // ends after two.
    EXPECT_STREQ(ctx.options.libraries->text, "libmylib.a");
    ASSERT_NE(ctx.options.libraries->next, nullptr);
    EXPECT_STREQ(ctx.options.libraries->next->text, "libother.lib");
    EXPECT_EQ(ctx.options.libraries->next->next, nullptr);
    ASSERT_NE(ctx.options.libraryFolders, nullptr);
    // Slashes become backslashes and a closing one is added, so both spellings name one folder and
    // are stored once.
    EXPECT_STREQ(ctx.options.libraryFolders->text, "lib\\dir\\");
    EXPECT_EQ(ctx.options.libraryFolders->next, nullptr);

    LinkContext word;
    EXPECT_EQ(Parse(word, {"-F0005"}).result, ParseOk);
    EXPECT_EQ(word.options.fillWord, 0x0005);
}

TEST(CommandLine, AesKeyForms) {
    LinkContext ctx;
    // The key digits may be grouped by single spaces, dashes or dots, even mixed. The base address
    // and window size are hexadecimal, and the mode word is accepted in any case.
    ASSERT_EQ(Parse(ctx, {"-A", "0X0011 2233-4455.6677 8899AABBCCDDEEFF,1000,200,Byte"}).result, ParseOk);
    const AesKeyOption& aes = ctx.options.aes;
    EXPECT_TRUE(aes.given);
    EXPECT_EQ(aes.key[0], 0x00);
    EXPECT_EQ(aes.key[1], 0x11);
    EXPECT_EQ(aes.key[15], 0xFF);
    EXPECT_EQ(aes.baseAddress, 0x1000u);
    EXPECT_EQ(aes.windowSize, 0x200u);
    EXPECT_TRUE(aes.byteMode);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i);
    // Encoding known bytes and parsing the text again checks the round trip; the last byte must
    // come back as 0xA0 + 15 = 0xAF.
    const std::string keyText = AesKeyTextEncode(bytes);
    LinkContext braces;
    ASSERT_EQ(Parse(braces, {"-A" + keyText + ",10"}).result, ParseOk);
    EXPECT_TRUE(braces.options.aes.fromKeyText);
    EXPECT_EQ(braces.options.aes.key[15], 0xAF);
    EXPECT_EQ(braces.options.aes.baseAddress, 0x10u);
    std::string damaged = keyText;
    // Choosing between two letters makes sure the character really changes, whatever the encoder
    // put there.
    damaged[5] = damaged[5] == 'A' ? 'B' : 'A';
    LinkContext bad;
    const Parsed refused = Parse(bad, {"-A" + damaged});
    EXPECT_EQ(refused.out, "Invalid AES Key Length: <hidden>\nUnknown argument -A<hidden>\n");
    // Two separators before a group are not a key.
    LinkContext twice;
    EXPECT_NE(Parse(twice, {"-A0011--2233-4455-6677-8899-AABB-CCDD-EEFF"}).result, ParseOk);
}

TEST(CommandLine, DerivedNames) {
    EXPECT_EQ(LogFileName("out.hex"), "out.link");
    EXPECT_EQ(LogFileName("a"), "a.link");
    EXPECT_EQ(LogFileName("my.app.hex"), "my.app.link");
    // A dot in a folder name is not an extension.
    EXPECT_EQ(LogFileName("build.dir/app"), "build.dir/app.link");
    // Backslashes come out as forward slashes, and only the ending of the last path component is
    // replaced, so p.1 keeps its dot.
    EXPECT_EQ(LogFileName("out\\p.1\\app.hex"), "out/p.1/app.link");
}

TEST(CommandLine, BlockDeclarations) {
    LinkContext ctx;
    // The order matters: stack refers to data with @, and a block must be declared before it can
    // be referred to. The number before the colon is the alignment, the one after the dot a size
    // in hexadecimal, and the one in brackets a virtual offset.
    ASSERT_EQ(Parse(ctx, {"-bdata:8000", "-bstack&2:@data.100", "-b#rom*4:1000.20i[400]"}).result, ParseOk);
    const Segment* stack = FindSegment(ctx, "stack");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->predecessor, FindSegment(ctx, "data"));
    EXPECT_EQ(stack->alignment, 2u);
    // This comes from the & in the declaration; rom has none and must not cross.
    EXPECT_TRUE(stack->mayCross);
    EXPECT_EQ(stack->sizeLimit, 0x100);
    const Segment* rom = FindSegment(ctx, "rom");
    ASSERT_NE(rom, nullptr);
    EXPECT_TRUE(rom->encrypt);
    EXPECT_FALSE(rom->mayCross);
    EXPECT_EQ(rom->alignment, 4u);
    EXPECT_EQ(rom->base, 0x1000u);
    // The i marks the block as initialised, so its size of 0x20 counts as both used and
    // initialised words.
    EXPECT_EQ(rom->used, 0x20u);
    EXPECT_EQ(rom->initialised, 0x20u);
    EXPECT_EQ(rom->virtualOffset, 0x400u);
    // Declaring a block also defines symbols for it, which later definitions can refer to by name.
    EXPECT_NE(FindSymbol(ctx, "__stack_start"), nullptr);

    struct Case {
        const char* argument;
        const char* out;
    } cases[] = {
        {"-bnocolon", "Bad block placement: nocolon\n"},
        {"-b:100", "Bad block placement: :100\n"},
        {"-bx:100z", "Bad block placement: x:100z\n"},
        {"-bx:@nothere", "Referred block not specified: nothere\n"},
        {"-bx:100i", "Can't initialize dynamic segment: x:100i\n"},
        {"-bdata:1", "Duplicate Block: data"},
    };
    for (const Case& c : cases) {
        LinkContext bad;
        // Declares data first so that the duplicate case has something to clash with. Its output
        // is not part of the text compared below, since each parse captures its own.
        Parse(bad, {"-bdata:8000"});
        const Parsed parsed = Parse(bad, {c.argument});
        EXPECT_EQ(parsed.result, ParseUnknownArgument) << c.argument;
        EXPECT_EQ(parsed.out, std::string(c.out) + "Unknown argument " + c.argument + "\n");
    }
}

TEST(CommandLine, UserDefinitions) {
    LinkContext ctx;
    // The block comes first because TOP refers to __ram_end, which exists only once ram is
    // declared.
    ASSERT_EQ(Parse(ctx, {"-bram:4000", "-dSIZE:1F0", "-dTOP:@__ram_end", "-dSEG:$Current_Segment"}).result, ParseOk);
    const Symbol* size = FindSymbol(ctx, "SIZE");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value, 0x1F0u);
    EXPECT_EQ(size->module, ctx.defaultModule);
    // A definition with @ keeps a link to the other symbol instead of copying a number.
    EXPECT_EQ(FindSymbol(ctx, "TOP")->referenced, FindSymbol(ctx, "__ram_end"));
    EXPECT_EQ(FindSymbol(ctx, "SEG")->kind, SymbolKind::CurrentSegment);

    struct Case {
        const char* argument;
        const char* out;
    } cases[] = {
        {"-dNOVALUE", "Bad Definition: NOVALUE\n"},     {"-dX:12G", "Bad Definition: X:12G\n"},
        {"-dSIZE:1", "Duplicate Definition: SIZE:1\n"}, {"-dX:@nothing", "Undefined Reference: nothing\n"},
        {"-dX:$", "Missing Linker Variable\n"},         {"-dX:$other", "Invalid Linker Variable: other\n"},
    };
    // These cases share the context above on purpose: SIZE is a duplicate only because it was
    // defined there. X can be used again and again since each attempt fails and leaves no symbol
    // behind.
    for (const Case& c : cases) {
        const Parsed parsed = Parse(ctx, {c.argument});
        EXPECT_EQ(parsed.out, std::string(c.out) + "Unknown argument " + c.argument + "\n");
    }
    // Tests the limit on the name length from both sides: 80 characters are refused, and the same
    // name one character shorter is accepted.
    const std::string longName(80, 'n');
    EXPECT_EQ(Parse(ctx, {"-d" + longName + ":1"}).result, ParseUnknownArgument);
    EXPECT_EQ(Parse(ctx, {"-d" + longName.substr(1) + ":1"}).result, ParseOk);
}

} // namespace
} // namespace qor::kyvbind::test

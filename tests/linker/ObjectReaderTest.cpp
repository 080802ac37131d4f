// The object-line reader: accepted lines, data and fixups, and the errors with their reports.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/Segments.h"
#include "linker/Symbols.h"

namespace qor::kyvbind::test {
namespace {

// Reads one object text (written to the scratch folder as "t.o") in a link without start object.
LinkRun ReadObject(LinkContext& ctx, const std::string& text, std::vector<std::string> extra = {}) {
    // Empties the test's folder on each call, so a loop over several texts never meets the files
    // of the round before. The name t.o becomes the first half of the module keys, as in t.o$m.s.
    const auto dir = ScratchDir();
    const std::string path = WriteText(dir / "t.o", text);
    std::vector<std::string> arguments{"-V", "-r"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(path);
    return LinkInProcess(ctx, arguments);
}

// A key joins the object file's name without its folder, a "$" and the source name from the M
// line.
const Module* ModuleOf(const LinkContext& ctx, const char* key) {
    return ctx.names.FindAs<Module>(NameKind::Module, key);
}

// Two checks are needed: the count shows that the error is not repeated, and the search pins the
// line number and the echoed line.
TEST(ObjectReader, WrongStateLinesAreReportedOnce) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", Fixture("wrongstate.o")});
    EXPECT_EQ(CountOf(run.out, "eWrongState"), 1u) << run.out;
    EXPECT_NE(run.out.find(Fixture("wrongstate.o") + "[3]: eWrongState A text size 0001 flags 00\n"),
              std::string::npos);
    EXPECT_NE(run.status, 0);
}

// The bracketed number is the 1-based line of the text that fails. In the first row Def0001 is a
// byte offset, and an odd one cannot be a word address. In the fifth, one area and one symbol were
// announced and neither came before the data, hence (0/1) twice. The last two rows show that
// modules of one source in the same file must either all carry a variant or all go without.
TEST(ObjectReader, LineErrors) {
    struct Case {
        const char* text;
        const char* report; // "[line]: name detail"
    } cases[] = {
        {"XH\nH 01 areas 0001 global symbols\nM m.s\nA text size 0002 flags 00\nS _a Def0001\n",
         "[5]: eByteOffset S _a Def0001"},
        {"XH\n H 01 areas 0001 global symbols\n", "[2]: eInvalidToken  H 01 areas 0001 global symbols"},
        {"XH\nH 01 areas 0001 global symbols fast\n", "[2]: eBadOption H 01 areas 0001 global symbols fast"},
        {".weird\n", "[1]: eInvalidToken .weird"},
        {"XH\nH 01 areas 0001 global symbols\nM m.s\nV 000000 1234\n",
         "[4]: eSymbolMismatch Symbol (0/1) or Segment (0/1) Mismatch"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA text size 0002 flags 00\nV 000000 1234 QW0000\n",
         "[5]: eFixupType V 000000 1234 QW0000"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA text size 0002 flags 00\nT 00 00 12 34\n"
         "U 00 00 00 00 17 03 00 00\n",
         "[6]: eFixupType U 00 00 00 00 17 03 00 00"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA text size 0002 flags 10\n",
         "[4]: eSegFlags A text size 0002 flags 10"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA data size 0002 flags 00\n",
         "[4]: eSegMismatch A data size 0002 flags 00"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA newseg size 0002 flags 10\n",
         "[4]: eSegFlags Segment newseg undefined"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA text size 0002 flags 00 org 0800\n",
         "[4]: eSegBaseMismatch A text size 0002 flags 00 org 0800"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nA text size 2000000 flags 00\n",
         "[4]: eInvalidToken Area size 2000000 too large"},
        {"XH\nH 100 areas 0000 global symbols\n", "[2]: eInvalidToken H 100 areas 0000 global symbols"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nXH\n", "[4]: eWrongState XH"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\nU 00 00 00 00\n", "[4]: eWrongState U 00 00 00 00"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\n.end\n.start\nXH\nH 01 areas 0000 global symbols\nM m.s\n",
         "[8]: eDupModule in "},
        {"XH\nH 01 areas 0000 global symbols\nM m.s C???\n.end\nXH\nH 01 areas 0000 global symbols\nM m.s\n",
         "[7]: eExpectedVariant M m.s"},
        {"XH\nH 01 areas 0000 global symbols\nM m.s\n.end\nXH\nH 01 areas 0000 global symbols\nM m.s <default>\n",
         "[7]: eUnexpectedVariant M m.s <default>"},
    };
    // A new context for each row keeps the modules, segments and failure state of one text away
    // from the next.
    for (const Case& c : cases) {
        LinkContext ctx;
        const LinkRun run = ReadObject(ctx, c.text);
        // Joining the file name to the bracket means that the right error reported for another
        // line does not match.
        EXPECT_NE(run.out.find(std::string("/t.o") + c.report), std::string::npos) << c.text << "\n" << run.out;
        EXPECT_NE(run.status, 0) << c.text;
    }
}

// The odd offset of _a fails module a.s. Its remaining lines, including a definition of _b, must
// be skipped silently; otherwise a.s would own _b and the valid definition in b.s would be a
// duplicate.
TEST(ObjectReader, AfterAnErrorTheModuleStaysFailedUntilTheNextHeader) {
    LinkContext ctx;
    const LinkRun run = ReadObject(ctx, "XH\nH 01 areas 0001 global symbols\nM a.s\nA text size 0002 flags 00\n"
                                        "S _a Def0001\nV 000000 1234\nS _b Def0000\n.end\n"
                                        "XH\nH 01 areas 0001 global symbols\nM b.s\nA text size 0001 flags 00\n"
                                        "S _b Def0000\n");
    // Error names begin with "e" right after the line number, so this pattern counts errors of
    // every name.
    EXPECT_EQ(CountOf(run.out, ": e"), 1u) << run.out;
    EXPECT_EQ(FindSymbol(ctx, "_b")->module, ModuleOf(ctx, "t.o$b.s"));
    // The name is in the table although its definition was rejected; the null module marks it as
    // undefined.
    EXPECT_EQ(FindSymbol(ctx, "_a")->module, nullptr);
}

// The text mixes the accepted forms: control characters before XH, CRLF ends, an empty line and
// "?" for a blank in the source name. A V address is the area number in two digits, then the byte
// offset in four, so 010004 is byte 4 of area 1. A T line names no area; the U line after it does.
TEST(ObjectReader, DataLinesAndFixups) {
    LinkContext ctx;
    const LinkRun run = ReadObject(ctx,
                                   "\x01\tXH *\r\n"
                                   "H 02 areas 0002 global symbols\r\n"
                                   "M my?mod.s\r\n"
                                   "S _ext Ref0000\r\n"
                                   "A cst size 0001 flags 00\r\n"
                                   "A text size 0006 flags 00\r\n"
                                   "S _here Def0004\r\n"
                                   "\r\n"
                                   "V 010000 ABCDE RW0000 *3\r\n"
                                   "V 010004 1234 AL0001 *S\r\n"
                                   "V 01000A 12345678\r\n"
                                   "V 01000B 1122334455\r\n"
                                   "T 00 06 CA FE BE EF\r\n"
                                   "U 00 00 00 01 57 02 00 00 *2\r\n"
                                   "V 010008 0001 SD0000\r\n",
                                   {"-fbin"});
    const Module* m = ModuleOf(ctx, "t.o$my mod.s");
    ASSERT_NE(m, nullptr) << run.out;
    EXPECT_STREQ(m->source, "my mod.s");
    // The A line says flags 00, yet the segment has the constant flags: for cst the line's value
    // does not decide.
    EXPECT_EQ(FindSegment(ctx, "cst")->flags, SegmentFlagsConst);
    // Areas are numbered in the order of their A lines: cst is 0 and text is 1.
    const Area& text = m->areas[1];
    ASSERT_NE(text.data, nullptr);
    // Values are stored low byte first. Byte 3 is touched by no line and keeps the fill FF. The T
    // line puts FE CA at byte 6 and EF BE at byte 8, where the last V line then writes 01 00.
    // 12345678 at byte A leaves 78 56 inside the 12 bytes, and the next line replaces 56 with 55.
    const uint8_t expected[12] = {0xDE, 0xBC, 0x0A, 0xFF, 0x34, 0x12, 0xFE, 0xCA, 0x01, 0x00, 0x78, 0x55};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(text.data[i], expected[i]) << i; // five digits: three bytes; never beyond the area
    // No line gave data for cst, so it has no buffer at all.
    EXPECT_EQ(m->areas[0].data, nullptr);
    // Fixups are listed in the order of their lines. The first letter of the V form gives the code
    // (R external, A local, S negated external), the second the kind (W word, L long, D double),
    // and the digits the index.
    const Fixup* f = text.fixups;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->code, FixupExternal);
    EXPECT_EQ(f->kind, FixupWord);
    EXPECT_EQ(f->scale, 3);
    f = f->next;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->byteOffset, 4u);
    EXPECT_EQ(f->code, FixupLocal);
    EXPECT_EQ(f->kind, FixupLong);
    EXPECT_EQ(f->index, 1u);
    EXPECT_EQ(f->scale, FixupScaleHighWord);
    f = f->next;
    ASSERT_NE(f, nullptr);
    // The 02 in the U line lands on byte 6, the first data byte after the two address bytes of the
    // T line.
    EXPECT_EQ(f->byteOffset, 6u);
    EXPECT_EQ(f->scale, 2);
    f = f->next;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->code, FixupExternalNegated);
    EXPECT_EQ(f->kind, FixupDouble);
    EXPECT_EQ(f->scale, 0);
    // Def0004 counts bytes while the symbol's offset counts words, so 4 becomes 2.
    EXPECT_EQ(FindSymbol(ctx, "_here")->offset, 2u);
    EXPECT_EQ(FindSymbol(ctx, "_here")->areaIndex, 1u);
    EXPECT_EQ(CountOf(run.out, ": e"), 0u) << run.out;
}

// The default format keeps scales like every other: skipping one would write a wrong word.
TEST(ObjectReader, ScaleKeptWithQorhexToo) {
    // No -f option is given here, unlike in the test above, so the default format applies.
    LinkContext ctx;
    const LinkRun run = ReadObject(ctx, "XH *\nH 01 areas 0000 global symbols\nM m.s\nA text size 0002 flags 00\n"
                                        "V 000000 1234 AW0000 *3\n");
    EXPECT_EQ(run.out.find("Fixup Scale"), std::string::npos) << run.out;
    EXPECT_EQ(ModuleOf(ctx, "t.o$m.s")->areas[0].fixups->scale, 3);
}

// org counts words and T addresses count bytes from zero, so 0202 less 0200 is byte 2 of the area.
// The pair 12 34 is stored low byte first, which puts 34 there.
TEST(ObjectReader, AbsoluteAreaMovesTheSegment) {
    LinkContext ctx;
    ReadObject(ctx, "XH\nH 01 areas 0000 global symbols\nM m.s\nA vectors size 0004 flags 00 org 0100\n"
                    "T 02 02 12 34\nU 00 00 00 00\n");
    const Segment* vectors = FindSegment(ctx, "vectors");
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(vectors->origin, 0x100u);
    EXPECT_EQ(vectors->base, 0x100u);
    const Module* m = ModuleOf(ctx, "t.o$m.s");
    // The module has no global symbols through which it could be pulled in, and still it is bound.
    EXPECT_NE(m->bound, BoundState::NotBound);
    EXPECT_EQ(m->areas[0].data[2], 0x34); // byte 0x202 less twice the origin
}

// The first definition stays in force: the report names the newcomer by its key and the holder by
// key and source, and _main still belongs to main.o afterwards.
TEST(ObjectReader, DuplicateDefinitionIsAnError) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", Fixture("main.o"), Fixture("dupmain.o")});
    EXPECT_NE(run.out.find(Fixture("dupmain.o") +
                           "[5]: eDuplicateSymbol Symbol _main(dupmain.o$dupmain.s) already defined in "
                           "main.o$main.s[main.s]\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(FindSymbol(ctx, "_main")->module, ModuleOf(ctx, "main.o$main.s"));
    EXPECT_NE(run.status, 0);
}

// The second path is spelled with "/./", so comparing the two strings would not show that they are
// the same file. The message repeats the spelling given.
TEST(ObjectReader, FileLoadedTwice) {
    LinkContext ctx;
    const LinkRun run =
        LinkInProcess(ctx, {"-V", "-r", Fixture("main.o"), std::string(QOR_FIXTURES_DIR) + "/./main.o"});
    EXPECT_NE(run.out.find("] File " + std::string(QOR_FIXTURES_DIR) + "/./main.o already loaded\n"), std::string::npos)
        << run.out;
}

TEST(ObjectReader, DebugLinesShareCompoundTypes) {
    LinkContext ctx;
    const std::string type = "dbstruct 4 .1\ndbfield 0 a int\ndbfield 2 b int\ndbend\n";
    const LinkRun run =
        ReadObject(ctx, "XH\nH 01 areas 0000 global symbols\nM a.s\nA text size 0002 flags 00\n" + type +
                            "dbsym s 0 x int[.1]\n.end\n"
                            "XH\nH 01 areas 0000 global symbols\nM b.s\nA text size 0002 flags 00\n" +
                            type + "dbsym s 0 y int[.1]\n");
    EXPECT_NE(run.out.find("/t.o[8]: Created _anon1 for compound type .1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/t.o[18]: Mapped compound type .1 to _anon1\n"), std::string::npos) << run.out;
    const Module* a = ModuleOf(ctx, "t.o$a.s");
    const Module* b = ModuleOf(ctx, "t.o$b.s");
    ASSERT_NE(a->debugFirst, nullptr);
    EXPECT_STREQ(a->debugFirst->tokens[2], "_anon1");
    // The name is replaced inside a longer type as well, so int[.1] becomes int[_anon1].
    EXPECT_STREQ(a->debugLast->tokens[4], "int[_anon1]");
    ASSERT_NE(b->debugFirst, nullptr);
    EXPECT_EQ(b->debugFirst, b->debugLast); // the type itself is listed once, in a.s
    EXPECT_STREQ(b->debugFirst->tokens[4], "int[_anon1]");
}

} // namespace
} // namespace qor::kyvbind::test

namespace qor::kyvbind::test {
namespace {

// The folder holds only MiXed.O. The file must be found all the same, and the module key takes the
// spelling that was asked for.
TEST(ObjectReader, NameWrittenInOtherCaseIsFound) {
    const auto dir = ScratchDir();
    WriteText(dir / "MiXed.O", "XH\nH 01 areas 0001 global symbols\nM mixed.s\nA text size 0001 flags 00\n"
                               "S _mixed Def0000\n");
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", (dir / "mixed.o").string()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(ctx.names.FindAs<Module>(NameKind::Module, "mixed.o$mixed.s"), nullptr);
}

} // namespace
} // namespace qor::kyvbind::test

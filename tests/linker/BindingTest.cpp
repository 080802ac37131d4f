// Binding: the roots (__boot_entry, low-level initialisation, the start object), what they
// pull in, aliasing of the start object's default routines, and undefined symbols.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/Symbols.h"

namespace qor::kyvbind::test {
namespace {

// A missing symbol gives 0xFFFFFFFF instead of a null dereference. No address expected in these
// tests comes near that value, so a lost symbol shows up as a plain mismatch.
uint32_t ValueOf(const LinkContext& ctx, const char* name) {
    const Symbol* s = FindSymbol(ctx, name);
    return s != nullptr ? s->value : 0xFFFFFFFFu;
}

// The boot entry pulls boot.o to the front although it is named fourth; the start object given
// with -u, main and helper follow it in address order. unused.o is named too, but nothing refers
// to it, so it must stay out of the image.
TEST(Binding, BootEntryFirstAndOnlyWhatIsNeeded) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-fbin", "-u", Fixture("crt.o"), Fixture("main.o"),
                                            Fixture("helper.o"), Fixture("boot.o"), Fixture("unused.o")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("] Found __boot_entry in Module boot.o$boot.s\n"), std::string::npos);
    // The checks on the head module below dereference this pointer, so an empty list has to end
    // the test here.
    ASSERT_NE(ctx.modules, nullptr);
    EXPECT_STREQ(ctx.modules->name, "boot.o$boot.s");
    EXPECT_EQ(ctx.modules->linkClass, LinkClass::BootEntry);
    EXPECT_EQ(ValueOf(ctx, "__boot_entry"), 0x400u);
    EXPECT_EQ(ValueOf(ctx, "__start"), 0x401u);
    EXPECT_EQ(ValueOf(ctx, "_main"), 0x403u);
    EXPECT_EQ(ValueOf(ctx, "_helper"), 0x406u);
    // The module is still registered under its name after being read; only its bound state tells
    // that it was left out.
    EXPECT_EQ(ctx.names.FindAs<Module>(NameKind::Module, "unused.o$unused.s")->bound, BoundState::NotBound);
    EXPECT_EQ(run.out.find("unused.o$unused.s: text"), std::string::npos);
    // The end address is exclusive: 0x400 + 11 words = 0x40B. A module placed by mistake would
    // raise both the end and the word count.
    EXPECT_NE(run.out.find("] text: 00400..0040B (11 Words, 6 initialized)\n"), std::string::npos) << run.out;
}

// With -r a named file is placed even though nothing refers to it. This is the same object that
// the test above expects to be left out.
TEST(Binding, QorhexPlacesEveryNamedFile) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-r", Fixture("unused.o")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("] unused.o$unused.s: text 7 Words at 00400\n"), std::string::npos) << run.out;
}

TEST(Binding, LowLevelInitDefaultIsAliased) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-fbin", "-u", Fixture("crtll.o")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("] Aliasing __lowlevel_init_default to __lowlevel_init!!!\n"), std::string::npos);
    // Both names must give the same address, because the alias binds the undefined name to the
    // default routine and adds no second copy.
    EXPECT_EQ(ValueOf(ctx, "__lowlevel_init"), 0x402u);
    EXPECT_EQ(ValueOf(ctx, "__lowlevel_init_default"), 0x402u);
}

TEST(Binding, LowLevelInitIsRelocatedWithWhatItNeeds) {
    const auto dir = ScratchDir();
    // A one-word module that defines __lowlevel_init and refers to _helper, so binding it must
    // bring in helper.o as well.
    const std::string lowinit =
        WriteText(dir / "lowinit.o", "XH\nH 01 areas 0002 global symbols\nM lowinit.s\nS _helper Ref0000\n"
                                     "A text size 0001 flags 00\nS __lowlevel_init Def0000\n");
    LinkContext ctx;
    const LinkRun run = LinkInProcess(
        ctx, {"-V", "-fbin", "-u", Fixture("crtll.o"), Fixture("unused.o"), Fixture("helper.o"), lowinit});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("] Found __lowlevel_init in Module lowinit.o$lowinit.s\n"), std::string::npos);
    EXPECT_NE(run.out.find("] Relocating module lowinit.o$lowinit.s...\n"), std::string::npos);
    EXPECT_NE(run.out.find("] Relocating module helper.o$helper.s...\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Aliasing"), std::string::npos);
    std::vector<std::string> order;
    for (const Module* m = ctx.modules; m != nullptr; m = m->next)
        order.push_back(m->name);
    // lowinit.o is named last but moves up behind the start object, with the helper it needs right
    // after it. unused.o, named second, drops to the end.
    EXPECT_EQ(order, (std::vector<std::string>{"crtll.o$crtll.s", "lowinit.o$lowinit.s", "helper.o$helper.s",
                                               "unused.o$unused.s"}));
    // lowinit.s is one word long, so the helper that follows it starts one address later, at
    // 0x405.
    EXPECT_EQ(ValueOf(ctx, "__lowlevel_init"), 0x404u);
    EXPECT_EQ(ValueOf(ctx, "_helper"), 0x405u);
}

TEST(Binding, CaseDistinctSymbolsStayDistinct) {
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, {"-V", "-fbin", "-u", Fixture("casea.o"), Fixture("caseb.o")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ValueOf(ctx, "_foo"), 0x401u);
    EXPECT_EQ(ValueOf(ctx, "_FOO"), 0x402u);
}

// crt.o needs _main and helper.o does not supply it. The console gets bare line feeds while the
// log gets carriage returns too, so each text is compared in its own form. The missing segment
// line in the log shows that the link stopped before addresses were given out.
TEST(Binding, UndefinedSymbolsStopAllocation) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {"-fbin", "-u", Fixture("crt.o"), "-o", "u.hex", Fixture("helper.o")});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "The following 1 symbols are undefined:\n_main\n");
    const std::string log = ReadFileBytes(dir / "u.link");
    EXPECT_NE(log.find("\r\nThe following 1 symbols are undefined:\r\n_main\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Building Segment"), std::string::npos);
}

} // namespace
} // namespace qor::kyvbind::test

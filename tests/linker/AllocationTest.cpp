// Allocation: segment order and classes, page crossing, size limits, and the consolidation of
// code and constants into pairs of segments that keep each module inside one page.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/Segments.h"
#include "linker/Symbols.h"

#include <sstream>

namespace qor::kyvbind::test {
namespace {

// An object of one module with areas given as (segment, size) and a symbol at each area start.
std::string ObjectText(const std::string& module, const std::vector<std::pair<std::string, uint32_t>>& areas) {
    std::ostringstream text;
    // Every number streamed from here on is hexadecimal, so a size of 0x10 is written as "10".
    text << std::hex << std::uppercase;
    // Each area brings exactly one symbol, so both counts are the number of areas. The zeros in
    // front are fixed text: the fields keep their two and four digits only up to 15 areas.
    text << "XH\nH 0" << areas.size() << " areas 000" << areas.size() << " global symbols\nM " << module << "\n";
    for (size_t i = 0; i < areas.size(); ++i) {
        // Flags 20 go to the areas the tests expect in DATA space, 00 to the others.
        text << "A " << areas[i].first << " size " << areas[i].second << " flags "
             << (areas[i].first == "data" || areas[i].first == "bss" || areas[i].first == "xram" ? "20" : "00") << "\n";
        // The symbol sits at offset 0 of its area, so its value after the link is the address the
        // area was given.
        text << "S _" << module << "_" << areas[i].first << " Def0000\n";
    }
    return text.str();
}

// Writes one object file per module and returns the paths in the order given. That order matters:
// the expected addresses count on earlier modules being placed first.
std::vector<std::string>
Write(const std::filesystem::path& dir,
      const std::vector<std::pair<std::string, std::vector<std::pair<std::string, uint32_t>>>>& modules) {
    std::vector<std::string> paths;
    for (const auto& [name, areas] : modules)
        paths.push_back(WriteText(dir / (name + ".o"), ObjectText(name, areas)));
    return paths;
}

// The options come before the files. They are taken by value, so the caller's list is not changed.
std::vector<std::string> Arguments(std::vector<std::string> options, const std::vector<std::string>& files) {
    options.insert(options.end(), files.begin(), files.end());
    return options;
}

// A missing symbol gives FFFFFFFF, an address no test expects, so the comparison fails instead of
// a null pointer being read.
uint32_t ValueOf(const LinkContext& ctx, const std::string& name) {
    const Symbol* s = FindSymbol(ctx, name);
    return s != nullptr ? s->value : 0xFFFFFFFFu;
}

TEST(Allocation, SegmentOrderAndClasses) {
    const auto dir = ScratchDir();
    const auto files = Write(
        dir, {{"one", {{"text", 0x10}, {"data", 4}, {"rodata", 2}}}, {"two", {{"xram", 8}, {"bss", 6}, {"text", 2}}}});
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, Arguments({"-V", "-r"}, files));
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> built;
    // Collects the segment names in the order the linker reports them: 17 is the length of the
    // searched text, and the name ends at the colon.
    for (size_t at = run.out.find("Building Segment "); at != std::string::npos;
         at = run.out.find("Building Segment ", at + 1))
        built.push_back(run.out.substr(at + 17, run.out.find(':', at) - at - 17));
    // The order is not that of the object files: "one" names data before rodata, and idata appears
    // although neither module has such an area.
    EXPECT_EQ(built, (std::vector<std::string>{"text", "idata", "rodata", "xram", "data", "bss"}));
    EXPECT_NE(run.out.find("] Allocating text[0] to CODE at 00400\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("] text: 00400..00412 (18 Words, 0 initialized)\n"), std::string::npos);
    EXPECT_NE(run.out.find("] Allocating rodata[0] to CODE at 00412\n"), std::string::npos);
    EXPECT_NE(run.out.find("] Allocating xram[20] to DATA at 00000\n"), std::string::npos);
    EXPECT_NE(run.out.find("] data: 00008..0000C (4 Words, 0 initialized)\n"), std::string::npos);
    EXPECT_NE(run.out.find("] bss: 0000C..00012 (6 Words, 0 initialized)\n"), std::string::npos);
    // Code starts at 400, so the second text area follows the 10 words of the first at 410, and
    // rodata follows at 412. In data space, xram takes 0 to 8, data 8 to C and bss C to 12.
    EXPECT_EQ(ValueOf(ctx, "_two_text"), 0x410u);
    EXPECT_EQ(ValueOf(ctx, "_one_rodata"), 0x412u);
    EXPECT_EQ(ValueOf(ctx, "__bss_start"), 0xCu);
    EXPECT_EQ(ValueOf(ctx, "__bss_end"), 0x12u);
    // The first address past the code: rodata at 412 plus its 2 words.
    EXPECT_EQ(ctx.codeTop, 0x414u);
}

TEST(Allocation, AreaThatWouldCrossAPageStartsOnTheNext) {
    const auto dir = ScratchDir();
    // The first area ends at 400 + FA00 = FE00. Another 300 words would reach 10100, past the page
    // end at 10000, so the second area moves there.
    const auto files = Write(dir, {{"big", {{"text", 0xFA00}}}, {"next", {{"text", 0x300}}}});
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, Arguments({"-V", "-r"}, files));
    EXPECT_NE(run.out.find("] text: Aligning next module(next.o$next) at 10000...\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("] next.o$next: text 768 Words at 10000\n"), std::string::npos);
    EXPECT_EQ(ValueOf(ctx, "_next_text"), 0x10000u);

    LinkContext crossing;
    // With &1 in the segment's option the same area may straddle the page end, and it follows
    // directly at FE00.
    const LinkRun mayCross = LinkInProcess(crossing, Arguments({"-V", "-r", "-btext&1:400"}, files));
    EXPECT_EQ(mayCross.out.find("Aligning next module"), std::string::npos);
    EXPECT_EQ(ValueOf(crossing, "_next_text"), 0xFE00u);
}

TEST(Allocation, SizeLimit) {
    const auto dir = ScratchDir();
    const auto under = Write(dir, {{"small", {{"lim", 0x180}}}});
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, Arguments({"-V", "-r", "-blim:1000.200"}, under));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("] lim: 01000..01200 (512 Words, 0 initialized)\n"), std::string::npos) << run.out;
    // The area has only 180 words, but the segment counts as 200 used: a segment with a size limit
    // takes up its full size.
    EXPECT_EQ(FindSegment(ctx, "lim")->used, 0x200u);

    const auto over = Write(dir, {{"large", {{"lim", 0x280}}}});
    LinkContext overflow;
    // 280 words against a limit of 200, which the message gives in decimal as 640/512.
    const LinkRun failed = LinkInProcess(overflow, Arguments({"-V", "-r", "-blim:1000.200"}, over));
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.out.find("Segment lim Overflow (640/512)\n"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("] Done!"), std::string::npos); // the link goes on
}

TEST(Allocation, AlignedSegmentRoundsAreas) {
    const auto dir = ScratchDir();
    const auto files = Write(dir, {{"odd", {{"buf", 3}}}, {"even", {{"buf", 4}}}});
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, Arguments({"-V", "-r", "-bbuf*4:2000"}, files));
    EXPECT_NE(run.out.find("] odd.o$odd: Aligning Segment buf by 1 to 4 Words\n"), std::string::npos) << run.out;
    // The 3 words of the first area are rounded up to 4, so the next one starts at 2004 and not at
    // 2003.
    EXPECT_EQ(ValueOf(ctx, "_even_buf"), 0x2004u);
}

TEST(Allocation, UserDefinitionTakesTheReferencedValue) {
    const auto dir = ScratchDir();
    const auto files = Write(dir, {{"one", {{"stack", 0x40}}}});
    LinkContext ctx;
    const LinkRun run = LinkInProcess(ctx, Arguments({"-V", "-r", "-bstack:3000", "-dTOS:@__stack_end"}, files));
    EXPECT_EQ(run.status, 0) << run.out;
    // The object defines no __stack_end; the linker supplies it as the first address past the
    // segment, 3000 + 40.
    EXPECT_EQ(ValueOf(ctx, "TOS"), 0x3040u);
}

TEST(Allocation, CodeAndConstantsKeptInOnePage) {
    const auto dir = ScratchDir();
    // Text and const of "first" fill 400 to 8500. The 8000 words of text in "second" would then
    // run past 10000, so that module needs a pair of segments of its own in the next page.
    const auto files =
        Write(dir, {{"first", {{"text", 0x8000}, {"const", 0x100}}}, {"second", {{"text", 0x8000}, {"const", 0x100}}}});
    LinkContext ctx;
    const LinkRun run =
        LinkInProcess(ctx, Arguments({"-V", "-r", "-btext:400", "-bconst:@text", "-bidata:@const"}, files));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("] text: Consolidating with segment const\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("] Allocating new segments text1/const1\n"), std::string::npos);
    std::vector<std::string> order;
    for (const Segment* s = ctx.segments; s != nullptr; s = s->next)
        order.push_back(s->name);
    // The new pair is linked in right behind the old one, ahead of idata, so code and constants
    // stay together in the list.
    EXPECT_EQ(order, (std::vector<std::string>{"text", "const", "text1", "const1", "idata", "data", "bss"}));
    EXPECT_EQ(ValueOf(ctx, "_first_text"), 0x400u);
    EXPECT_EQ(ValueOf(ctx, "_first_const"), 0x8400u);
    // The second pair starts at the same offset, 400, in the next page, and its constants follow
    // its own text: 10400 + 8000 = 18400.
    EXPECT_EQ(ValueOf(ctx, "_second_text"), 0x10400u);
    EXPECT_EQ(ValueOf(ctx, "_second_const"), 0x18400u);
    // idata was asked to follow const, but it must come after the last segment split off from it,
    // or it would overlap const1. Hence its start at 18400 + 100 = 18500.
    EXPECT_EQ(FindSegment(ctx, "idata")->predecessor, FindSegment(ctx, "const1"));
    EXPECT_EQ(ValueOf(ctx, "__idata_start"), 0x18500u);
}

TEST(Allocation, ModuleOverSixtyThreeKWordsIsReportedAndStillLinked) {
    const auto dir = ScratchDir();
    // F000 + 1000 words make 65536, more than the 64512 words of the limit, so no page can take
    // the module whole.
    const auto files = Write(dir, {{"huge", {{"text", 0xF000}, {"const", 0x1000}}}});
    LinkContext ctx;
    const LinkRun run =
        LinkInProcess(ctx, Arguments({"-V", "-r", "-btext:400", "-bconst:@text", "-bidata:@const"}, files));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("Module huge.o$huge: Size exceeds 63kWords (Text+Const: 61440+4096=65536)\n"),
              std::string::npos)
        << run.out;
    // The module is still given an address, in a new segment at 10400, although the link reports
    // failure.
    EXPECT_NE(run.out.find("] huge.o$huge: text1 61440 Words at 10400\n"), std::string::npos);
}

} // namespace
} // namespace qor::kyvbind::test

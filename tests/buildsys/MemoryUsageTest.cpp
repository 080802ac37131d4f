// The memory check after the link: small maps of a few area rows against the figures of a B620
// and a C231, the lines each finding writes, the overflow switch, and the maps our kyvbind wrote
// (fixtures/map/) passing clean.
#include "buildsys/MemoryUsage.h"

#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "buildsys/MapFileReader.h"
#include "platform/MonotonicClock.h"
#include "tests/buildsys/support/MapText.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

const Lines Advice = {"!W Overflow on internal memory detected!", "!W Please check your project settings",
                      "!W - increase CODE size on \"Chip-Features\" tab",
                      "!W - consider enabling CACHE mode on \"General\" tab"};

Lines Plus(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

ChipMemoryFacts B620() {
    ChipMemoryFacts chip;
    chip.familyCode = 0xB600;
    chip.xdataStart = 0x04000000;
    chip.internalRamSize = 0x3000;
    chip.codeSpaceSize = 0x10000;
    chip.codeMapping = 2; // code from flash: no code limit
    return chip;
}

ChipMemoryFacts C231() {
    ChipMemoryFacts chip;
    chip.familyCode = 0xCFFF;
    chip.iramHighEnd = 0x340;
    chip.xdataStart = 0x08E10000;
    chip.internalRamSize = 0xC000;
    chip.codeSpaceSize = 0x8400;
    chip.fastRamSize = 0x2000;
    chip.codeMapping = CodeMappingIntram;
    return chip;
}

ChipMemoryFacts C231Cache() {
    ChipMemoryFacts chip = C231();
    chip.codeMapping = 5; // code through the cache: no code limit
    return chip;
}

using Row = MapRow;

struct Outcome {
    bool ok;
    Lines lines;
    int32_t xdataEnd;
};

// Checks the map on the chip with the configuration's XDATA start and stack top; `accept` is the
// value of the overflow switch, none when it is not defined.
Outcome Check(const std::vector<Row>& rows, const ChipMemoryFacts& chip, int32_t xdataStart, int32_t stackTop = 0,
              std::optional<std::string> accept = std::nullopt, const std::string& definitions = "") {
    const std::string path = ScratchFolder() + "prog.mp";
    std::ofstream(path, std::ios::binary) << MapText(rows, definitions);
    MapFileReader map;
    EXPECT_TRUE(map.Read(path));
    BuildDefines defines;
    if (accept)
        defines.DefineText(AcceptCodeOverflowSymbol, *accept);
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    MemoryUsageRequest request;
    request.xdataStart = xdataStart;
    request.stackTop = stackTop;
    request.chip = chip;
    Outcome outcome{false, {}, -1};
    outcome.ok = CheckMapMemoryUsage(map, request, defines, log, outcome.xdataEnd);
    outcome.lines = log.Lines();
    return outcome;
}

TEST(MemoryUsage, InternalRam) {
    const struct {
        const char* what;
        std::vector<Row> rows;
        ChipMemoryFacts chip;
        bool ok;
        Lines lines;
    } cases[] = {
        // Ending at 0x100 is no overflow (though it leaves the stack too little room).
        {"iram ending at 0x100",
         {{"iram", 0x18, 0xE8}},
         B620(),
         true,
         {"!W IRAM stack size is low (check map for segment IDATA)"}},
        {"iram ending at 0x100 on Cxxx", {{"iram", 0x18, 0xE8}}, C231(), true, {}},
        {"iram ending at 0xDF", {{"iram", 0x18, 0xC7}}, B620(), true, {}},
        {"iram ending at 0xE0",
         {{"iram", 0x18, 0xC8}},
         B620(),
         true,
         {"!W IRAM stack size is low (check map for segment IDATA)"}},
        {"iram ending at 0xE0 on Cxxx", {{"iram", 0x18, 0xC8}}, C231(), true, {}},
        {"iram ending at 0x101", {{"iram", 0x18, 0xE9}}, C231(), false, {"!E IRAM overflow (segment IDATA)"}},
        {"fixi ending at 0xF0",
         {{"fixi", 0x40, 0xB0}},
         B620(),
         true,
         {"!W IRAM stack size is low (check map for segment FIXIDATA)"}},
        {"fixi ending at 0x104", {{"fixi", 0x100, 4}}, B620(), false, {"!E IRAM overflow (segment FIXIDATA)"}},
        {"iramh ending at 0x320 on Cxxx", {{"iramh", 0x100, 0x220}}, C231(), true, {}},
        {"iramh ending at 0x321 on Cxxx",
         {{"iramh", 0x100, 0x221}},
         C231(),
         true,
         {"!W IRAM stack size is low (check map for segment IDATAHIGH)"}},
        {"iramh ending at 0x341 on Cxxx",
         {{"iramh", 0x100, 0x241}},
         C231(),
         false,
         {"!E IRAM overflow (segment IDATAHIGH)"}},
        {"iram and fixi overlap",
         {{"iram", 0x18, 0x20}, {"fixi", 0x30, 0x10}},
         B620(),
         false,
         {"!E Overlap between segments IDATA and FIXIDATA"}},
        {"iram and fixi touch", {{"iram", 0x18, 0x20}, {"fixi", 0x38, 0x10}}, B620(), true, {}},
        {"empty areas are not checked", {{"iram", 0x200, 0}, {"fixi", 0x200, 0}}, B620(), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Check(c.rows, c.chip, static_cast<int32_t>(c.chip.xdataStart));
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.lines, c.lines);
    }
}

TEST(MemoryUsage, TheOverflowSwitchLowersCodeOverflowsToWarnings) {
    // C231 running from internal RAM: CODE ends at 0x8500, beyond the code space of 0x8400.
    const std::vector<Row> rows = {{"text", 0x400, 0x8100}};
    const struct {
        std::optional<std::string> value;
        bool ok;
        const char* line;
    } cases[] = {
        {"1", true, "!W CODERAM overflow for CODE"},           {"", true, "!W CODERAM overflow for CODE"},
        {"02", true, "!W CODERAM overflow for CODE"},          {"-1", true, "!W CODERAM overflow for CODE"},
        {"0", false, "!E CODERAM overflow for CODE"},          {"00", false, "!E CODERAM overflow for CODE"},
        {"0x1", false, "!E CODERAM overflow for CODE"},        {"yes", false, "!E CODERAM overflow for CODE"},
        {std::nullopt, false, "!E CODERAM overflow for CODE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(not defined)"));
        const Outcome outcome = Check(rows, C231(), 0x08E10000, 0, c.value);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.lines, Plus({c.line}, Advice));
    }
    // Other families name the internal RAM and give no advice.
    ChipMemoryFacts intram = B620();
    intram.codeMapping = CodeMappingIntram;
    intram.codeSpaceSize = 0x8000;
    EXPECT_EQ(Check(rows, intram, 0x04000000, 0, "1").lines, Lines{"!W INTRAM overflow for CODE"});
    // The switch leaves every other error an error.
    const Outcome page = Check({{"txth", 0x7FF00, 0x200}}, C231Cache(), 0x08E10000, 0, "1");
    EXPECT_FALSE(page.ok);
    EXPECT_EQ(page.lines, Lines{"!E page 0 overflow for CODEHIGH"});
}

// The data areas (RAMVAR, XDATA, STACK) must lie in a window that depends on the XDATA page P
// of the configuration's XDATA start. One worked example per way the window comes about.
TEST(MemoryUsage, DataLimitWorkedExamples) {
    // 1. P is the chip's own XDATA page: B620, XDATA start 0x04000000, P = 0x400. The window is
    //    [0x04000000, 0x04000000 + 0x3000 usable internal RAM). XDATA at 0x2F00 with 0x200 words
    //    becomes [0x04002F00, 0x04003100): past 0x04003000.
    EXPECT_EQ(Check({{"bss", 0x2F00, 0x200}}, B620(), 0x04000000).lines, Lines{"!E INTRAM overflow for XDATA"});
    EXPECT_EQ(Check({{"bss", 0x2F00, 0x100}}, B620(), 0x04000000).lines, Lines{});

    // 2. P is 0 (data shares the code RAM): B620 with XDATA start 0. The chip's page 0x400 does
    //    not match, so low is 0; P = 0 makes the limit the code space, 0x10000. RAMVAR at 0xFF00
    //    with 0x101 words ends at 0x10001. (The map has no stack row, so a stack of 100 words
    //    below the top 0x7000 is assumed; it lies inside the window.)
    EXPECT_EQ(Check({{"data", 0xFF00, 0x101}}, B620(), 0, 0x7000).lines, Lines{"!E INTRAM overflow for RAMVAR"});
    ChipMemoryFacts small = B620();
    small.codeSpaceSize = 0x8000; //    with a code space of 0x8000, 0x7F00 + 0x200 = 0x8100 is past it
    EXPECT_EQ(Check({{"data", 0x7F00, 0x200}}, small, 0, 0x7000).lines, Lines{"!E INTRAM overflow for RAMVAR"});
    EXPECT_EQ(Check({{"data", 0x7F00, 0x100}}, small, 0, 0x7000).lines, Lines{});

    // 3. Cxxx with P = 0x8E8: the window is the fast RAM, [0x08E80000, 0x08E80000 + 0x2000).
    //    XDATA at 0x1F00 with 0x200 words ends at 0x08E82100.
    EXPECT_EQ(Check({{"bss", 0x1F00, 0x200}}, C231(), 0x08E80000).lines,
              Plus({"!E FASTRAM overflow for XDATA"}, Advice));
    EXPECT_EQ(Check({{"bss", 0x1F00, 0x100}}, C231(), 0x08E80000).lines, Lines{});

    // 4. Cxxx with the chip's page 0x8E1: [0x08E10000, 0x08E10000 + 0xC000); the main RAM.
    EXPECT_EQ(Check({{"bss", 0xBF00, 0x200}}, C231(), 0x08E10000).lines,
              Plus({"!E MAINRAM overflow for XDATA"}, Advice));

    // 5. Any other page is not limit-checked: B620 with P = 0x500 takes 0xF000 words.
    EXPECT_EQ(Check({{"bss", 0, 0xF000}}, B620(), 0x05000000).lines, Lines{});

    // 6. A Cxxx chip whose XDATA lies in a page without a name: the window's low address.
    ChipMemoryFacts odd = C231();
    odd.xdataStart = 0x08E20000;
    EXPECT_EQ(Check({{"stack", 0xBF00, 0x200}}, odd, 0x08E20000).lines,
              Plus({"!E 08E20000 overflow for STACK"}, Advice));
}

TEST(MemoryUsage, PagesOverlapsAndTheStack) {
    const struct {
        const char* what;
        std::vector<Row> rows;
        ChipMemoryFacts chip;
        int32_t xdataStart;
        int32_t stackTop;
        bool ok;
        Lines lines;
    } cases[] = {
        {"code ending at 0xFFFF", {{"text", 0xF000, 0xFFF}}, B620(), 0x04000000, 0, true, {}},
        {"code ending at 0x10000",
         {{"text", 0xF000, 0x1000}},
         B620(),
         0x04000000,
         0,
         false,
         {"!E page 0 overflow for CODE"}},
        {"code ending at 0x80000 on Cxxx",
         {{"cnsth", 0x7F000, 0x1000}},
         C231Cache(),
         0x08E10000,
         0,
         false,
         {"!E page 0 overflow for CONSTHIGH"}},
        {"a size of -1 is skipped", {{"text", 0xF000, 0xFFFFFFFF}}, B620(), 0x04000000, 0, true, {}},
        // Data ending exactly at the end of its page: its end address is in the next page.
        {"data up to the page end",
         {{"bss", 0xFF00, 0x100}},
         B620(),
         0x05000000,
         0,
         false,
         {"!E data page overflow for XDATA"}},
        {"stack up to the page end",
         {{"stack", 0xFF00, 0x100}},
         B620(),
         0x05000000,
         0,
         true,
         {"!W Stack is not in data page"}},
        {"code areas overlap",
         {{"text", 0x400, 0x100}, {"const", 0x480, 0x10}},
         B620(),
         0x04000000,
         0,
         false,
         {"!E Overlap between segments CODE and CONST"}},
        {"every overlap is reported",
         {{"text", 0x400, 0x100}, {"const", 0x480, 0x10}, {"idata", 0x4F0, 0x20}},
         B620(),
         0x04000000,
         0,
         false,
         {"!E Overlap between segments CODE and CONST", "!E Overlap between segments CODE and ROMVAR"}},
        {"an empty area overlaps nothing",
         {{"text", 0x400, 0x100}, {"const", 0x480, 0}},
         B620(),
         0x04000000,
         0,
         true,
         {}},
        {"XDATA into the stack, below the top",
         {{"bss", 0, 0x100}, {"stack", 0x80, 0x64}},
         B620(),
         0x04000000,
         0x04000200,
         true,
         {"!W RAM stack size is low"}},
        {"XDATA into the stack, beyond the top",
         {{"bss", 0, 0x300}, {"stack", 0x80, 0x64}},
         B620(),
         0x04000000,
         0x04000200,
         true,
         {"!W Memory overflow from XDATA"}},
        {"fast RAM", {{"fram", 0x1FF0, 0x20}}, C231(), 0x08E10000, 0, false, {"!E FASTRAM overflow for FASTDATA"}},
        {"fast RAM up to its end", {{"fram", 0x1FF0, 0x10}}, C231(), 0x08E10000, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Check(c.rows, c.chip, c.xdataStart, c.stackTop);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.lines, c.lines);
    }
}

TEST(MemoryUsage, AMapWithoutStackAssumesOneOf100Words) {
    // XDATA in page 0 up to 0x2000. The stack is taken below the stack start the link defined
    // (__xsph:__xspl) ...
    const Outcome defined =
        Check({{"bss", 0, 0x2000}}, B620(), 0, 0x2800, std::nullopt, "__xsph = 0x0\r\n__xspl = 0x1FC0\r\n");
    EXPECT_EQ(defined.lines, Lines{"!W RAM stack size is low"});
    // ... else 100 words below the configured top.
    EXPECT_EQ(Check({{"bss", 0, 0x2000}}, B620(), 0, 0x2010).lines, Lines{"!W RAM stack size is low"});
    EXPECT_EQ(Check({{"bss", 0, 0x2000}}, B620(), 0, 0x2064).lines, Lines{});
}

TEST(MemoryUsage, RecordsTheXdataEnd) {
    EXPECT_EQ(Check({{"bss", 0x120, 0x40}}, B620(), 0x04000000).xdataEnd, 0x04000160);
    EXPECT_EQ(Check({{"text", 0x400, 0x10}}, B620(), 0x04000000).xdataEnd, 0x04000000);
}

TEST(MemoryUsage, RealMapsPassClean) {
    const struct {
        const char* image;
        ChipMemoryFacts chip;
        int32_t xdataStart;
        int32_t xdataEnd;
    } cases[] = {
        {"map/b620.hex", B620(), 0x04000000, 0x04000010},
        {"map/c231.hex", C231(), 0x08E10000, 0x08E10010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        MemoryUsageRequest request;
        request.outputImagePath = FixturePath(c.image);
        request.xdataStart = c.xdataStart;
        request.stackTop = c.xdataStart + 0x74;
        request.chip = c.chip;
        BuildDefines defines;
        ManualClock clock;
        BuildLog log(nullptr, BuildListControlId, clock);
        ScriptedPrompt prompt;
        int32_t xdataEnd = 0;
        EXPECT_TRUE(CheckMemoryUsage(request, defines, log, prompt, xdataEnd));
        EXPECT_EQ(log.Lines(), Lines{});
        EXPECT_EQ(xdataEnd, c.xdataEnd);
        EXPECT_TRUE(prompt.Messages().empty());
    }
}

TEST(MemoryUsage, AMapThatCannotBeReadIsShownInABox) {
    MemoryUsageRequest request;
    request.outputImagePath = ScratchFolder() + "prog.hex";
    request.chip = B620();
    BuildDefines defines;
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    ScriptedPrompt prompt;
    int32_t xdataEnd = 7;
    EXPECT_FALSE(CheckMemoryUsage(request, defines, log, prompt, xdataEnd));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Error processing Mapfile:\nCannot open map file " +
                                             request.outputImagePath.substr(0, request.outputImagePath.size() - 3) +
                                             "mp");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(xdataEnd, 7);

    request.outputImagePath = FixturePath("map/bad-row.hex");
    EXPECT_FALSE(CheckMemoryUsage(request, defines, log, prompt, xdataEnd));
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[1].text,
              "Error processing Mapfile:\nInvalid Token Count in .mp file: bss       0     10        16 words");
}

} // namespace
} // namespace qor::test

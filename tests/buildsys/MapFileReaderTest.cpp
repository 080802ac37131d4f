// The map reader on maps our kyvbind wrote (fixtures/map/b620.mp, c231.mp, see the README there)
// and on small hand-made ones: area instances, module names, symbol sizes bounded by their
// module, the definitions and run-time entries, the look-ups, and the errors.
#include "buildsys/MapFileReader.h"

#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace qor::test {
namespace {

std::string MapFixture(const std::string& name) {
    return FixturePath("map/" + name);
}

// Everything the reader holds, one fact a line, so that two readings can be compared whole.
std::string Dump(const MapFileReader& map) {
    // std::hex stays set on the stream, so every number below prints in hexadecimal without a 0x
    // prefix, the instance index included. An expected "text0 400 11" means start 0x400 and size
    // 0x11, not eleven.
    std::ostringstream out;
    out << std::hex << "page " << map.XdataPage() << " stack " << map.XdataStackStart() << " xcall "
        << map.XcallAddress() << " xret " << map.XretAddress() << " ptrfunc " << map.PtrFuncAddress() << '\n';
    // Areas come in the order of MapAreaKinds(), so reordering that table changes the expected
    // text of the B620 test. An area without instances prints nothing, while an instance of size
    // zero still prints its line, as "fixd0 0 0" does.
    for (const MapAreaKind& kind : MapAreaKinds())
        for (size_t i = 0; i < map.InstanceCount(kind.area); ++i) {
            const MapAreaInstance& instance = map.Instance(kind.area, i);
            out << kind.areaName << i << ' ' << instance.range.start << ' ' << instance.range.size << '\n';
            // The module name is read through the pointer without a check, so a symbol listed
            // under an instance must have its module set.
            for (const MapSymbol* symbol : instance.symbols)
                out << "  " << symbol->name << ' ' << symbol->address << ' ' << symbol->size << ' '
                    << symbol->module->name << '\n';
        }
    for (const auto& module : map.Modules())
        out << "module " << module->name << '\n';
    return out.str();
}

// Returns null for an unknown name or one outside the code class. Callers that go straight to
// ->size or ->module therefore rely on the symbol being in their fixture.
const MapSymbol* ByName(const MapFileReader& map, const char* name) {
    return map.FindSymbolByName(MapMemoryClass::Code, name);
}

TEST(MapFileReader, ReadsTheMapOfARealB620Link) {
    MapFileReader map;
    // The text set beforehand shows that a successful Read empties the error string instead of
    // leaving it untouched.
    std::string error = "stale";
    ASSERT_TRUE(map.Read(MapFixture("b620.mp"), &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(map.XdataPage(), 0x400);
    // The page forms the upper 16 bits and the low word is added below it: (0x400 << 16) + 0x74 =
    // 0x04000074.
    EXPECT_EQ(map.XdataStackStart(), 0x04000074u); // __xsph 0x400, __xspl 0x74
    EXPECT_EQ(map.XcallAddress(), 0x403);
    EXPECT_EQ(map.XretAddress(), 0x404);
    EXPECT_EQ(map.PtrFuncAddress(), 0x405);

    // A size runs to the next symbol or to the end of the range: _helper takes 40c to 40f, so 3,
    // and _lib_scale takes 40f to 411, the end of text at 400 + 11, so 2. Modules are listed by
    // name, not by address, which puts libscale.a before main.o.
    EXPECT_EQ(Dump(map), "page 400 stack 4000074 xcall 403 xret 404 ptrfunc 405\n"
                         "fixd0 0 0\n"
                         "text0 400 11\n"
                         "  __boot_entry 400 3 crt.o:crt.s\n"
                         "  __XCALL 403 1 crt.o:crt.s\n"
                         "  __XRET 404 1 crt.o:crt.s\n"
                         "  __PTRFUNC 405 1 crt.o:crt.s\n"
                         "  _main 406 6 main.o:main.s\n"
                         "  _helper 40c 3 main.o:main.s\n"
                         "  _lib_scale 40f 2 libscale.a:scale.s\n"
                         "const0 411 4\n"
                         "  _table 411 4 main.o:main.s\n"
                         "idata0 415 0\n"
                         "txth0 415 0\n"
                         "cnsth0 415 0\n"
                         "cnstu0 415 0\n"
                         "data0 0 0\n"
                         "bss0 0 10\n"
                         "  _buffer 0 10 main.o:main.s\n"
                         "fixi0 0 0\n"
                         "iram0 18 6\n"
                         "  _flags 18 4 main.o:main.s\n"
                         "  _counter 1c 2 main.o:main.s\n"
                         "stack0 10 64\n"
                         "module crt.o:crt.s\n"
                         "module libscale.a:scale.s\n"
                         "module main.o:main.s\n");
}

TEST(MapFileReader, ReadsTheUpperInternalAndFastRamOfARealCxxxLink) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(MapFixture("c231.mp")));
    EXPECT_EQ(map.XdataPage(), 0x8E1);
    ASSERT_EQ(map.InstanceCount(MapArea::Iramh), 1u);
    EXPECT_EQ(map.Instance(MapArea::Iramh, 0).range.start, 0x100);
    EXPECT_EQ(map.Instance(MapArea::Iramh, 0).range.size, 8);
    // 0x107 is the last address of the range [0x100, 0x108). The Iram class is searched although
    // the symbol lies in the iramh area, so one memory class covers more than one area.
    const MapSymbol* work = map.FindSymbolByAddress(MapMemoryClass::Iram, 0x107);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->name, "_high_work");
    EXPECT_EQ(work->area, MapArea::Iramh);
    EXPECT_EQ(map.FindSymbolByAddress(MapMemoryClass::Iram, 0x1D)->name, "_counter");
    EXPECT_EQ(map.FindSymbolByName(MapMemoryClass::FastRam, "_fast_buffer")->size, 0x20);
    // The code class likewise reaches beyond text, here into txth.
    EXPECT_EQ(map.FindSymbolByName(MapMemoryClass::Code, "_far_routine")->area, MapArea::Txth);
    // A module with nothing in an area (high.o's empty text range at 40F) takes no symbol there.
    EXPECT_EQ(ByName(map, "_lib_scale")->module->name, "libscale.a:scale.s");
}

TEST(MapFileReader, CrLfAndLfCopiesReadTheSame) {
    const std::string crlf = ReadFileBytes(MapFixture("c231.mp"));
    // Without this check, a fixture whose line ends had been converted to LF would make both
    // copies identical and the comparison below would prove nothing.
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    std::string lf;
    for (char c : crlf)
        if (c != '\r')
            lf += c;
    const std::string lfPath = ScratchFolder() + "c231-lf.mp";
    WriteFileBytes(lfPath, lf);
    MapFileReader fromCrLf;
    MapFileReader fromLf;
    ASSERT_TRUE(fromCrLf.Read(MapFixture("c231.mp")));
    ASSERT_TRUE(fromLf.Read(lfPath));
    EXPECT_EQ(Dump(fromLf), Dump(fromCrLf));
    // Two empty readings would also dump alike, so one known symbol has to be present.
    EXPECT_NE(Dump(fromLf).find("_high_work"), std::string::npos);
}

TEST(MapFileReader, AreaRowsNameInstancesByOneDigit) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(MapFixture("instances.mp")));
    // "TEXT2" fills instance 2 (names ignore case); instance 1 stays empty.
    ASSERT_EQ(map.InstanceCount(MapArea::Text), 3u);
    EXPECT_EQ(map.Instance(MapArea::Text, 0).range.start, 0x100);
    EXPECT_EQ(map.Instance(MapArea::Text, 1).range.size, 0);
    EXPECT_EQ(map.Instance(MapArea::Text, 2).range.start, 0x2000);
    EXPECT_EQ(map.Instance(MapArea::Text, 2).range.size, 0x40);
    // The end of a range is exclusive: 0x2000 + 0x40 = 0x2040, so 0x203F is the last address
    // inside and 0x2040 the first outside.
    EXPECT_TRUE(map.IsInArea(MapArea::Text, 0x203F));
    EXPECT_FALSE(map.IsInArea(MapArea::Text, 0x2040));
    // "text8" names no instance: neither its range nor its symbol is taken.
    EXPECT_FALSE(map.IsInArea(MapArea::Text, 0x3000));
    EXPECT_EQ(ByName(map, "_stray"), nullptr);
    // "iramh" is an area of its own, not "iram" with a stray letter.
    EXPECT_EQ(map.InstanceCount(MapArea::Iram), 0u);
    EXPECT_TRUE(map.IsInArea(MapArea::Iramh, 0x107));
    EXPECT_EQ(map.FindSymbolByName(MapMemoryClass::Iram, "_high_work")->size, 8);
}

TEST(MapFileReader, ModulesLoseTheirVariantAndSymbolsStopAtTheModuleEnd) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(MapFixture("instances.mp")));
    ASSERT_NE(map.FindModule("main.o"), nullptr);
    // The part from "@" on is dropped from the stored name but not from the name asked for, so a
    // look-up with the suffix finds nothing.
    EXPECT_EQ(map.FindModule("main.o@lib"), nullptr);
    // Module names ignore case, unlike symbol names. The check two lines up rules out that both
    // sides are equal only because both are null.
    EXPECT_EQ(map.FindModule("MAIN.O"), map.FindModule("main.o"));
    std::vector<std::string> names;
    for (const auto& module : map.Modules())
        names.push_back(module->name);
    // The list is sorted by name and holds main.o once, although several rows of the map name it.
    EXPECT_EQ(names,
              (std::vector<std::string>{"far.o:far.s", "high.o:high.s", "main.o", "stray.o:stray.s", "util.o:util.s"}));

    // main.o holds [100, 180) of text: _second ends there although _util only starts at 190.
    // The "systab" rows name main.o again; they must not move its text range.
    EXPECT_EQ(ByName(map, "_first")->size, 0x40);
    EXPECT_EQ(ByName(map, "_second")->size, 0x40);
    EXPECT_EQ(ByName(map, "_util")->size, 0x70); // up to the instance end
    EXPECT_EQ(ByName(map, "_far")->size, 0x20);
    // __XRET starts at 0x2020 and is the last symbol of instance 2, so it runs to the instance end
    // at 0x2040.
    EXPECT_EQ(ByName(map, "__XRET")->size, 0x20);
    const MapModule& main = *map.FindModule("main.o");
    EXPECT_EQ(main.ranges[MapAreaIndex(MapArea::Text)].start, 0x100);
    EXPECT_EQ(main.ranges[MapAreaIndex(MapArea::Text)].End(), 0x180);
    // An ASSERT, because the next line indexes element 1 and must not run on a shorter list.
    ASSERT_EQ(main.symbols[MapAreaIndex(MapArea::Text)].size(), 2u);
    EXPECT_EQ(main.symbols[MapAreaIndex(MapArea::Text)][1]->name, "_second");
    EXPECT_EQ(ByName(map, "___systable_Foo__bar"), nullptr);
}

TEST(MapFileReader, DefinitionsAndRunTimeEntries) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(MapFixture("instances.mp")));
    EXPECT_EQ(map.XdataPage(), 0x8E1);
    // The last "__xspl" line is not hexadecimal and changes nothing.
    EXPECT_EQ(map.XdataStackStart(), 0x08E11234u);
    // __XCALL stands before the first area row: only its address is kept.
    EXPECT_EQ(map.XcallAddress(), 0x300);
    EXPECT_EQ(map.FindSymbolByName(MapMemoryClass::Code, "__XCALL"), nullptr);
    EXPECT_EQ(ByName(map, "_before_any_area"), nullptr);
    // Unlike __XCALL, this entry lies within an area, so it is kept both as an address and as a
    // symbol that can be looked up by name.
    EXPECT_EQ(map.XretAddress(), 0x2020);
    // A run-time entry that the reading did not find stays at NoAddress.
    EXPECT_EQ(map.PtrFuncAddress(), MapFileReader::NoAddress);
}

TEST(MapFileReader, LooksUpSymbolsAndGapsByAddress) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(MapFixture("instances.mp")));
    // The fields start and end count only when inArea is true. The end is exclusive, and its 64
    // bits leave room for a range that ends past 0x7FFFFFFF.
    struct Case {
        int32_t address;
        const char* symbol; // null: a gap or nothing
        bool inArea;
        int32_t start;
        int64_t end;
    };
    // The rows probe both sides of each border. A gap has an extent too: from the end of main.o at
    // 0x180 to _util at 0x190, the same for whichever address inside it is asked.
    const Case cases[] = {
        {0x100, "_first", true, 0x100, 0x140},
        {0x13F, "_first", true, 0x100, 0x140},
        {0x17F, "_second", true, 0x140, 0x180},
        {0x180, nullptr, true, 0x180, 0x190}, // past main.o's end
        {0x18F, nullptr, true, 0x180, 0x190},
        {0x1FF, "_util", true, 0x190, 0x200},
        {0x2025, "__XRET", true, 0x2020, 0x2040},
        {0xFF, nullptr, false, 0, 0},
        {0x200, nullptr, false, 0, 0},
        {0x3005, nullptr, false, 0, 0}, // systab, text8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const MapSymbol* symbol = map.FindSymbolByAddress(MapMemoryClass::Code, c.address);
        // The std::string on the left makes this a comparison of text, not of pointers, and "-"
        // stands in for null, from which no string may be built.
        EXPECT_EQ(symbol ? symbol->name : std::string("-"), c.symbol ? c.symbol : "-");
        MapExtent extent;
        ASSERT_EQ(map.GetExtentAt(MapMemoryClass::Code, c.address, extent), c.inArea);
        if (!c.inArea)
            continue;
        EXPECT_EQ(extent.start, c.start);
        EXPECT_EQ(extent.end, c.end);
        // In a gap both sides are null, so the extent must say that no symbol covers it.
        EXPECT_EQ(extent.symbol, symbol);
    }
    // Look-ups stay within their memory class; names are compared exactly.
    EXPECT_EQ(map.FindSymbolByAddress(MapMemoryClass::Xdata, 0x100), nullptr);
    // The same number means different places in different classes: 0x100 is _first in code and
    // _high_work in internal RAM.
    EXPECT_EQ(map.FindSymbolByAddress(MapMemoryClass::Iram, 0x100)->name, "_high_work");
    EXPECT_EQ(ByName(map, "_FIRST"), nullptr);
    EXPECT_FALSE(map.IsInArea(MapArea::Iramh, 0x108));
}

TEST(MapFileReader, AnAreaRowOfFiveTokensStopsTheRead) {
    MapFileReader map;
    std::string error;
    EXPECT_FALSE(map.Read(MapFixture("bad-row.mp"), &error));
    // The message repeats the refused row with its blanks. The row has five tokens: bss, 0, 10, 16
    // and words.
    EXPECT_EQ(error, "Invalid Token Count in .mp file: bss       0     10        16 words");
    // What came before the row stays.
    EXPECT_EQ(ByName(map, "_main")->size, 0x11);
    // The refused row must not leave a half-filled instance behind.
    EXPECT_EQ(map.InstanceCount(MapArea::Bss), 0u);
}

TEST(MapFileReader, AMapEndingAfterAnAreaHeadingIsInvalid) {
    const std::string path = ScratchFolder() + "cut.mp";
    WriteFileBytes(path, "Area               Addr   Size\r\n-----   ----\r\n");
    MapFileReader map;
    std::string error;
    EXPECT_FALSE(map.Read(path, &error));
    // The file ends where the first row should stand, so the row quoted after the colon is empty.
    EXPECT_EQ(error, "Invalid Token Count in .mp file: ");
}

TEST(MapFileReader, AMissingFileIsReportedAndEmptiesNothingElse) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(MapFixture("b620.mp")));
    const std::string path = ScratchFolder() + "none.mp";
    std::string error;
    EXPECT_FALSE(map.Read(path, &error));
    EXPECT_EQ(error, "Cannot open map file " + path);
    map.Clear();
    EXPECT_EQ(map.Modules().size(), 0u);
    EXPECT_EQ(map.InstanceCount(MapArea::Text), 0u);
    // Addresses go back to NoAddress, whereas the stack start goes back to plain 0.
    EXPECT_EQ(map.XcallAddress(), MapFileReader::NoAddress);
    EXPECT_EQ(map.XdataStackStart(), 0u);
}

TEST(MapFileReader, SurvivesMutatedMaps) {
    const std::string path = ScratchFolder() + "fuzz.mp";
    MutationFuzzOptions options;
    options.iterations = 1000;
    options.maxLength = 2048;
    // Pieces the reader's parsing depends on: the heading, the dashed line, area names, separators
    // and numbers around the limits of 32 bits, such as 7FFFFFFF and 80000000.
    options.dictionary = {"Area",       "\n----\n", " text2 ", " iramh ", " FFFFFFFF ", " 7FFFFFFF ",
                          " 80000000 ", " = ",      "__xspl",  "@",       "\r\n",       "\t"};
    const std::vector<std::string> seeds = {ReadFileBytes(MapFixture("instances.mp")),
                                            ReadFileBytes(MapFixture("b620.mp"))};
    // Each round overwrites the same scratch file and reads it with a fresh reader, so nothing
    // carries over from one mutated map to the next.
    RunMutationFuzz(seeds, options, [&](std::string_view text) {
        WriteFileBytes(path, std::string(text));
        MapFileReader map;
        // The result is ignored because a mutated map may rightly be refused. The look-ups below
        // must cope with whatever a broken-off read has left.
        map.Read(path);
        MapExtent extent;
        // Besides ordinary addresses, the list has 0x185, a gap in the unmutated instances.mp, and
        // the extremes -1 and 0x7FFFFFFF. Only completing the calls matters here, not what they
        // find.
        for (int32_t address : {0, 0x100, 0x185, 0x2020, -1, 0x7FFFFFFF}) {
            map.FindSymbolByAddress(MapMemoryClass::Code, address);
            map.GetExtentAt(MapMemoryClass::Code, address, extent);
        }
        // However the rows are damaged, no symbol may end up with a negative size. A failing
        // ASSERT_GE returns from the lambda only, which must therefore return void.
        for (const auto& module : map.Modules())
            for (const auto& symbols : module->symbols)
                for (const MapSymbol* symbol : symbols)
                    ASSERT_GE(symbol->size, 0);
    });
}

} // namespace
} // namespace qor::test

// The Build Report's rows: the map's areas by memory class with their address forms, the
// ordering by start text with TOTAL rows first, the embedded image's rows, the list with its
// headings, and the stand-alone forms (relocatable areas and an absolute program with trace).
#include "buildsys/BuildReport.h"

#include "tests/buildsys/support/MapText.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qor::test {
namespace {

using Rows = std::vector<std::string>;

// The request and the rows live as long as the test, so a second Run keeps the request fields set
// before and has to replace the rows of the first.
struct ProjectReport : ::testing::Test {
    std::string folder = ScratchFolder();
    ProjectReportRequest request;
    BuildReportRows rows;
    std::string error;

    bool Run(const std::vector<MapRow>& areas, const std::string& definitions = "") {
        // The map is written next to the output image with the extension .mp, which is where the
        // report looks for it. The temporary stream is closed at the end of the statement, before
        // the report reads the file.
        std::ofstream(folder + "prog.mp", std::ios::binary) << MapText(areas, definitions);
        request.outputImagePath = folder + "prog.bin";
        return BuildProjectReport(request, rows, error);
    }
};

TEST(ReportRowForms, AddressShortRelocatableAndTotal) {
    // Fields are name, start, end and size, separated by bars. The end is the first address after
    // the area: 0x0400 plus 0x120 gives 0520, with the upper 16 bits printed before the colon.
    EXPECT_EQ(ReportAddressRow("CODE", 0x00010400, 0x120), "CODE|0001:0400|0001:0520|0120");
    // An upper half of FFFF stands for an unknown page and is printed as asterisks.
    EXPECT_EQ(ReportAddressRow("X", 0xFFFF1000, 0x10), "X|****:1000|****:1010|0010");
    // Short addresses wrap at 16 bits: FFF0 plus 0x20 is 0x10010, printed as 0010.
    EXPECT_EQ(ReportShortRow("IDATA", 0xFFF0, 0x20), "IDATA|FFF0|0010|0020");
    EXPECT_EQ(ReportRelocatableRow("text", 0x120), "text|-- reloc --||0120");
    EXPECT_EQ(ReportTotalRow(0x30), "||TOTAL:|0030");
}

TEST_F(ProjectReport, MapAreasBySectionSortedByStartText) {
    request.externalRamBase = 0x04000000;
    // text1 is listed before text, yet the rows come out by address, and const has size 0 and gets
    // no row. The bss offset 0x100 is added to the external RAM base and shows as 0400:0100.
    ASSERT_TRUE(Run({{"text1", 0x8000, 0x100},
                     {"text", 0x400, 0x200},
                     {"bss", 0x100, 0x40},
                     {"iram", 0x20, 0x10},
                     {"fram", 0x100, 0x20},
                     {"const", 0x600, 0}},
                    "__xsph = 0x400\r\n__xspl = 0x74\r\n"))
        << error;
    EXPECT_EQ(rows.Section(ReportSection::Rom),
              (Rows{"CODE|0000:0400|0000:0600|0200", "CODE|0000:8000|0000:8100|0100"}));
    EXPECT_EQ(rows.Section(ReportSection::Ram), (Rows{"XDATA|0400:0100|0400:0140|0040"}));
    EXPECT_EQ(rows.Section(ReportSection::Iram), (Rows{"IDATA|0020|0030|0010"}));
    EXPECT_EQ(rows.Section(ReportSection::FastRam), (Rows{"FASTDATA|08E8:0100|08E8:0120|0020"}));
    // The stack top is put together from the two map symbols, __xsph for the page and __xspl for
    // the offset.
    EXPECT_EQ(rows.stackTop, "0400:0074");
    EXPECT_EQ(rows.mapPath, folder + "prog.mp");
    EXPECT_TRUE(rows.withProject);
}

TEST_F(ProjectReport, ListShowsFastRamOnlyWithRows) {
    ASSERT_TRUE(Run({{"text", 0x400, 0x200}, {"iram", 0x20, 0x10}}));
    // An empty row separates two sections. RAM keeps its heading although it has no areas, but
    // fast RAM is left out, heading included.
    const std::vector<std::vector<std::string>> expected = {
        {"ROM"},  {"CODE", "0000:0400", "0000:0600", "0200"}, {}, {"RAM"}, {},
        {"IRAM"}, {"IDATA", "0020", "0030", "0010"}};
    EXPECT_EQ(rows.ListRows(), expected);
}

TEST_F(ProjectReport, EmbeddedImageRows) {
    struct Case {
        const char* name;
        int32_t kernelXdata;
        const char* ram;
    };
    // The RAM row takes three forms. With kernelXdata 0 it holds dashes and size 0000. With 0x2000
    // it ends at the external RAM base, shown as 0400:0800, and question marks stand for the start
    // offset and the size. With 0x04000800 it shows the 0x800 bytes from offset 0.
    const Case cases[] = {
        {"no kernel XDATA", 0, "Image|--------|--------|0000"},
        {"kernel XDATA in the first page", 0x2000, "Image|0000:????|0400:0800|????"},
        {"kernel XDATA above", 0x04000800, "Image|0000:0000|0000:0800|0800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.externalRamBase = 0x04000800;
        request.image.kind = 1;
        request.image.codeStart = 0x1000;
        request.image.kernelXdata = c.kernelXdata;
        // The map has no areas, so the image's rows are the only ones. Because rows is reused for
        // each case, the report must empty it first or the ROM rows would pile up.
        ASSERT_TRUE(Run({}));
        EXPECT_EQ(rows.Section(ReportSection::Rom), (Rows{"Image|0000:0000|0000:1000|1000"}));
        EXPECT_EQ(rows.Section(ReportSection::Ram), (Rows{c.ram}));
    }
}

TEST_F(ProjectReport, MissingMapIsAnError) {
    // No map is written for this path, which is why the report is called directly: Run would
    // create one and set another image path.
    request.outputImagePath = folder + "dir with blanks/prog.bin";
    EXPECT_FALSE(BuildProjectReport(request, rows, error));
    EXPECT_NE(error.find("prog.mp"), std::string::npos) << error;
}

TEST(StandaloneReport, RelocatableAreasWithTotalsFirst) {
    StandaloneMemoryUse use;
    use.relocatable = true;
    // Names are matched ignoring case, so DATA counts as RAM, while an unknown name such as other
    // gets no row and is in neither total.
    use.areas = {{"text", 0x120}, {"DATA", 0x30}, {"iram", 0x8}, {"other", 0x99}};
    BuildReportRows rows;
    BuildStandaloneReport(use, rows);
    // Both totals stand in the ROM section, first code with 0x120 and then data with 0x30. The 8
    // bytes of iram are not added to either.
    EXPECT_EQ(rows.Section(ReportSection::Rom), (Rows{"||TOTAL:|0120", "||TOTAL:|0030", "text|-- reloc --||0120"}));
    EXPECT_EQ(rows.Section(ReportSection::Ram), (Rows{"DATA|-- reloc --||0030"}));
    EXPECT_EQ(rows.Section(ReportSection::Iram), (Rows{"iram|-- reloc --||0008"}));
    EXPECT_FALSE(rows.withProject);
}

TEST(StandaloneReport, AbsoluteProgramWithTrace) {
    StandaloneMemoryUse use;
    use.codeStart = 0x400;
    use.codeSize = 0x100;
    use.idataStart = 0x20;
    use.idataSize = 0x10;
    use.xdataStart = 0x200;
    use.xdataSize = 0x40;
    // The page is the upper half of the XDATA address, so start 0x200 is shown as 0400:0200.
    use.xdataPage = 0x400;
    use.trace = true;
    use.traceDriverStart = 0x500;
    use.traceDriverSize = 0x80;
    use.traceFifoStart = 0x04000400;
    use.traceFifoSize = 0x100;
    BuildReportRows rows;
    BuildStandaloneReport(use, rows);
    // The first total is code plus trace driver, 0x100 + 0x80 = 0x180; the second is XDATA plus
    // FIFO, 0x40 + 0x100 = 0x140.
    EXPECT_EQ(rows.Section(ReportSection::Rom), (Rows{"||TOTAL:|0180", "||TOTAL:|0140", "CODE|0000:0400|0000:0500|0100",
                                                      "trace driver|0000:0500|0000:0580|0080"}));
    EXPECT_EQ(rows.Section(ReportSection::Ram),
              (Rows{"XDATA|0400:0200|0400:0240|0040", "trace fifo|0400:0400|0400:0500|0100"}));
    EXPECT_EQ(rows.Section(ReportSection::Iram), (Rows{"IDATA|0020|0030|0010"}));

    // A FIFO in the code space with an XDATA page set is counted with the code.
    use.traceFifoStart = 0x600;
    use.xdataPageSet = true;
    // The same rows object is filled again, so the call has to drop the earlier rows. The FIFO
    // moves from RAM to ROM, and the code total grows to 0x100 + 0x80 + 0x100 = 0x280.
    BuildStandaloneReport(use, rows);
    EXPECT_EQ(rows.Section(ReportSection::Rom),
              (Rows{"||TOTAL:|0280", "CODE|0000:0400|0000:0500|0100", "trace driver|0000:0500|0000:0580|0080",
                    "trace fifo|0000:0600|0000:0700|0100"}));
    EXPECT_EQ(rows.Section(ReportSection::Ram), (Rows{"XDATA|0400:0200|0400:0240|0040"}));
}

} // namespace
} // namespace qor::test

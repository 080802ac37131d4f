// The device list: the text table and CSV writers over a catalogue, and qorflash devlist on the
// description fixtures.
#include "programmer/DeviceListExport.h"
#include "programmer/FlashDriverSet.h"
#include "tests/programmer/support/QorflashRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// Splits text at each CR LF and drops the terminators. Text that ends in CR LF yields no extra
// empty line, because start then equals the size: "a\r\n\r\n" gives "a" and "". Empty text gives
// no lines, so callers check the count before indexing. A tail without CR LF fails the test and is
// left out.
Lines CrLfLines(const std::string& text) {
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        // EXPECT_NE does not stop the function, so the loop must end here: npos + 2 wraps to 1 and
        // the scan would start over without end.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(DeviceList, CsvQuotesCellsHoldingSeparatorsOrQuotes) {
    CsvOutput csv;
    const std::vector<size_t> widths = {0, 0, 0};
    csv.WriteHeader({"Type", "Manufacturer", "Device"}, widths);
    // The separator inside A;B forces quotes around the cell, and quotes inside a cell are doubled
    // as well. Spaces alone would not tell, since the cell holding one also holds quotes.
    csv.WriteRow({"NAND", "A;B", "say \"hi\""}, widths);
    // An empty cell stays empty and unquoted, so the row begins with the separator.
    csv.WriteRow({"", "plain", "x"}, widths);
    EXPECT_EQ(csv.Text(), "Type;Manufacturer;Device\r\nNAND;\"A;B\";\"say \"\"hi\"\"\"\r\n;plain;x\r\n");
}

TEST(DeviceList, RowsSortByteByByteAndEqualRowsKeepTheirOrder) {
    FlashDeviceCatalog catalog;
    const std::string* file = catalog.AddFile("x.TDF");
    FlashManufacturer* maker = catalog.AddManufacturer({"Maker"});
    std::string warnings;
    // Upper case (41, 42) comes before lower case (61, 62) in byte order, hence A, B, a, a, b. The
    // name given twice must be listed twice; equal rows are not merged.
    for (const char* name : {"b", "B", "a", "A", "a"}) {
        FlashDeviceEntry entry;
        entry.file = file;
        entry.manufacturer = maker;
        entry.kind = FlashDeviceKind::Serial;
        entry.name = name;
        catalog.AddEntry(std::move(entry), warnings);
    }
    FlashDeviceEntry other;
    other.file = file;
    other.manufacturer = maker;
    // Kind 9 is listed as [unknown]. Its '[' (5B) is above the 'D' (44) of DataFlash, so the row
    // belongs last.
    other.kind = 9;
    other.name = "Z";
    catalog.AddEntry(std::move(other), warnings);
    CsvOutput csv;
    ListDevices(catalog, csv);
    EXPECT_EQ(CrLfLines(csv.Text()),
              (Lines{"Type;Manufacturer;Device", "DataFlash;Maker;A", "DataFlash;Maker;B", "DataFlash;Maker;a",
                     "DataFlash;Maker;a", "DataFlash;Maker;b", "[unknown];Maker;Z"}));
}

TEST(DeviceList, TextTableMatchesItsGoldenFile) {
    const std::string out = test::ScratchFolder() + "list.txt";
    const test::ProgramResult result =
        test::RunQorflash({"devlist", "--driver-dir", test::FixturePath("tdf/table"), "-o", out});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    const std::string text = test::ReadFileBytes(out);
    EXPECT_EQ(text, test::ReadFileBytes(test::FixturePath("tdf/table.txt")));
    // Widths 9, 12 and 6: the header row is 35 characters, its underline 11 + 14 + 8.
    const Lines lines = CrLfLines(text);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3].size(), 35u);
    EXPECT_EQ(lines[4], std::string(33, '='));
}

TEST(DeviceList, CsvOfTheGoodDescriptions) {
    const std::string out = test::ScratchFolder() + "d.csv";
    const test::ProgramResult result =
        test::RunQorflash({"devlist", "--csv", "--driver-dir", test::FixturePath("tdf/good"), "-o", out});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const Lines lines = CrLfLines(test::ReadFileBytes(out));
    // Guards both lines[0] and begin() + 1 below.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Type;Manufacturer;Device");
    // The header is taken off before the order check: "Type" sorts after "(Q)SPI NOR", the first
    // row, and would break it.
    const Lines rows(lines.begin() + 1, lines.end());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(rows, (Lines{"(Q)SPI NOR;Winbond;W25Q256", "(Q)SPI NOR;Winbond;W25Q256FV", "(Q)SPI NOR;Winbond;W25Q256JV",
                           "(Q)SPI NOR;Winbond;W25Q64", "DataFlash;ATMEL;AT25640", "DataFlash;ATMEL;AT45DB041",
                           "NAND;GENERIC_NAND;ONFI", "par. NOR;AMD;S29AL008B", "par. NOR;AMD;S29AL016B",
                           "par. NOR;AMD;S29GL064"}));
}

TEST(DeviceList, BadDescriptionsAreReportedAndTheGoodOnesListed) {
    const std::string out = test::ScratchFolder() + "d.csv";
    const test::ProgramResult result =
        test::RunQorflash({"devlist", "--csv", "--driver-dir", test::FixturePath("tdf/bad"), "-o", out});
    // One bad description is enough for status 1, yet the list is still written, as the rows
    // checked at the end show.
    EXPECT_EQ(result.exitStatus, 1);
    // Searched as one string, so the three messages must follow each other in this order under a
    // single heading for the file.
    EXPECT_NE(result.errors.find("Error(s) in bad.TDF:\n"
                                 "NOSIZE: Missing DeviceSize\n"
                                 "BADTYPE: Invalid Type FLASH\n"
                                 "SIGNED: Invalid AddressBytes -3\n"),
              std::string::npos)
        << result.errors;
    // Only the file name and line number are fixed here; the wording of the parse message is left
    // open.
    EXPECT_NE(result.errors.find("unreadable.tdf\n  line 1: "), std::string::npos) << result.errors;
    EXPECT_EQ(CrLfLines(test::ReadFileBytes(out)),
              (Lines{"Type;Manufacturer;Device", "DataFlash;ATMEL;AT25640", "DataFlash;ATMEL;AT45DB041",
                     "DataFlash;Broken;FINE", "NAND;GENERIC_NAND;ONFI"}));
}

TEST(DeviceList, FailuresAndUsage) {
    const std::string folder = test::ScratchFolder();
    const std::string out = folder + "d.txt";
    // The folder holds no descriptions yet, which is a failed run (status 1) and not a usage error
    // (status 2).
    test::ProgramResult result = test::RunQorflash({"devlist", "--driver-dir", folder, "-o", out});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find("No TDF Files in " + folder), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written without descriptions";

    // The descriptions are good, so only the output can fail: its parent folder does not exist and
    // is not created.
    result =
        test::RunQorflash({"devlist", "--driver-dir", test::FixturePath("tdf/good"), "-o", folder + "missing/d.txt"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find("cannot write"), std::string::npos);

    // In turn: no command, no options, no output file, -o without its value, an unknown option, an
    // unknown command. The third names a folder without descriptions and still gives 2, so the
    // arguments are judged before the folder.
    for (const Lines& usage : {Lines{}, Lines{"devlist"}, Lines{"devlist", "--driver-dir", folder},
                               Lines{"devlist", "-o"}, Lines{"devlist", "--bogus"}, Lines{"burn"}}) {
        result = test::RunQorflash(usage);
        EXPECT_EQ(result.exitStatus, 2) << usage.size();
        EXPECT_NE(result.errors.find("usage: qorflash"), std::string::npos);
    }
}

} // namespace
} // namespace qor

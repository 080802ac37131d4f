// Binary import: the generated source line by line for tables of a few sizes, the names
// proposed and accepted, the failures of the writer, and the Kyv assembler taking the output.
#include "buildsys/BinaryImport.h"

#include "common/TextHelpers.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::test {
namespace {

std::string Bytes(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(i + 1);
    return bytes;
}

TEST(BinImport, HeaderAndTableLines) {
    const std::string text = AsmDumpText("/home/u/data.bin", "CONSTUPPER", "data", Bytes(3));
    EXPECT_EQ(text, ";\r\n; Binary Dump of /home/u/data.bin\r\n;\r\n\tSEGMENT\tCONSTUPPER\r\n_data:\r\n"
                    "\tPUBLIC _data\r\n\tdw\t0x0201, 0x0003\r\n");
}

TEST(BinImport, SixteenWordsPerLine) {
    struct Case {
        size_t bytes;
        size_t dwLines;
        std::string last;
    };
    const Case cases[] = {
        {1, 1, "\tdw\t0x0001"},
        {2, 1, "\tdw\t0x0201"},
        {64, 2,
         "\tdw\t0x2221, 0x2423, 0x2625, 0x2827, 0x2A29, 0x2C2B, 0x2E2D, 0x302F, 0x3231, 0x3433, 0x3635, "
         "0x3837, 0x3A39, 0x3C3B, 0x3E3D, 0x403F"},
        {65, 3, "\tdw\t0x0041"},
        {0, 0, "\tPUBLIC _t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<std::string> lines = SplitCrLfLines(AsmDumpText("t.bin", "CONST", "t", Bytes(c.bytes)));
        ASSERT_EQ(lines.size(), 6 + c.dwLines);
        EXPECT_EQ(lines.back(), c.last);
        for (size_t i = 6; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 4 + 16 * 6 + 15 * 2) << lines[i];
    }
}

TEST(BinImport, Names) {
    EXPECT_EQ(SymbolNameFromTitle("my-data"), "my_data");
    EXPECT_EQ(SymbolNameFromTitle("Sound 1 (\xE4)"), "Sound_1____");
    EXPECT_EQ(SymbolNameFromTitle("ok_Name9"), "ok_Name9");
    EXPECT_TRUE(IsValidSymbolName("_x9"));
    EXPECT_FALSE(IsValidSymbolName(""));
    EXPECT_FALSE(IsValidSymbolName("my-data"));
    EXPECT_FALSE(IsValidSymbolName("a\xE4"));
    EXPECT_EQ(DestinationWithExtension("table"), "table.s");
    EXPECT_EQ(DestinationWithExtension("table.inc"), "table.inc");
    EXPECT_EQ(DestinationWithExtension("table."), "table.");
}

BinaryImportRequest Request(const std::string& folder, const std::string& source) {
    BinaryImportRequest request;
    request.sourcePath = folder + source;
    request.segment = "CONST";
    request.symbol = "table";
    request.outputPath = folder + "table.s";
    request.destination = "table.s";
    return request;
}

TEST(BinImport, WriterFailures) {
    const std::string folder = ScratchFolder();
    std::string message = "old";

    EXPECT_FALSE(WriteAsmDump(Request(folder, "missing.bin"), message));
    EXPECT_EQ(message, "Can't open " + folder + "missing.bin");

    WriteFileBytes(folder + "empty.bin", "");
    EXPECT_FALSE(WriteAsmDump(Request(folder, "empty.bin"), message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadFileBytes(folder + "table.s"), "");

    WriteFileBytes(folder + "data.bin", "\x01\x02");
    BinaryImportRequest request = Request(folder, "data.bin");
    request.outputPath = folder + "no-such-folder/table.s";
    request.destination = "no-such-folder/table.s";
    EXPECT_FALSE(WriteAsmDump(request, message));
    EXPECT_EQ(message, "Can't create no-such-folder/table.s");
}

TEST(BinImport, ReplacesAnExistingSource) {
    const std::string folder = ScratchFolder();
    WriteFileBytes(folder + "data.bin", "\x01\x02");
    WriteFileBytes(folder + "table.s", "old text that is longer than the new one, all of it to go\r\n");
    std::string message;
    ASSERT_TRUE(WriteAsmDump(Request(folder, "data.bin"), message)) << message;
    EXPECT_EQ(ReadFileBytes(folder + "table.s"), AsmDumpText(folder + "data.bin", "CONST", "table", "\x01\x02"));
}

// The Kyv assembler takes the generated source in every segment, and the object exports the
// table's symbol.
TEST(BinImport, OutputAssemblesWithKyvasm) {
    const std::string folder = ScratchFolder();
    WriteFileBytes(folder + "my-data.bin", Bytes(65));
    for (std::string_view segment : BinaryImportSegments) {
        SCOPED_TRACE(segment);
        BinaryImportRequest request = Request(folder, "my-data.bin");
        request.segment = std::string(segment);
        request.symbol = "my_data";
        request.outputPath = folder + "my-data.s";
        std::string message;
        ASSERT_TRUE(WriteAsmDump(request, message)) << message;
        for (const char* chip : {"QORA420", "QORC242"}) {
            SCOPED_TRACE(chip);
            ProgramResult run = RunProgram({{KYVASM_PROGRAM, "-t", chip, "-o", folder, "my-data.s"}, folder, {}});
            EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
            std::vector<std::string> lines;
            AppendOutputLines(run.output, lines);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "0 error(s) 0 warning(s)") << run.output;
            // 65 bytes are 33 words, all in the table's segment under the exported label.
            const std::string object = ReadFileBytes(folder + "my-data.o");
            EXPECT_NE(object.find(" size 0021 "), std::string::npos) << object;
            EXPECT_NE(object.find("S _my_data Def0000"), std::string::npos) << object;
        }
    }
}

} // namespace
} // namespace qor::test

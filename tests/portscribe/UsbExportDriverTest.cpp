// portscribe-export: the object file it writes links into a Kyv image (kyvbind places the
// block in const and the image holds its words), every kind equals the export the preview
// saves, and a configuration or an output that fails leaves no file that looks valid.
#include "common/VersionInfo.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/ExportText.h"
#include "portscribe/UcfFile.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor::portscribe::test {
namespace {

// Runs the exporter as a separate program and judges it by its exit status, its error text and the
// files it leaves behind. Export supplies the command line for one kind, configuration and output
// path. The link tests export the raw block as well and hand it to ExpectLinkedBlock, which links
// the object and looks for the same bytes in the map and the image. Another test rebuilds each
// export in this process and compares whole files. Paths are made by plain concatenation, so the
// scratch folder name has to end in a separator.
qor::test::ProgramResult Export(const std::string& kind, const std::string& config, const std::string& output) {
    qor::test::ProgramRequest request;
    request.argv = {PORTSCRIBE_EXPORT_PROGRAM, "--kind", kind, config, "-o", output};
    return qor::test::RunProgram(request);
}

// Links the object with a small program that refers to its symbol (so the linker takes the
// block's module) and checks the map and the image against the raw block.
void ExpectLinkedBlock(const std::string& folder, const std::string& object, const std::string& module,
                       const std::string& block) {
    // The linker runs inside the folder and is given bare file names, so the start-up and main
    // objects have to lie there first. Overwriting lets the copy succeed when they are already
    // present.
    for (const char* name : {"crt.o", "main.o"})
        std::filesystem::copy_file(qor::test::FixturePath(std::string("link/") + name), folder + name,
                                   std::filesystem::copy_options::overwrite_existing);
    qor::test::ProgramRequest link;
    // The object path is resolved against the working folder set below, which is why callers pass
    // "out/usb.o" or "usb.o" without the folder.
    link.argv = {KYVBIND_PROGRAM, "-o", "image.bin", "-f", "bin", "-u", "crt.o", "-m", "image.mp", "main.o", object};
    link.workingFolder = folder;
    const auto linked = qor::test::RunProgram(link);
    ASSERT_EQ(linked.exitStatus, 0) << linked.output << linked.errors;

    const std::string map = qor::test::ReadFileBytes(folder + "image.mp");
    // The map counts in 16-bit words, while the block is held in bytes. A block of 600 bytes gives
    // 300 words, and the row then shows the size as 12c in hex and 300 in decimal.
    const size_t words = block.size() / 2;
    char row[96];
    std::snprintf(row, sizeof row, "           const     404    %3zx       %3zu words (CON,REL,ROM)\r\n", words, words);
    EXPECT_NE(map.find(row), std::string::npos) << map;
    EXPECT_NE(map.find(module), std::string::npos) << map;
    EXPECT_NE(map.find("   00404  _UsbDescriptorInfo\r\n"), std::string::npos) << map;
    const std::string image = qor::test::ReadFileBytes(folder + "image.bin");
    // The map address 404 is a hexadecimal word address, so the block starts at byte 0x808 of the
    // image. The size is asserted first because substr throws when its start lies past the end of
    // the string.
    ASSERT_GE(image.size(), 0x404 * 2 + block.size());
    EXPECT_EQ(image.substr(0x404 * 2, block.size()), block);
}

TEST(UsbExportDriver, TheObjectFileLinksIntoAKyvImage) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string config = qor::test::FixturePath("hs_full.ucf");
    // The exporter does not create missing folders, so the target folder has to exist before the
    // first call.
    std::filesystem::create_directories(folder + "out");
    ASSERT_EQ(Export("obj", config, folder + "out/usb.o").exitStatus, 0);
    ASSERT_EQ(Export("bin", config, folder + "out/usb.bin").exitStatus, 0);
    const std::string block = qor::test::ReadFileBytes(folder + "out/usb.bin");
    ASSERT_FALSE(block.empty());
    // The map names a module by object file and source. For an exported object the source part
    // comes from the configuration, hs_full, whereas in the assembler test below it is the name of
    // the .s file.
    ExpectLinkedBlock(folder, "out/usb.o", "usb.o:hs_full.s", block);
}

// The annotated source is what the firmware assembles: our assembler must make the same words
// of it as the converter does.
TEST(UsbExportDriver, TheAssemblerSourceAssemblesToTheSameBlock) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string config = qor::test::FixturePath("hs_full.ucf");
    ASSERT_EQ(Export("asm", config, folder + "usb.s").exitStatus, 0);
    ASSERT_EQ(Export("bin", config, folder + "usb.bin").exitStatus, 0);
    qor::test::ProgramRequest assemble;
    assemble.argv = {KYVASM_PROGRAM, "-o", folder, folder + "usb.s"};
    const auto assembled = qor::test::RunProgram(assemble);
    ASSERT_EQ(assembled.exitStatus, 0) << assembled.output << assembled.errors;
    // The exit status alone would not reveal warnings, so the summary line is checked too.
    EXPECT_NE(assembled.output.find("0 error(s) 0 warning(s)"), std::string::npos) << assembled.output;
    ExpectLinkedBlock(folder, "usb.o", "usb.o:usb.s", qor::test::ReadFileBytes(folder + "usb.bin"));
}

TEST(UsbExportDriver, EveryKindEqualsTheExportThePreviewSaves) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string config = qor::test::FixturePath("midi16.ucf");
    const UcfFileRead read = ReadConfigFile(config);
    ASSERT_EQ(read.status, UcfFileStatus::Loaded);
    ScriptedPrompt prompt;
    // One set serves all the kinds, so building one export must not alter what the next one
    // produces.
    auto set = BuildDescriptorSet(read.content.record, prompt);
    ASSERT_NE(set, nullptr);
    for (const auto& [name, kind] : std::vector<std::pair<std::string, ExportKind>>{{"asm", ExportKind::Assembler},
                                                                                    {"blk", ExportKind::Block},
                                                                                    {"c", ExportKind::CArray},
                                                                                    {"bin", ExportKind::Binary},
                                                                                    {"inc", ExportKind::Equates},
                                                                                    {"obj", ExportKind::Object}}) {
        SCOPED_TRACE(name);
        const auto result = Export(name, config, folder + "export." + name);
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
        // The arguments mirror what the program derives by itself: the title is the
        // configuration's file name without extension, and the version is the current one, not a
        // frozen text, because the program was built with it.
        const ExportOutput output = BuildExportText(
            *set, kind, "midi16", ExportSymbolName(read.content.record.SymbolName), GetProgramVersionText());
        EXPECT_EQ(qor::test::ReadFileBytes(folder + "export." + name), output.FileContent());
    }
}

TEST(UsbExportDriver, FailuresWriteNothingAndKeepAnOldFile) {
    const std::string folder = qor::test::ScratchFolder();
    // A configuration that does not pass the checks, one that cannot be read, bad usage.
    std::string invalid = qor::test::ReadFileBytes(qor::test::FixturePath("fs_only.ucf"));
    // The extra line leaves the rest of the fixture intact, so the file still loads and the
    // missing vendor id is what the checks reject.
    invalid += "VendorID=0\r\n";
    qor::test::WriteFileBytes(folder + "invalid.ucf", invalid);
    qor::test::WriteFileBytes(folder + "old.c", "old content");
    const auto rejected = Export("c", folder + "invalid.ucf", folder + "old.c");
    EXPECT_EQ(rejected.exitStatus, 2);
    EXPECT_NE(rejected.errors.find("Error 2004: Vendor ID not specified"), std::string::npos) << rejected.errors;
    // The old content must survive, so the configuration has to be checked before the output is
    // opened for writing.
    EXPECT_EQ(qor::test::ReadFileBytes(folder + "old.c"), "old content");

    // An unreadable configuration and an unknown kind share exit status 2 with the rejected one.
    // Both calls aim at the same new file, so one existence check afterwards covers them.
    EXPECT_EQ(Export("c", folder + "missing.ucf", folder + "new.c").exitStatus, 2);
    EXPECT_EQ(Export("pdf", qor::test::FixturePath("fs_only.ucf"), folder + "new.c").exitStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(folder + "new.c"));

    const auto unwritable = Export("c", qor::test::FixturePath("fs_only.ucf"), folder + "no/such/folder/usb.c");
    // Status 1 sets a failed write apart from the bad input and bad usage that give 2.
    EXPECT_EQ(unwritable.exitStatus, 1);
    EXPECT_NE(unwritable.errors.find("Unable to create File!"), std::string::npos);
}

} // namespace
} // namespace qor::portscribe::test

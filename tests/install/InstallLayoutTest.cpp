// The build tree is laid out as an installation, and `cmake --install` writes the same layout
// under a prefix: every program in bin/, the run-time libraries the link of every program needs
// in lib/, the other installation folders beside them. A first assembler project (the fixture
// first/, as New Project writes it with a chip chosen and one source added) is built by the
// qorbuild of the build tree for each chip family and by an installed one; its image is read
// back with objcopy, which nobody here wrote.
#include "platform/InstallFolders.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/kyvcore/KyvRun.h"
#include "tests/support/kyvcore/KyvWordDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string BuildTree = std::string(QOR_BUILD_TREE) + "/";
const std::string BuildBin = BuildTree + "bin/";

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool IsExecutable(const std::string& path) {
    return fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0;
}

// The lines of a text library from ".start" to ".end", one entry per module.
std::vector<std::vector<std::string>> Modules(const std::string& library) {
    std::vector<std::vector<std::string>> modules;
    for (const std::string& line : test::SplitCrLfLines(test::ReadFileBytes(library))) {
        if (line == ".start")
            modules.emplace_back();
        else if (!modules.empty() && line != ".end")
            modules.back().push_back(line);
    }
    return modules;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The fixture project copied to a scratch folder with its chip set, as Project Settings does.
std::string FirstProject(const std::string& folder, const std::string& chip) {
    fs::copy(test::FixturePath("first"), folder, fs::copy_options::recursive);
    std::string project = test::ReadFileBytes(folder + "first.dcp");
    const std::string target = "[TARGET]\r\nQORB620\r\nQORB620\r\n";
    const size_t at = project.find(target);
    EXPECT_NE(at, std::string::npos);
    project.replace(at, target.size(), "[TARGET]\r\n" + chip + "\r\n" + chip + "\r\n");
    test::WriteFileBytes(folder + "first.dcp", project);
    fs::create_directories(folder + "build");
    return folder + "first.dcp";
}

test::ProgramResult RunTool(std::vector<std::string> argv, const std::string& folder = {}) {
    test::ProgramRequest request;
    request.argv = std::move(argv);
    request.workingFolder = folder;
    request.timeout = std::chrono::seconds(300);
    return test::RunProgram(request);
}

// The image as the flat words objcopy reads out of its Intel HEX file (low byte first).
std::vector<uint16_t> ImageWords(const std::string& hexFile, const std::string& folder) {
    const std::string binary = folder + "objcopy.bin";
    const test::ProgramResult copy = RunTool({"objcopy", "-I", "ihex", "-O", "binary", hexFile, binary});
    EXPECT_EQ(copy.exitStatus, 0) << copy.errors;
    const std::string bytes = test::ReadFileBytes(binary);
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return words;
}

// A linked image as the Kyv core of the tests runs it: QORCxxx instructions decoded from its words.
class ImageProgram final : public kyv::ProgramIf {
public:
    explicit ImageProgram(std::vector<uint16_t> words) : words_(std::move(words)) {}
    const kyv::Instruction* At(uint32_t address) const override {
        std::string why;
        if (address >= words_.size() ||
            !decoder_.Decode(address, words_.data() + address, words_.size() - address, decoded_, why))
            return nullptr;
        return &decoded_;
    }
    bool Word(uint32_t address, uint16_t& value) const override {
        if (address >= words_.size())
            return false;
        value = words_[address];
        return true;
    }

private:
    std::vector<uint16_t> words_;
    kyv::WordDecoder decoder_{kyv::chip::Cxxx};
    mutable kyv::Instruction decoded_;
};

// External memory that reads as zeros and no I/O: the start-up and a C call need neither.
class QuietWorld final : public kyv::MachineWorldIf {
public:
    uint16_t UnwrittenXdata(uint32_t) override { return 0; }
    uint16_t ReadPort(uint16_t) override { return 0; }
    void WritePort(uint16_t, uint16_t) override {}
};

class NoExternalCode final : public kyv::ExternalCodeIf {
public:
    bool Run(kyv::Machine&, uint32_t, std::string&) override { return false; }
};

// The address of a symbol in a map file, or -1.
long MapAddress(const std::string& map, const std::string& symbol) {
    for (const std::string& line : test::SplitCrLfLines(map)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() == 2 && words[1] == symbol)
            return std::stol(words[0], nullptr, 16);
    }
    return -1;
}

TEST(InstallLayout, BuildTreeHoldsEveryProgramAndFolder) {
    for (const std::string& program : Words(QOR_INSTALLED_PROGRAMS))
        EXPECT_TRUE(IsExecutable(BuildBin + program)) << program;
    // The test tree's fixtures sit beside the programs they stand in for.
    for (const char* fixture : {"kyvsim", "icppw", "iccomkyv"})
        EXPECT_TRUE(IsExecutable(BuildBin + fixture)) << fixture;

    // The IDE started from bin/ finds its installation in the build tree.
    const InstallFolders folders = DiscoverInstallFolders(BuildBin + "qorlan");
    EXPECT_EQ(folders.root, BuildTree);
    EXPECT_EQ(folders.bin, BuildBin);
    for (const std::string& folder :
         {folders.lib, folders.include, folders.drivers, folders.doc, folders.tools, folders.config})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    for (const char* library : {"libcrtkyv.a", "libsys.a", "libckyv.a", "libtrace.a"})
        EXPECT_TRUE(fs::is_regular_file(folders.lib + library)) << library;
    EXPECT_TRUE(fs::is_regular_file(folders.doc + "README.md"));
    // The Tools menu's links start the window programs of this same build.
    for (const char* program : {"portscribe", "glyphkiln"}) {
        if (fs::exists(BuildBin + program)) {
            EXPECT_EQ(fs::canonical(folders.tools + program), fs::canonical(BuildBin + program)) << program;
        }
    }
}

TEST(InstallLayout, StartUpLibraryHasAVariantPerChipFamily) {
    const std::vector<std::vector<std::string>> modules = Modules(BuildTree + "lib/libcrtkyv.a");
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0][2], "M crtkyv.s _TARGET_IC==C\?\?\?");
    EXPECT_EQ(modules[1][2], "M crtkyv.s !(_TARGET_IC==C\?\?\?)");
    for (const auto& module : modules) {
        EXPECT_TRUE(Holds(module, "S __boot_entry Def0000"));
        EXPECT_TRUE(Holds(module, "S _main Ref0000"));
    }
    // Only the QORCxxx link fills the configuration words.
    EXPECT_TRUE(Holds(modules[0], "S __crtKyv_ConfigDataV462 Def0000"));
    EXPECT_FALSE(Holds(modules[1], "S __crtKyv_ConfigDataV462 Def0000"));
    for (const char* library : {"libsys.a", "libckyv.a"})
        EXPECT_EQ(Modules(BuildTree + "lib/" + library).size(), 1u) << library;
}

// The program's link begins with the start-up: its entry at the code start, _main after it, and
// the words there are the start-up's own (LI R0,__xspl first).
TEST(InstallLayout, FirstProjectLinksOnEveryChipFamily) {
    struct Case {
        const char* chip;
        long codeStart;
    };
    for (const Case& c :
         {Case{"QORA420", 0x400}, Case{"QORB620", 0x400}, Case{"QORB710", 0x400}, Case{"QORC231", 0x400}}) {
        SCOPED_TRACE(c.chip);
        const std::string folder = test::ScratchFolder(c.chip);
        const std::string project = FirstProject(folder, c.chip);
        const test::ProgramResult build = RunTool({BuildBin + "qorbuild", "--rebuild", project}, folder);
        EXPECT_EQ(build.exitStatus, 0) << build.output << build.errors;
        EXPECT_NE(build.output.find("\nBuild completed 0 Error(s) 0 Warning(s)"), std::string::npos) << build.output;
        const std::string map = test::ReadFileBytes(folder + "build/first.mp");
        EXPECT_EQ(MapAddress(map, "__boot_entry"), c.codeStart) << map;
        EXPECT_GT(MapAddress(map, "_main"), c.codeStart);
        const std::vector<uint16_t> image = ImageWords(folder + "build/first.hex", folder);
        ASSERT_GT(image.size(), static_cast<size_t>(c.codeStart));
        EXPECT_EQ(image[static_cast<size_t>(c.codeStart)], 0xD048);
    }
}

// A first program that calls a C routine, as compiled C calls one: the start-up leaves the frame
// pointer at the stack's end, so the routine's frame links back to it and its return comes back
// after the call with the routine's value. On a QORCxxx the frame's size is counted from BP; a
// start-up that leaves BP unset gives a frame no core can make. Run on the Kyv instruction core
// of the tests, which shares nothing with the assembler.
TEST(InstallLayout, FirstProgramCallsACRoutineThroughTheStartUpsFrame) {
    const std::string folder = test::ScratchFolder("c-call");
    const std::string project = FirstProject(folder, "QORC231");
    test::WriteFileBytes(folder + "main.s", "\tPUBLIC\t_main\r\n\tEXTRN\t_seven\r\n\tSEGMENT\tCODE\r\n_main\r\n"
                                            "\tCLRW\tR1\r\n\tXCALL\t_seven\r\nLOOP\tINCW\tR1\r\n\tSJMP\tLOOP\r\n");
    test::WriteFileBytes(folder + "seven.c",
                         "int seven(void)\r\n{\r\n    int r;\r\n    r = 7;\r\n    return r;\r\n}\r\n");
    std::string text = test::ReadFileBytes(project);
    for (const std::string list : {"[FILES]\r\n", "[FILETREE]\r\n"}) {
        const size_t at = text.find(list);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + list.size(), list == "[FILES]\r\n" ? "seven.c\r\n" : "0;seven.c\r\n");
    }
    test::WriteFileBytes(project, text);
    const test::ProgramResult build = RunTool({BuildBin + "qorbuild", "--rebuild", project}, folder);
    ASSERT_EQ(build.exitStatus, 0) << build.output << build.errors;
    const std::string map = test::ReadFileBytes(folder + "build/first.mp");
    const long entry = MapAddress(map, "__boot_entry");
    const long main = MapAddress(map, "_main");
    ASSERT_GT(entry, 0) << map;
    ASSERT_GT(main, entry) << map;
    const ImageProgram program(ImageWords(folder + "build/first.hex", folder));

    QuietWorld world;
    kyv::Machine machine(true, world);
    machine.SetIram(kyv::SP, 0x200); // where the monitor leaves the IRAM stack
    machine.pc = static_cast<uint32_t>(entry);
    NoExternalCode external;
    // Past CLRW and the two words of the call: back in the program's loop.
    const kyv::RunOutcome outcome = kyv::RunUntil(machine, program, external, static_cast<uint32_t>(main + 3), 1000);
    EXPECT_TRUE(outcome.stopped) << outcome.refused;
    EXPECT_EQ(machine.Reg(1), 7u);
    EXPECT_EQ(machine.Iram(kyv::BP), machine.Iram(kyv::XSPL));
}

// The value of a definition line of a map file ("NAME = VALUE"), or -1.
long MapDefinition(const std::string& map, const std::string& name) {
    for (const std::string& line : test::SplitCrLfLines(map)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() == 3 && words[0] == name)
            return std::stol(words[2], nullptr, 16);
    }
    return -1;
}

// A project with trace on links with the trace library, and the entries its statements call
// write their records into the library's FIFO as the IDE reads them: the statement byte, then
// the value bytes low first (a C long its first word first), a text as its length and bytes.
// A C statement the IDE has not numbered (R7 still -1) writes nothing, and nothing is written
// while the IDE wants no records. Run on the Kyv instruction core of the tests, which shares
// nothing with the assembler.
TEST(InstallLayout, TracedProgramLinksWithTheTraceLibraryAndFillsItsFifo) {
    const std::string folder = test::ScratchFolder("traced");
    const std::string project = FirstProject(folder, "QORC231");
    std::string text = test::ReadFileBytes(project);
    const size_t at = text.find("[TRACE]\r\n0\r\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "[TRACE]\r\n1\r\n");
    test::WriteFileBytes(project, text);
    constexpr uint32_t TextAt = 0x7000;
    test::WriteFileBytes(folder + "main.s", "\tPUBLIC\t_main\r\n\tPUBLIC\t_done\r\n\tPUBLIC\t_quiet\r\n"
                                            "\tEXTRN\t___trace_entryC$R7R2$R1R3\r\n"
                                            "\tEXTRN\t___trace_entryS$R7R5R4$R0R1R2R3R4R5R6\r\n"
                                            "\tEXTRN\t__dp0h\r\n"
                                            "\tSEGMENT\tCODE\r\n_main\r\n"
                                            "\tLI\tR1,1234H\r\n\tTRACE\t\"v=%x\",R1\r\n"
                                            "\tLI\tR7,5\r\n\tLI\tR2,0BEEFH\r\n\tLCALL\t___trace_entryC$R7R2$R1R3\r\n"
                                            "\tLI\tR7,-1\r\n\tLCALL\t___trace_entryC$R7R2$R1R3\r\n"
                                            "\tLI\tR7,6\r\n\tLI\tR2,1234H\r\n\tLI\tR3,5678H\r\n"
                                            "\tLCALL\t___trace_entryC$R7R2$R1R3+2\r\n"
                                            "\tLI\tR7,7\r\n\tLI\tR4,__dp0h\r\n\tLI\tR5,7000H\r\n"
                                            "\tLCALL\t___trace_entryS$R7R5R4$R0R1R2R3R4R5R6+4\r\n"
                                            "_quiet\r\n\tLI\tR1,1\r\n\tTRACE\t\"q=%x\",R1\r\n"
                                            "_done\tSJMP\t_done\r\n");
    const test::ProgramResult build = RunTool({BuildBin + "qorbuild", "--rebuild", project}, folder);
    ASSERT_EQ(build.exitStatus, 0) << build.output << build.errors;
    EXPECT_EQ(build.output.find("libtrace.a"), std::string::npos) << build.output;
    const std::string map = test::ReadFileBytes(folder + "build/first.mp");
    const long entry = MapAddress(map, "__boot_entry");
    const long quiet = MapAddress(map, "_quiet");
    const long done = MapAddress(map, "_done");
    const long page = MapDefinition(map, "__dp0h");
    const long fifoLow = MapAddress(map, "___trace_fifo");
    ASSERT_GT(entry, 0) << map;
    ASSERT_GT(done, entry) << map;
    ASSERT_GE(page, 0) << map;
    ASSERT_GE(fifoLow, 0) << map;
    const uint32_t fifo = static_cast<uint32_t>(page) << 16 | (static_cast<uint32_t>(fifoLow) & 0xFFFF);
    const ImageProgram program(ImageWords(folder + "build/first.hex", folder));

    QuietWorld world;
    kyv::Machine machine(true, world);
    machine.SetIram(kyv::SP, 0x200);
    machine.pc = static_cast<uint32_t>(entry);
    machine.SetXdata(fifo, 0x10); // the build pane's enable bit
    machine.SetXdata(static_cast<uint32_t>(page) << 16 | TextAt, 'h' | 'i' << 8);
    NoExternalCode external;
    kyv::RunOutcome outcome = kyv::RunUntil(machine, program, external, static_cast<uint32_t>(quiet), 5000);
    ASSERT_TRUE(outcome.stopped) << outcome.refused;
    std::vector<int> bytes;
    for (uint32_t i = 0; i < machine.Xdata(fifo + 3); ++i) {
        const uint16_t word = machine.Xdata(fifo + 4 + i / 2);
        bytes.push_back(i % 2 ? word >> 8 : word & 0xFF);
    }
    EXPECT_EQ(bytes, (std::vector<int>{0x00, 0x34, 0x12, 0x05, 0xEF, 0xBE, 0x06, 0x34, 0x12, 0x78, 0x56, 0x07, 0x02,
                                       'h', 'i'}));
    EXPECT_EQ(machine.Xdata(fifo + 2), 0u);
    // Registers come back as they were.
    EXPECT_EQ(machine.Reg(1), 0x1234u);
    EXPECT_EQ(machine.Reg(7), 7u);

    // The IDE wants no records: the statement passes without one.
    machine.SetXdata(fifo, 0);
    outcome = kyv::RunUntil(machine, program, external, static_cast<uint32_t>(done), 1000);
    ASSERT_TRUE(outcome.stopped) << outcome.refused;
    EXPECT_EQ(machine.Xdata(fifo + 3), bytes.size());
}

// `cmake --install` writes the layout under a prefix; the installed qorbuild builds the first
// project with the installed kyvbind and libraries. The test fixtures are never installed.
TEST(InstallLayout, InstallWritesTheSameLayoutUnderAPrefix) {
    const std::string prefix = test::ScratchFolder("prefix");
    for (const char* component : {"folders", "qorbuild", "kyvbind", "kyvsim", "icppw"}) {
        const test::ProgramResult install =
            RunTool({QOR_CMAKE_COMMAND, "--install", BuildTree, "--prefix", prefix, "--component", component});
        ASSERT_EQ(install.exitStatus, 0) << install.output << install.errors;
    }
    EXPECT_TRUE(IsExecutable(prefix + "bin/qorbuild"));
    EXPECT_TRUE(IsExecutable(prefix + "bin/kyvbind"));
    EXPECT_FALSE(fs::exists(prefix + "bin/kyvsim"));
    EXPECT_FALSE(fs::exists(prefix + "bin/icppw"));
    for (const char* folder : {"include", "drivers", "config", "tools"})
        EXPECT_TRUE(fs::is_directory(prefix + folder)) << folder;
    for (const char* library : {"libcrtkyv.a", "libsys.a", "libckyv.a"})
        EXPECT_EQ(test::ReadFileBytes(prefix + "lib/" + library), test::ReadFileBytes(BuildTree + "lib/" + library))
            << library;
    EXPECT_EQ(test::ReadFileBytes(prefix + "doc/README.md"), test::ReadFileBytes(BuildTree + "doc/README.md"));
    // The shipped flash-device descriptions.
    EXPECT_EQ(test::ReadFileBytes(prefix + "drivers/Winbond-QSPI.TDF"),
              test::ReadFileBytes(BuildTree + "drivers/Winbond-QSPI.TDF"));
    if (fs::exists(BuildBin + "portscribe")) {
        EXPECT_EQ(fs::read_symlink(prefix + "tools/portscribe"), "../bin/portscribe");
    }

    const std::string folder = test::ScratchFolder("project");
    const std::string project = FirstProject(folder, "QORB620");
    const test::ProgramResult build = RunTool({prefix + "bin/qorbuild", "--rebuild", project}, folder);
    EXPECT_EQ(build.exitStatus, 0) << build.output << build.errors;
    // The link ran the installation's kyvbind over the installation's libraries.
    const std::string log = test::ReadFileBytes(folder + "build/first.link");
    EXPECT_EQ(log.rfind(prefix + "bin/kyvbind ", 0), 0u) << log.substr(0, 200);
    EXPECT_NE(log.find(" -L" + prefix + "lib "), std::string::npos);
}

} // namespace
} // namespace qor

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
    for (const char* library : {"libcrtkyv.a", "libsys.a", "libckyv.a"})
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

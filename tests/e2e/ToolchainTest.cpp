// The toolchain end to end: Kyv sources (one of them includes a Wyx program) assembled by the
// kyvasm program, a library made of assembled modules, and kyvbind linking them into a HEX
// image, a binary, sealed and DFU images, a map and a debug file, each compared with its
// golden file. Sources are assembled and linked in a scratch folder under relative names, the
// objects get a fixed time stamp and the programs run in the UTC time zone, so the files come
// out the same on every machine.
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utime.h>
#include <vector>

namespace qor::test {
namespace {

// 2026-01-02 03:04:05 UTC
constexpr std::time_t FixtureTime = 1767323045;

const std::vector<std::string> Sources{"crt.s", "main.s", "scale.s", "unused.s"};
const std::vector<std::string> LibraryModules{"scale", "unused"};

// The key reaches kyvbind only through a response file; these are its groups as they must
// never appear in the log or on standard output.
const char* const KeyLine = "-A0xA1B2-C3D4-E5F6-0718-293A-4B5C-6D7E-8F90\n";
const char* const KeyGroups[] = {"a1b2", "c3d4", "e5f6", "0718", "293a", "4b5c", "6d7e", "8f90"};

std::string Fixture(const std::string& name) {
    return FixturePath(name);
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Byte offset of the first difference, or npos when both are equal; keeps binary failures short.
size_t FirstDifference(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? std::string::npos : n;
}

// The 16-bit word at a word address of a binary image (low byte first).
uint16_t WordAt(const std::string& image, size_t address) {
    const size_t at = 2 * address;
    if (at + 1 >= image.size())
        return 0;
    return static_cast<uint16_t>(static_cast<uint8_t>(image[at]) | static_cast<uint8_t>(image[at + 1]) << 8);
}

// Runs a program in a folder without a shell, in the UTC time zone.
ProgramResult RunTool(const char* program, const std::filesystem::path& folder,
                      const std::vector<std::string>& arguments) {
    ProgramRequest request;
    request.argv = {program};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    request.workingFolder = folder.string();
    request.environment = EnvironmentWith({"TZ"}, {"TZ=UTC"});
    return RunProgram(request);
}

class Toolchain : public ::testing::Test {
protected:
    std::filesystem::path dir;

    // Assembles every source, wraps the library modules' objects in the library container
    // and gives every object and the library the fixed time stamp.
    void SetUp() override {
        dir = std::filesystem::path(ScratchFolder()).parent_path();
        for (const std::string& name : Sources)
            std::filesystem::copy_file(Fixture(name), dir / name);
        std::filesystem::copy_file(Fixture("filter.wyx"), dir / "filter.wyx");
        for (const std::string& name : Sources) {
            const ProgramResult run = RunTool(KYVASM_PROGRAM, dir, {"-t", "QORB620", "--debug", name});
            ASSERT_EQ(run.exitStatus, 0) << name << ":\n" << run.output;
            ASSERT_TRUE(run.output.ends_with("0 error(s) 0 warning(s)\n")) << name << ":\n" << run.output;
        }
        std::string library = ".version 5147\r\n";
        for (const std::string& module : LibraryModules) {
            library += ".start\r\n" + ReadFileBytes(dir / (module + ".o")) + ".end\r\n";
            std::filesystem::remove(dir / (module + ".o"));
        }
        WriteFileBytes(dir / "libscale.a", library);
        for (const char* name : {"crt.o", "main.o", "libscale.a"}) {
            const struct utimbuf times { FixtureTime, FixtureTime };
            ASSERT_EQ(::utime((dir / name).c_str(), &times), 0) << name;
        }
    }

    ProgramResult LinkHex() {
        return RunTool(KYVBIND_PROGRAM, dir, {"-o", "prog.hex", "-f", "qorhex", "-u", "crt.o", "-lscale", "main.o"});
    }

    // The binary, its sealed twin (the text block encrypted), their DFU files, the map and the
    // debug file in one link.
    ProgramResult LinkImages() {
        WriteFileBytes(dir / "key.rsp", KeyLine);
        return RunTool(KYVBIND_PROGRAM, dir,
                       {"-o", "prog.bin", "-f", "bin,sealed", "@key.rsp", "-b#text:400", "-U200,1234,5678,9ABC,10000",
                        "-m", "-g", "-u", "crt.o", "-lscale", "main.o"});
    }

    void ExpectGolden(const std::string& produced, const std::string& golden) {
        const std::string text = ReadFileBytes(dir / produced);
        EXPECT_FALSE(text.empty()) << produced;
        EXPECT_EQ(FirstDifference(text, ReadFileBytes(Fixture("golden/" + golden))), std::string::npos)
            << produced << " differs from golden/" << golden;
    }
};

TEST_F(Toolchain, HexImageMatchesGolden) {
    const ProgramResult run = LinkHex();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "");
    ExpectGolden("prog.hex", "prog.hex");
}

TEST_F(Toolchain, ImagesMapAndDebugFileMatchGolden) {
    const ProgramResult run = LinkImages();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "");
    for (const char* name : {"prog.bin", "prog.sealed.bin", "prog.dfu", "prog.sealed.dfu", "prog.mp", "prog.dbg"})
        ExpectGolden(name, name);
}

TEST_F(Toolchain, ImageHoldsTheWyxProgramAndTheBoundCall) {
    ASSERT_EQ(LinkImages().exitStatus, 0);
    const std::string image = ReadFileBytes(dir / "prog.bin");
    // crt.s at 0400 (3 words), main.s at 0403, the library's scale.s behind main.s's 13 words.
    EXPECT_EQ(WordAt(image, 0x400), 0xD0CF); // LCALL _main
    EXPECT_EQ(WordAt(image, 0x401), 0x0403);
    EXPECT_EQ(WordAt(image, 0x406), 0x0410); // LCALL _lib_scale, bound into the library module
    EXPECT_EQ(WordAt(image, 0x407), 0xD1CA); // RET, untouched by the call's fixup
    // The Wyx image at 0408: five 24-bit words as three bytes each, low byte first.
    const std::string wyx = image.substr(2 * 0x408, 15);
    EXPECT_EQ(wyx, std::string("\x05\x00\xF2\xC0\x04\x20\x01\xA8\x30\x56\x34\x12\x21\x43\x05", 15));
    EXPECT_EQ(WordAt(image, 0x410), 0x9101); // ADD R1,R1 of _lib_scale
    // The library's other module is not needed and not linked.
    EXPECT_EQ(ReadFileBytes(dir / "prog.mp").find("unused"), std::string::npos);
}

TEST_F(Toolchain, KeyStaysOutOfLogAndOutput) {
    const ProgramResult run = LinkImages();
    const std::string log = Lower(ReadFileBytes(dir / "prog.link"));
    EXPECT_NE(log.find("generating encrypted binary using secret aes key"), std::string::npos);
    for (const char* group : KeyGroups) {
        EXPECT_EQ(log.find(group), std::string::npos) << group;
        EXPECT_EQ(Lower(run.output).find(group), std::string::npos) << group;
    }
    // The sealed image differs from the plain one only in the encrypted text block (0400..0411),
    // its CRC word and the image checksum behind it.
    const std::string plain = ReadFileBytes(dir / "prog.bin");
    const std::string sealed = ReadFileBytes(dir / "prog.sealed.bin");
    ASSERT_EQ(plain.size(), sealed.size());
    size_t differing = 0;
    for (size_t address = 0; 2 * address < plain.size(); ++address) {
        if (WordAt(plain, address) == WordAt(sealed, address))
            continue;
        ++differing;
        EXPECT_TRUE(address >= 0x400 && address <= 0x413) << std::hex << address;
    }
    EXPECT_GE(differing, 0x12u);
}

} // namespace
} // namespace qor::test

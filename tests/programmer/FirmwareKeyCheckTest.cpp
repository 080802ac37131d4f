// The firmware key check on an image that our own assembler and kyvbind sealed: the project key
// it was sealed with passes, another key fails, a NAND boot keeps its own key rule, and neither
// the messages nor qorflash's output ever hold a digit group of a key.
#include "programmer/FirmwareKeyCheck.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

const char* const SealKey = "A1B2-C3D4-E5F6-0718-293A-4B5C-6D7E-8F90";
const char* const OtherKey = "A1B2-C3D4-E5F6-0718-293A-4B5C-6D7E-8F91";
const char* const KeyGroups[] = {"A1B2", "C3D4", "E5F6", "0718", "293A", "4B5C", "6D7E", "8F9"};

test::ProgramResult RunTool(const char* program, const std::string& folder, std::vector<std::string> arguments) {
    test::ProgramRequest request;
    request.argv = {program};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    request.workingFolder = folder;
    return test::RunProgram(request);
}

void ExpectNoKeyText(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (const char* group : KeyGroups)
        EXPECT_EQ(upper.find(group), std::string::npos) << group << " in:\n" << text;
}

Key128 KeyOf(const char* text) {
    Key128 key;
    EXPECT_TRUE(key.Parse(text));
    return key;
}

class FirmwareKeyCheck : public testing::Test {
protected:
    std::string folder;
    std::vector<uint16_t> sealed;

    // boot.s assembled and linked into a sealed image with SealKey (given through a response
    // file, as the build passes it).
    void SetUp() override {
        folder = test::ScratchFolder();
        std::filesystem::copy_file(test::FixturePath("keycheck/boot.s"), folder + "boot.s");
        test::ProgramResult assembled = RunTool(KYVASM_PROGRAM, folder, {"-t", "QORC231", "boot.s"});
        ASSERT_EQ(assembled.exitStatus, 0) << assembled.output;
        test::WriteFileBytes(folder + "key.rsp", std::string("-A0x") + SealKey + "\n");
        test::ProgramResult linked = RunTool(
            KYVBIND_PROGRAM, folder, {"-o", "prog.bin", "-f", "bin,sealed", "@key.rsp", "-b#text:400", "-u", "boot.o"});
        ASSERT_EQ(linked.exitStatus, 0) << linked.output;
        const std::string bytes = test::ReadFileBytes(folder + "prog.sealed.bin");
        ASSERT_GT(bytes.size(), 2u * (BootHeaderWord + 2));
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            sealed.push_back(
                static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
        // The boot entry is really enciphered.
        ASSERT_NE(sealed[BootHeaderWord], BootEntryFirstWord);
    }
};

TEST_F(FirmwareKeyCheck, ImageSealedWithTheProjectKeyPassesAndAnotherKeyFails) {
    std::string error = "left over";
    EXPECT_TRUE(CheckFirmwareAesKey(KeyOf(SealKey), sealed, false, error, 0));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(CheckFirmwareAesKey(KeyOf(OtherKey), sealed, false, error, 0));
    EXPECT_EQ(error, "Encryption key does not seem to match Firmware Encryption!\r\nMaybe wrong Boot Source "
                     "selected in project settings?");
    ExpectNoKeyText(error);
    // A device start other than the one the image was sealed for moves the keystream.
    EXPECT_FALSE(CheckFirmwareAesKey(KeyOf(SealKey), sealed, false, error, 0x10000));
    // Too short to hold a boot entry.
    EXPECT_FALSE(CheckFirmwareAesKey(KeyOf(SealKey), std::span(sealed).first(BootHeaderWord + 1), false, error, 0));
}

TEST_F(FirmwareKeyCheck, NandBootAddsTheKeyRuleOfTheBootCode) {
    for (const char* text : {SealKey, OtherKey}) {
        const Key128 key = KeyOf(text);
        std::string error;
        // The boot code's counter repeats every 1024 words, so word 1024 is deciphered as word 0.
        CheckFirmwareAesKey(key, sealed, true, error, 0);
        EXPECT_EQ(error.find("Incompatible AES Key!") != std::string::npos, !key.PassesCheck());
        ExpectNoKeyText(error);
    }
}

TEST_F(FirmwareKeyCheck, QorflashRefusesAnImageOfAnotherKeyWithoutShowingAKey) {
    test::WriteFileBytes(folder + "other.key", std::string(OtherKey) + "\n");
    test::WriteFileBytes(folder + "project.key", std::string(SealKey) + "\n");
    // The key check comes first; the port is never opened for an image of another key.
    const test::ProgramResult refused = RunTool(QORFLASH_PROGRAM, folder,
                                                {"program", "qspi", "prog.sealed.bin", "--chip", "QORC231", "--port",
                                                 folder + "no-such-port", "--key-file", "other.key"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("Encryption key does not seem to match Firmware Encryption!"), std::string::npos)
        << refused.errors;
    ExpectNoKeyText(refused.output + refused.errors);
    // With the right key it goes on to the port, which does not exist here.
    const test::ProgramResult passed = RunTool(QORFLASH_PROGRAM, folder,
                                               {"program", "qspi", "prog.sealed.bin", "--chip", "QORC231", "--port",
                                                folder + "no-such-port", "--key-file", "project.key"});
    EXPECT_EQ(passed.exitStatus, 1);
    EXPECT_EQ(passed.errors.find("Encryption key"), std::string::npos) << passed.errors;
    ExpectNoKeyText(passed.output + passed.errors);
}

} // namespace
} // namespace qor

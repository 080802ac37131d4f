// Our descriptor bytes against a check written from the USB class documents and against
// tshark's USB dissectors: every configuration the function builders make and every whole set
// built from the fixture configurations must pass both, and a copy with one damaged bLength
// must fail both.
#include "portscribe/Audio20Function.h"
#include "portscribe/ConfigValidation.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/DescriptorTable.h"
#include "portscribe/DescriptorTextConverter.h"
#include "portscribe/DfuRpcInterfaces.h"
#include "portscribe/MidiFunction.h"
#include "portscribe/UcfFile.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/portscribe/UsbDescTestSupport.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace qor::portscribe::test {
namespace {

using qor::test::ProgramRequest;
using qor::test::RunProgram;

// Hands descriptors to outside judges: a Python check and, through its option, tshark. Generator
// functions build many configurations in memory and return plain byte vectors that outlive the
// sets they came from. Other helpers start from a fixture .ucf file, build its whole set and write
// either one file per descriptor and speed or the converted table. A test gathers the file names,
// runs the program once and reads its exit status, 0 for acceptance and 1 for a finding. The last
// three tests damage their input and look for the matching message, which shows that the judges
// can fail.
qor::test::ProgramResult Check(const std::vector<std::string>& files, const char* speed = "full") {
    ProgramRequest request;
    request.argv = {PYTHON3_PROGRAM, USB_DESCRIPTOR_CHECK, "--tshark", "--speed", speed};
    request.argv.insert(request.argv.end(), files.begin(), files.end());
    return RunProgram(request);
}

// Every combination of controller, directions, resolution, rate list and feature choice.
std::vector<std::vector<uint8_t>> Audio10Configurations() {
    // 3 controllers x 5 channel pairs x 2 resolutions x 2 rate lists x 2 feature choices make 120
    // entries.
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t chip : {0xCA00u, 0xCA02u, 0xCA04u}) {
        for (const auto& [in, outChannels] :
             std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {2, 0}, {2, 2}, {1, 1}, {4, 4}}) {
            for (uint32_t bits : {16u, 24u}) {
                for (const std::vector<uint32_t>& rates :
                     {std::vector<uint32_t>{48000}, std::vector<uint32_t>{32000, 44100, 48000}}) {
                    for (bool all : {false, true}) {
                        // A fresh set for each combination keeps the strings and interfaces of one
                        // from showing up in the next. The bytes are collected into a vector of
                        // their own, so the set may go at the end of the round.
                        auto set = SetOn(chip);
                        AudioFunctionRequest request;
                        request.bits = bits;
                        request.rates = rates;
                        request.inChannels = in;
                        request.outChannels = outChannels;
                        const FeatureOptions options{all, all, all, all};
                        out.push_back(BytesOf(*ConfigWithAudio10(*set, request, options)));
                    }
                }
            }
        }
    }
    return out;
}

// Audio or not, MIDI port counts, DFU and RPC kinds side by side in one configuration; a
// DFU-mode interface only on its own, as a device in DFU mode offers nothing else.
std::vector<std::vector<uint8_t>> MixedConfigurations() {
    // Of the 72 combinations, 24 have DFU type 2 and just one of those is kept, so 49 entries
    // remain.
    std::vector<std::vector<uint8_t>> out;
    for (bool audio : {false, true}) {
        for (const auto& [in, outPorts] :
             std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 0}, {2, 2}, {16, 16}}) {
            for (uint32_t dfu : {0u, 1u, 2u}) {
                for (uint32_t bulk : {0u, 1u, 2u}) {
                    // The sum is 0 only when there are no MIDI ports and no RPC interface.
                    if (dfu == 2 && (audio || in + outPorts + bulk > 0))
                        continue;
                    auto set = SetOn(0xCA00);
                    ConfigRecord record;
                    record.ProductString = u"Box (Pro)";
                    record.DfuType = dfu;
                    record.DfuAltCount = 3;
                    for (DfuAltRow& row : record.DfuAlt)
                        row.DfuTfrSize = 1024;
                    record.BulkType = bulk;
                    record.MidiInChn = in;
                    record.MidiOutChn = outPorts;
                    record.MidiInName.fill(u"In");
                    record.MidiOutName.fill(u"Out");
                    DESCCONFIG* config = set->FullSpeedDevice()->AddConfiguration(0, 0x80, 50);
                    // The order of the calls decides the order of the interfaces: DFU, RPC, audio,
                    // then MIDI. DFU and RPC are called even for kind 0, which asks for neither.
                    AddDfuInterface(record, *set, *config);
                    AddRpcInterface(record, *set, *config, 0x84, 0x04, 64);
                    // MIDI joins the audio function's control interface when there is one; left
                    // null, the pointer makes AddMidiFunction create its own.
                    DESCAC10INTERFACE* control = nullptr;
                    if (audio) {
                        AudioFunctionRequest request;
                        request.rates = {44100, 48000};
                        request.inChannels = 2;
                        request.outChannels = 2;
                        request.inEndpoint = 0x81;
                        request.outEndpoint = 0x02;
                        request.productString = set->ProductString();
                        USBAUDIOSTREAMING10NODE* function = config->AudioFunction10(request);
                        ApplyFeatureOptions({}, *function);
                        control = function->ControlInterface();
                    }
                    if (in + outPorts > 0)
                        AddMidiFunction(control, record, *set, *config, 64, 64);
                    out.push_back(BytesOf(*config));
                }
            }
        }
    }
    return out;
}

// The high-speed class 2.0 function on each high-speed controller, within the channel limits
// the validation allows per rate, inside its association as the set builder places it.
std::vector<std::vector<uint8_t>> Audio20Configurations() {
    // 3 controllers x 5 layouts x 2 resolutions make 30 entries.
    std::vector<std::vector<uint8_t>> out;
    // The request only views the names, so the list is declared outside the loops and outlives
    // every request. Its 24 entries serve the widest layout, and narrower ones get the same list.
    const std::vector<ConfigText> names(24, u"Channel");
    for (uint32_t chip : {0xCA01u, 0xCA03u, 0xCA05u}) {
        // The third number is the highest rate offered: the 24-channel layout gets 44100 and
        // 48000, while the one with 2 OUT channels alone gets all four rates.
        for (const auto& [in, outChannels, highest] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                 {0, 2, 192000}, {2, 0, 96000}, {2, 2, 48000}, {8, 8, 192000}, {24, 24, 48000}}) {
            for (uint32_t bits : {16u, 24u}) {
                auto set = SetOn(chip, 0x0200);
                AudioFunctionRequest request;
                request.bits = bits;
                for (uint32_t rate : {44100u, 48000u, 96000u, 192000u}) {
                    if (rate <= highest)
                        request.rates.push_back(rate);
                }
                request.inChannels = in;
                request.outChannels = outChannels;
                request.inNames = names;
                request.outNames = names;
                request.inEndpoint = set->Chip().audioInEndpoint;
                request.outEndpoint = set->Chip().audioOutEndpoint;
                request.implicitFeedback = set->Chip().implicitFeedback;
                request.feedbackEndpoint = set->Chip().feedbackEndpoint;
                request.feedbackPacketSize = set->Chip().feedbackPacketSize;
                request.highSpeed = true;
                DESCCONFIG* config = set->HighSpeedDevice()->AddConfiguration(0, 0x80, 50);
                // An association precedes the interfaces it groups in the byte order, so it is
                // added first, before the number of the control interface is known.
                DESCIFASSOC* association = config->AddAssociation(1, 0, 0x20, set->ProductString());
                USBAUDIOSTREAMING20NODE* function = config->AudioFunction20(request);
                ScriptedPrompt prompt;
                // The finished function can say where it starts, so the first interface is filled
                // in at this point.
                association->SetFirstInterface(function->ControlInterface()->InterfaceNumber(), prompt);
                ApplyFeatureOptions({true, true, true, true}, *function);
                out.push_back(BytesOf(*config));
            }
        }
    }
    return out;
}

// The folder has to end in a separator, because the name is simply appended. The string is made
// from iterators, which keeps zero bytes inside the data.
std::string Write(const std::string& folder, size_t index, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "config" + std::to_string(index) + ".bin";
    qor::test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// All configurations go into one run. The file number leads back to the input: config0 to
// config119 come from the audio list, the rest from the mixed list, both in loop order.
TEST(UsbDescOracle, EveryConfigurationPassesTheCheckAndTshark) {
    const std::string folder = qor::test::ScratchFolder();
    std::vector<std::string> files;
    auto configurations = Audio10Configurations();
    const auto mixed = MixedConfigurations();
    configurations.insert(configurations.end(), mixed.begin(), mixed.end());
    for (size_t i = 0; i < configurations.size(); ++i)
        files.push_back(Write(folder, i, configurations[i]));
    const auto result = Check(files);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

TEST(UsbDescOracle, EveryHighSpeedConfigurationPassesTheCheckAndTshark) {
    const std::string folder = qor::test::ScratchFolder();
    std::vector<std::string> files;
    const auto configurations = Audio20Configurations();
    for (size_t i = 0; i < configurations.size(); ++i)
        files.push_back(Write(folder, i, configurations[i]));
    // The speed has to be named here, since packet limits and the unit of bInterval differ at high
    // speed and Check otherwise assumes full speed.
    const auto result = Check(files, "high");
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

// The device, configuration and qualifier a device answers at one speed, as files named
// "<speed>-device.bin" and so on in the folder. The qualifier answered at one speed describes
// the device at the other.
void WriteSpeed(const std::string& folder, const char* speed, DESCDEVICE& device, DESCDEVICE* other) {
    const auto write = [&](const char* what, const USBDESC& node) {
        const std::vector<uint8_t> bytes = BytesOf(node);
        qor::test::WriteFileBytes(folder + speed + "-" + what + ".bin", std::string(bytes.begin(), bytes.end()));
    };
    write("device", device);
    write("config", *device.Configuration());
    // A device without a second speed has no qualifier to answer, so no file is written for it.
    if (other != nullptr)
        write("qualifier", *other->Qualifier());
}

// Builds the fixture configuration's set and writes what the device answers at each speed into
// a folder of that name below the test's own; the folder.
std::string WriteFixtureSet(const std::string& testFolder, const std::string& name) {
    const UcfFileRead read = ReadConfigFile(qor::test::FixturePath(name + ".ucf"));
    EXPECT_EQ(read.status, UcfFileStatus::Loaded);
    const ConfigRecord& record = read.content.record;
    MessageList messages;
    // The message text is evaluated only when validation fails, so an empty list is not indexed on
    // success.
    EXPECT_TRUE(ValidateConfig(record, BandwidthStatusOf(record), messages)) << messages.Entries()[0].text;
    ScriptedPrompt prompt;
    const auto set = BuildDescriptorSet(record, prompt);
    // A fixture must build without raising a single message to the user.
    EXPECT_TRUE(prompt.Messages().empty());
    const std::string folder = testFolder + name + "/";
    std::filesystem::create_directories(folder);
    if (set == nullptr)
        return folder;
    DESCDEVICE* fullSpeed = set->FullSpeedDevice();
    DESCDEVICE* highSpeed = set->IsHighSpeed() ? set->HighSpeedDevice() : nullptr;
    WriteSpeed(folder, "fs", *fullSpeed, highSpeed);
    if (highSpeed != nullptr)
        WriteSpeed(folder, "hs", *highSpeed, fullSpeed);
    return folder;
}

TEST(UsbDescOracle, EveryFixtureSetPassesTheCheckAndTshark) {
    ProgramRequest request;
    request.argv = {PYTHON3_PROGRAM, USB_DESCRIPTOR_CHECK, "--tshark"};
    const std::string testFolder = qor::test::ScratchFolder();
    for (const char* name :
         {"fs_only", "hs_only", "midi_only", "dfu_only", "rpc_only", "implicit_fb", "midi16", "hs_full"}) {
        SCOPED_TRACE(name);
        const std::string folder = WriteFixtureSet(testFolder, name);
        // Three arguments for each fixture: the option, the record and the folder with its files,
        // so the program can compare the set with what was asked for.
        request.argv.insert(request.argv.end(),
                            {"--device-set", qor::test::FixturePath(std::string(name) + ".ucf"), folder});
    }
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

// The fixture's converted descriptor table, written as a file in the folder; the file's path.
std::string WriteFixtureTable(const std::string& folder, const std::string& name) {
    const UcfFileRead read = ReadConfigFile(qor::test::FixturePath(name + ".ucf"));
    EXPECT_EQ(read.status, UcfFileStatus::Loaded);
    ScriptedPrompt prompt;
    const auto set = BuildDescriptorSet(read.content.record, prompt);
    // ASSERT_NE needs a function that returns void, so the null case is reported here and left by
    // hand below.
    EXPECT_NE(set, nullptr);
    if (set == nullptr)
        return "";
    TextBuffer text;
    // The set is written out as text and turned into bytes by the converter, so the file reflects
    // the written table and not the tree in memory.
    WriteDescriptorTable(*set, text);
    const ConvertedBlock block = ConvertDescriptorText(text.Text());
    EXPECT_FALSE(block.Failed()) << block.errorText;
    const std::string path = folder + name + ".bin";
    qor::test::WriteFileBytes(path, std::string(block.bytes.begin(), block.bytes.end()));
    return path;
}

// The descriptors are not handed over one by one here: the walk has to find them through the
// offsets in the table's header, which is what makes a wrong offset visible.
TEST(UsbDescOracle, DescriptorsFoundThroughTheTableHeaderPassTheCheckAndTshark) {
    const std::string folder = qor::test::ScratchFolder();
    ProgramRequest request;
    request.argv = {PYTHON3_PROGRAM, USB_TABLE_WALK, "--tshark"};
    for (const char* name :
         {"fs_only", "hs_only", "midi_only", "dfu_only", "rpc_only", "implicit_fb", "midi16", "hs_full"}) {
        SCOPED_TRACE(name);
        request.argv.insert(request.argv.end(), {"--table", qor::test::FixturePath(std::string(name) + ".ucf"),
                                                 WriteFixtureTable(folder, name)});
    }
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

TEST(UsbDescOracle, TheTableWalkCatchesAWrongOffsetAndAWrongString) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string path = WriteFixtureTable(folder, "hs_full");
    // The bytes arrive as characters, which may be signed, hence the casts to uint8_t before two
    // of them are joined into a number.
    std::string block = qor::test::ReadFileBytes(path);
    // The full-speed information block's configuration offset one word too far.
    const size_t info = static_cast<uint8_t>(block[4]) | static_cast<uint8_t>(block[5]) << 8;
    // Offsets count 16-bit words, so word info + 2 starts at byte 2 x (info + 2). The low byte
    // comes first, and adding 1 to it shifts the place the walk reads from by 2 bytes.
    block[2 * (info + 2)] = static_cast<char>(block[2 * (info + 2)] + 1);
    qor::test::WriteFileBytes(folder + "moved.bin", block);
    std::string ucf = qor::test::ReadFileBytes(qor::test::FixturePath("hs_full.ucf"));
    // The 15 characters are the key, the equals sign and the opening quote; replacing the first
    // letter after them turns Studio Box into Xtudio Box without changing the length.
    ucf.replace(ucf.find("ProductString=\"") + 15, 1, "X");
    qor::test::WriteFileBytes(folder + "renamed.ucf", ucf);

    ProgramRequest request;
    // Each pair mixes one intact and one altered file: the fixture's record with the moved table,
    // then the renamed record with the unchanged table. Both findings must come out of a single
    // run.
    request.argv = {
        PYTHON3_PROGRAM, USB_TABLE_WALK,         "--table", qor::test::FixturePath("hs_full.ucf"), folder + "moved.bin",
        "--table",       folder + "renamed.ucf", path};
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("moved.bin: fs configuration"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("hs_full.bin: fs device: string 3 is 'Studio Box', the record says 'Xtudio Box'"),
              std::string::npos)
        << result.output;
}

TEST(UsbDescOracle, ASetThatDiffersFromItsRecordOrItselfIsCaught) {
    const std::string folder = WriteFixtureSet(qor::test::ScratchFolder(), "hs_full");
    // The qualifier answered at full speed claims a class the high-speed device does not have.
    std::string qualifier = qor::test::ReadFileBytes(folder + "fs-qualifier.bin");
    // Byte 4 of a device qualifier is bDeviceClass. The length stays right, so only a comparison
    // with the other speed's device can show the change.
    qualifier[4] = 0;
    qor::test::WriteFileBytes(folder + "fs-qualifier.bin", qualifier);
    // A record asking for a third MIDI OUT port the set does not have.
    std::string ucf = qor::test::ReadFileBytes(qor::test::FixturePath("hs_full.ucf"));
    ucf.replace(ucf.find("MidiOutChn=2"), 12, "MidiOutChn=3");
    qor::test::WriteFileBytes(folder + "record.ucf", ucf);

    ProgramRequest request;
    // tshark is not asked here: the descriptors are still well formed, and the fault lies in how
    // the files relate to each other and to the record.
    request.argv = {PYTHON3_PROGRAM, USB_DESCRIPTOR_CHECK, "--device-set", folder + "record.ucf", folder};
    const auto result = RunProgram(request);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("fs-qualifier.bin: offset 0: the qualifier does not describe the device at the other"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("hs-config.bin: offset 0: MIDI (IN ports, OUT ports, IN size, OUT size) (2, 2, 512, "
                                 "512), the record (2, 3, 512, 512)"),
              std::string::npos)
        << result.output;
}

TEST(UsbDescOracle, OneDamagedLengthIsCaughtByBoth) {
    auto set = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.rates = {48000};
    request.inChannels = 2;
    request.outChannels = 2;
    std::vector<uint8_t> bytes = BytesOf(*ConfigWithAudio10(*set, request));
    // The first input terminal (12 bytes) follows the configuration, the control interface and
    // its header.
    const size_t terminal = 18 + bytes[18];
    // With two streaming interfaces the header is 10 bytes long, which puts the terminal at offset
    // 28. The assertion makes sure that the next line damages the intended byte.
    ASSERT_EQ(bytes[terminal], 12);
    // A length one byte short makes a reader take the terminal's last byte for the start of the
    // next descriptor.
    bytes[terminal] = 11;
    const auto result = Check({Write(qor::test::ScratchFolder(), 0, bytes)});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("AC subtype 2: bLength 11"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("tshark: malformed packet"), std::string::npos) << result.output;
}

} // namespace
} // namespace qor::portscribe::test

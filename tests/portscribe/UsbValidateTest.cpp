// Validation before an export: each rule with its control and exact text, the order of the
// messages, and the bandwidth status the audio pages keep.
#include "portscribe/ConfigValidation.h"
#include "tests/portscribe/UsbDescTestSupport.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace qor::portscribe {

// Checks the rules that decide whether a record may be exported. Most records start from one that
// passes, get a small change and go through ValidateConfig, whose message list must match in
// content and order; the bandwidth status it takes as an argument is also tested on its own with
// worked sizes and limits. The last test runs the ucfcheck program and compares its exit status
// and output. GoogleTest finds this printer by argument-dependent lookup, so it must stay in the
// namespace of Message; failed comparisons then show control and text.
void PrintTo(const Message& message, std::ostream* out) {
    *out << "{" << message.control << ", \"" << message.text << "\"}";
}

} // namespace qor::portscribe

namespace qor::portscribe::test {
namespace {

// A high-speed configuration that passes every rule.
ConfigRecord Valid() {
    return PlainRecord(0xCA01);
}

// Returns the messages for a record. The list starts with a leftover entry, so a validation that
// did not clear it would show control 1 in the result, and the return value must agree with the
// list being empty.
std::vector<Message> Validate(const ConfigRecord& record) {
    MessageList messages;
    messages.Add(1, "left from the last validation");
    const bool valid = ValidateConfig(record, BandwidthStatusOf(record), messages);
    EXPECT_EQ(valid, messages.Empty());
    return messages.Entries();
}

// Names 24 ports on both sides, enough for the largest channel count in the cases, so that the
// rule about unnamed ports adds no second message to cases about rates, limits or feedback.
void NameHighSpeedPorts(ConfigRecord& record) {
    for (size_t i = 0; i < 24; ++i) {
        record.AudioHiInName[i] = u"In";
        record.AudioHiOutName[i] = u"Out";
    }
}

TEST(UsbValidate, OneRowPerRule) {
    // One change to a passing record and the complete list expected from it; an extra, missing or
    // reordered message fails the case.
    struct Case {
        const char* name;
        std::function<void(ConfigRecord&)> change;
        std::vector<Message> messages;
    };
    const std::vector<Case> cases = {
        {"valid", [](ConfigRecord&) {}, {}},
        {"unknown controller", [](ConfigRecord& r) { r.ChipID = 0xCA06; }, {{2012, "Unknown USB-Controller"}}},
        {"MIDI IN name missing",
         [](ConfigRecord& r) {
             r.MidiInChn = 2;
             r.MidiInName[0] = u"A";
         },
         {{5006, "Some MIDI Ports not named"}}},
        {"MIDI OUT names beyond the count are not needed",
         [](ConfigRecord& r) {
             r.MidiOutChn = 1;
             r.MidiOutName[0] = u"A";
         },
         {}},
        {"implicit feedback without high-speed IN",
         [](ConfigRecord& r) {
             // Rate and names are set so that the missing IN channels remain the only problem.
             r.ChipID = 0xCA05;
             r.AudioHiOut = 2;
             r.AudioHiRate = 0x4;
             NameHighSpeedPorts(r);
         },
         {{2011, "Implicit Feedback not possible without Audio IN"}}},
        {"implicit feedback without full-speed IN",
         [](ConfigRecord& r) {
             r.ChipID = 0xCA04;
             r.AudioLoOut = 2;
             r.AudioLoRate = 0x4;
         },
         {{2011, "Implicit Feedback not possible without Audio IN"}}},
        {"explicit feedback needs no IN",
         [](ConfigRecord& r) {
             r.ChipID = 0xCA00;
             r.AudioLoOut = 2;
             r.AudioLoRate = 0x4;
         },
         {}},
        {"high-speed port unnamed",
         [](ConfigRecord& r) {
             r.AudioHiIn = 2;
             r.AudioHiRate = 0x4;
             r.AudioHiInName[0] = u"L";
         },
         {{1087, "Some Audio Ports (HS) not named"}}},
        {"high-speed names do not matter on a full-speed controller",
         [](ConfigRecord& r) {
             r.ChipID = 0xCA00;
             r.AudioHiIn = 2;
             r.AudioHiRate = 0x4;
         },
         {}},
        {"full-speed channels without a rate",
         [](ConfigRecord& r) { r.AudioLoIn = 2; },
         {{4008, "No FullSpeed Samplingrate specified"}}},
        {"full-speed bandwidth",
         [](ConfigRecord& r) {
             // 8 channels * 3 bytes * 56 samples = 1344 bytes, beyond what full speed allows; at
             // 16 bits the same channels need 896 and pass.
             r.AudioLoIn = 4;
             r.AudioLoOut = 4;
             r.AudioLoBits = 24;
             r.AudioLoRate = 0x4;
         },
         {{4008, "FullSpeed Bus Bandwidth exceeded"}}},
        {"high-speed channel limits",
         [](ConfigRecord& r) {
             // 24 OUT channels at mask 0x20 are too many, while 16 pass; the status test below
             // holds both.
             r.AudioHiOut = 24;
             r.AudioHiRate = 0x20;
             NameHighSpeedPorts(r);
         },
         {{3010, "HighSpeed Channel Limits exceeded!"}}},
        {"high-speed channels without a rate",
         [](ConfigRecord& r) {
             r.AudioHiOut = 2;
             NameHighSpeedPorts(r);
         },
         {{3007, "No HighSpeed Samplingrate specified"}}},
        {"vendor name", [](ConfigRecord& r) { r.VendorString.clear(); }, {{2002, "Vendor Name not specified"}}},
        {"vendor id", [](ConfigRecord& r) { r.VendorID = 0; }, {{2004, "Vendor ID not specified"}}},
        {"product name", [](ConfigRecord& r) { r.ProductString.clear(); }, {{2006, "Produt Name not specified"}}},
        {"product id", [](ConfigRecord& r) { r.ProductID = 0; }, {{2008, "Produt ID not specified"}}},
        {"high-speed product id",
         [](ConfigRecord& r) { r.HsProductID = 0; },
         {{2017, "HighSpeed Produt ID not specified"}}},
        {"no high-speed product id on a full-speed controller",
         [](ConfigRecord& r) {
             r.ChipID = 0xCA02;
             r.HsProductID = 0;
         },
         {}},
        {"bus power missing", [](ConfigRecord& r) { r.IsBusPowered = 1; }, {{2009, "Bus-Power not specified"}}},
        {"bus power 500 mA",
         [](ConfigRecord& r) {
             // 500 is the highest current accepted; 501 in the next row is the first refused.
             r.IsBusPowered = 1;
             r.BusPower = 500;
         },
         {}},
        {"bus power 501 mA",
         [](ConfigRecord& r) {
             r.IsBusPowered = 1;
             r.BusPower = 501;
         },
         {{2009, "500mA is max for Bus-Powered devices!"}}},
        {"self powered ignores the current", [](ConfigRecord& r) { r.BusPower = 0xFFFFFFFF; }, {}},
        {"DFU with RPC",
         [](ConfigRecord& r) {
             r.DfuType = 1;
             r.BulkType = 2;
         },
         {{6501, "Can't combine DFU and RPC"}}},
        {"symbol starting with a digit",
         [](ConfigRecord& r) { r.SymbolName = u"1Usb"; },
         {{1082, "Invalid Symbol-Name"}}},
        {"symbol with a hyphen", [](ConfigRecord& r) { r.SymbolName = u"usb-info"; }, {{1082, "Invalid Symbol-Name"}}},
        {"symbol with a non-ASCII letter",
         [](ConfigRecord& r) { r.SymbolName = u"Usb\u00e9"; },
         {{1082, "Invalid Symbol-Name"}}},
        {"empty symbol", [](ConfigRecord& r) { r.SymbolName.clear(); }, {{1082, "Invalid Symbol-Name"}}},
        {"identifier symbol", [](ConfigRecord& r) { r.SymbolName = u"_usb_Info9"; }, {}},
        {"vendor id beyond four digits",
         [](ConfigRecord& r) { r.VendorID = 0x12345; },
         {{2004, "Value of VendorID out of range"}}},
        {"release beyond four digits",
         [](ConfigRecord& r) { r.VersionNo = 0x10000; },
         {{2015, "Value of VersionNo out of range"}}},
        {"used DFU transfer size beyond 16 bits",
         [](ConfigRecord& r) {
             // With two settings in use row 1 counts, and its index appears in the message as 01.
             // The value 70000 exceeds the 16-bit maximum of 65535.
             r.DfuType = 2;
             r.DfuAltCount = 2;
             r.DfuAlt[1].DfuTfrSize = 70000;
         },
         {{6007, "Value of DfuTfrSize01 out of range"}}},
        {"unused DFU row",
         [](ConfigRecord& r) {
             // The same value in row 1 passes here because the row is not in use.
             r.DfuType = 1;
             r.DfuAlt[1].DfuTfrSize = 70000;
         },
         {}},
        {"high-speed id beyond four digits",
         [](ConfigRecord& r) { r.HsProductID = 0x10000; },
         {{2017, "Value of HsProductID out of range"}}},
        {"high-speed id unused on a full-speed controller",
         [](ConfigRecord& r) {
             r.ChipID = 0xCA00;
             r.HsProductID = 0x10000;
         },
         {}},
        {"a sample size no page offers",
         [](ConfigRecord& r) {
             // Two channels and a rate bring the audio into use; without them, as in the next row,
             // the same 0 is not reported.
             r.AudioLoOut = 2;
             r.AudioLoRate = 0x4;
             r.AudioLoBits = 0;
         },
         {{4006, "Value of AudioLoBits out of range"}}},
        {"the sample size of audio not built", [](ConfigRecord& r) { r.AudioLoBits = 0; }, {}},
        {"more MIDI ports than a function can have",
         [](ConfigRecord& r) {
             // The names are filled so that the count itself is the one thing wrong.
             r.MidiInChn = 17;
             r.MidiInName.fill(u"In");
         },
         {{5002, "Value of MidiInChn out of range"}}},
        {"DFU alternate settings beyond eight",
         [](ConfigRecord& r) {
             r.DfuType = 2;
             r.DfuAltCount = 9;
         },
         {{6004, "Value of DfuAltCount out of range"}}},
        {"an RPC kind no button offers",
         [](ConfigRecord& r) { r.BulkType = 3; },
         {{6501, "Value of BulkType out of range"}}},
        {"an unknown controller gets one message",
         [](ConfigRecord& r) { r.ChipID = 7; },
         {{2012, "Unknown USB-Controller"}}},
        {"a current read as -1 gets one message",
         [](ConfigRecord& r) {
             // 0xFFFFFFFF is -1 stored in 32 unsigned bits. It breaks the 500 mA rule, and no
             // second message about its range may follow.
             r.IsBusPowered = 1;
             r.BusPower = 0xFFFFFFFF;
         },
         {{2009, "500mA is max for Bus-Powered devices!"}}},
        {"a cleared record",
         [](ConfigRecord& r) { r = ConfigRecord(); },
         {{2012, "Unknown USB-Controller"},
          {2002, "Vendor Name not specified"},
          {2004, "Vendor ID not specified"},
          {2006, "Produt Name not specified"},
          {2008, "Produt ID not specified"},
          {1082, "Invalid Symbol-Name"}}},
        {"several problems in rule order",
         [](ConfigRecord& r) {
             // Messages follow the order of the rules rather than the control numbers: 5006 comes
             // before 1087, and 4008 before 2008.
             r.MidiOutChn = 1;
             r.AudioHiIn = 2;
             r.AudioHiRate = 0x4;
             r.AudioLoOut = 2;
             r.ProductID = 0;
             r.DfuType = 1;
             r.BulkType = 1;
         },
         {{5006, "Some MIDI Ports not named"},
          {1087, "Some Audio Ports (HS) not named"},
          {4008, "No FullSpeed Samplingrate specified"},
          {2008, "Produt ID not specified"},
          {6501, "Can't combine DFU and RPC"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigRecord record = Valid();
        c.change(record);
        EXPECT_EQ(Validate(record), c.messages);
    }
}

// The status is passed in directly, so conditions can be combined without a record that causes
// them. From 0xF, with four bits set, each row removes the condition just reported: 0xD lacks 0x2,
// 0xC lacks 0x1 as well, and 0x8 leaves the missing high-speed rate alone. One message must come
// out even where more bits are set.
TEST(UsbValidate, OnlyTheFirstBandwidthConditionIsReported) {
    const std::vector<std::pair<uint32_t, Message>> cases = {
        {0xF, {4008, "No FullSpeed Samplingrate specified"}},
        {0xD, {4008, "FullSpeed Bus Bandwidth exceeded"}},
        {0xC, {3010, "HighSpeed Channel Limits exceeded!"}},
        {0x8, {3007, "No HighSpeed Samplingrate specified"}},
    };
    for (const auto& [status, message] : cases) {
        MessageList messages;
        EXPECT_FALSE(ValidateConfig(Valid(), status, messages));
        EXPECT_EQ(messages.Entries(), std::vector{message}) << status;
        // Find returns a pointer into the list itself, so the addresses are compared.
        EXPECT_EQ(messages.Find(message.control), &messages.Entries()[0]);
    }
}

TEST(UsbValidate, BandwidthStatus) {
    struct FullSpeedCase {
        uint32_t in, out, bits, rateMask;
        uint32_t bytes;
        uint32_t status;
    };
    // Bytes are (in + out) * bytes per sample * (samples per millisecond, rounded up, + 8). At
    // 48000 Hz, 2 + 2 channels of 24 bits give 4 * 3 * 56 = 672; at 44100 Hz, 44.1 becomes 45 and
    // 4 * 2 * 53 = 424. Channels without a rate give 99999 and set both flags, no channels give 0,
    // and huge counts stop at 0xFFFFFFFF instead of wrapping around.
    for (const FullSpeedCase& c : std::vector<FullSpeedCase>{
             {2, 2, 24, 0x4, 672, 0},
             {4, 4, 16, 0x4, 896, 0},
             {4, 4, 24, 0x4, 1344, FullSpeedBandwidthExceeded},
             {2, 2, 16, 0x3, 424, 0}, // 44100 Hz: 45 + 8 samples
             {2, 0, 16, 0x0, 99999, FullSpeedBandwidthExceeded | FullSpeedWithoutRate},
             {0, 0, 16, 0x0, 0, 0},
             {0xFFFFFFFF, 0xFFFFFFFF, 24, 0x4, 0xFFFFFFFF, FullSpeedBandwidthExceeded},
         }) {
        ConfigRecord record;
        record.AudioLoIn = c.in;
        record.AudioLoOut = c.out;
        record.AudioLoBits = c.bits;
        record.AudioLoRate = c.rateMask;
        EXPECT_EQ(FullSpeedBandwidth(record), c.bytes) << c.in << "+" << c.out;
        EXPECT_EQ(FullSpeedStatus(record), c.status) << c.in << "+" << c.out;
        EXPECT_EQ(HighSpeedStatus(record), 0u);
    }

    struct HighSpeedCase {
        uint32_t in, out, rateMask;
        uint32_t status;
    };
    // Higher rates leave room for fewer channels: 24 in each direction pass at 48000 Hz, 16 OUT
    // pass but 24 fail at 96000 Hz, and at 192000 Hz 2 IN pass while 10 and 16 fail. Channels with
    // an empty rate mask get the flag for the missing rate instead.
    for (const HighSpeedCase& c : std::vector<HighSpeedCase>{
             {0, 24, 0x20, HighSpeedLimitsExceeded}, // 96000 Hz
             {0, 16, 0x20, 0},
             {16, 0, 0x100, HighSpeedLimitsExceeded}, // 192000 Hz
             {2, 0, 0x100, 0},
             {10, 0, 0x100, HighSpeedLimitsExceeded},
             {18, 0, 0x20, HighSpeedLimitsExceeded},
             {24, 24, 0x4, 0}, // 48000 Hz
             {0, 2, 0x0, HighSpeedWithoutRate},
             {0, 0, 0x0, 0},
         }) {
        ConfigRecord record;
        record.AudioHiIn = c.in;
        record.AudioHiOut = c.out;
        record.AudioHiRate = c.rateMask;
        EXPECT_EQ(HighSpeedStatus(record), c.status) << c.in << "/" << c.out << " at mask " << c.rateMask;
        // No full-speed channels are set, so the combined status equals the high-speed part. The
        // record names no known controller either, so the status does not depend on one.
        EXPECT_EQ(BandwidthStatusOf(record), c.status);
    }
}

// Runs the ucfcheck program with the given arguments; argv starts with the program itself, so they
// are appended after it.
qor::test::ProgramResult Ucfcheck(std::vector<std::string> arguments) {
    qor::test::ProgramRequest request;
    request.argv = {UCFCHECK_PROGRAM};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    return qor::test::RunProgram(request);
}

// Exit status 0 means that the file was read and, with --validate, passed; 1 that problems were
// listed; 2 that the arguments were wrong.
TEST(UsbValidate, UcfcheckListsTheProblemsOfAFile) {
    const auto good = Ucfcheck({"--validate", qor::test::FixturePath("hs_full.ucf")});
    EXPECT_EQ(good.exitStatus, 0) << good.output;
    EXPECT_NE(good.output.find("\nProductString=\"Studio Box\"\n"), std::string::npos) << good.output;

    const std::string path = qor::test::ScratchFolder() + "bad.ucf";
    // VendorID is given, so error 2004 is missing from the list below, and the one MIDI port
    // without a name adds 5006. The rest is what a cleared record gets.
    qor::test::WriteFileBytes(path, "[Bad]\r\nVendorID=0x1234\r\nMidiInChn=1\r\n");
    const auto bad = Ucfcheck({"--validate", path});
    EXPECT_EQ(bad.exitStatus, 1);
    EXPECT_EQ(bad.output, "Error 2012: Unknown USB-Controller\n"
                          "Error 5006: Some MIDI Ports not named\n"
                          "Error 2002: Vendor Name not specified\n"
                          "Error 2006: Produt Name not specified\n"
                          "Error 2008: Produt ID not specified\n"
                          "Error 1082: Invalid Symbol-Name\n");
    EXPECT_EQ(Ucfcheck({path}).exitStatus, 0) << "without --validate only the reading counts";

    // No arguments, an option without its file, an unknown option and one file too many.
    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{}, {"--validate"}, {"--check", path}, {"--validate", path, path}})
        EXPECT_EQ(Ucfcheck(usage).exitStatus, 2) << usage.size();
}

} // namespace
} // namespace qor::portscribe::test

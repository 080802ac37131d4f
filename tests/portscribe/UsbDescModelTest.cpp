// The descriptor tree: bytes in device order, lengths kept by every ancestor, the annotated
// dump's columns and the string table.
#include "portscribe/StandardDescriptors.h"
#include "tests/portscribe/UsbDescTestSupport.h"

#include <gtest/gtest.h>

namespace qor::portscribe::test {
namespace {

// Two channels out at 48 kHz, 16 bits, with explicit feedback at 0x82 (4 bytes): every byte as
// the USB 2.0 and Audio 1.0 layouts have it, written out by hand.
const std::vector<uint8_t> OutOnlyStereo48k = {
    0x09, 0x02, 0x77, 0x00, 0x02, 0x01, 0x00, 0x80, 0x32,                   // configuration, 2 interfaces
    0x09, 0x04, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x03,                   // audio control interface 0
    0x09, 0x24, 0x01, 0x00, 0x01, 0x28, 0x00, 0x01, 0x01,                   // AC header, collection {1}
    0x0C, 0x24, 0x02, 0x01, 0x01, 0x01, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00, // USB streaming in, id 1
    0x09, 0x24, 0x03, 0x02, 0x01, 0x03, 0x00, 0x03, 0x00,                   // speaker, id 2, from 3
    0x0A, 0x24, 0x06, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,             // feature unit 3, from 1
    0x09, 0x04, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00,                   // OUT streaming, alternate 0
    0x09, 0x04, 0x01, 0x01, 0x02, 0x01, 0x02, 0x00, 0x00,                   // OUT streaming, alternate 1
    0x07, 0x24, 0x01, 0x01, 0x02, 0x01, 0x00,                               // AS general, terminal 1, PCM
    0x0B, 0x24, 0x02, 0x01, 0x02, 0x02, 0x10, 0x01, 0x80, 0xBB, 0x00,       // type I, 2 x 16 bit, 48000
    0x09, 0x05, 0x02, 0x05, 0xE0, 0x00, 0x01, 0x00, 0x82,                   // data endpoint, 224 bytes
    0x07, 0x25, 0x01, 0x01, 0x00, 0x00, 0x00,                               // EP_GENERAL, frequency control
    0x09, 0x05, 0x82, 0x01, 0x04, 0x00, 0x01, 0x06, 0x00,                   // feedback endpoint, bRefresh 6
};

// Compares the builder with a table that does not come from it. The total of 119 (0x77) sums all
// thirteen descriptors, and the control header's 40 (0x28) covers itself, two terminals and the
// feature unit: 9 + 12 + 9 + 10. With one direction only, the feature unit takes id 3, the next
// after the terminals.
TEST(UsbDescModel, OutOnlyFunctionCollectsTheBytesADeviceSends) {
    auto set = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.rates = {48000};
    request.outChannels = 2;
    const DESCCONFIG* config = ConfigWithAudio10(*set, request);
    EXPECT_EQ(BytesOf(*config), OutOnlyStereo48k);
    EXPECT_EQ(config->TotalLength(), OutOnlyStereo48k.size());
    EXPECT_EQ(config->InterfaceTypeOf(0), USBIF_AUDIO_CONTROL);
    EXPECT_EQ(config->InterfaceTypeOf(1), USBIF_AUDIO_OUT);
}

TEST(UsbDescModel, EveryAncestorCountsABlockAppendedBelowIt) {
    auto set = SetOn(0xCA00);
    DESCCONFIG* config = set->FullSpeedDevice()->AddConfiguration(0, 0xC0, 0);
    auto* interface = set->Allocate<DESCINTERFACE>(0, 0xFF, 0, 0, 0, USBIF_BULK);
    config->AddInterface(interface);
    USBDESC* node = set->Allocate<USBDESC>(UsbDescriptorClassInterface);
    // The node joins the tree before it grows, so the new length has to travel up through the
    // interface to the configuration.
    interface->AddChild(node);
    // Read after both attachments, so the difference is the appended block alone: 1 + 2 + 2 + 2 =
    // 7 bytes, on top of the 2 bytes the node starts with.
    const uint16_t before = config->TotalLength();
    node->AppendBlock(FieldBytes().U8(1).U16(2).U16(3).U16(4));
    EXPECT_EQ(node->Length(), 9);
    EXPECT_EQ(config->TotalLength(), before + 7);
    EXPECT_EQ(config->TotalLength(), BytesOf(*config).size());
}

// The first line of a node has room for nine bytes at six characters each, and later lines hold
// eight. The semicolon keeps its column: a 7-byte node is padded by 2 x 6 = 12 spaces, and an
// indent of 2 is taken out of the gap before it.
TEST(UsbDescModel, DumpColumnsForShortExactAndLongNodes) {
    auto set = SetOn(0xCA00);
    DESCDEVICE* device = set->FullSpeedDevice();
    DESCCONFIG* config = device->AddConfiguration(0, 0x80, 50);
    auto* endpoint = set->Allocate<DESCENDPOINT>(0x82, 0x01, 4, 1);

    TextBuffer seven;
    EXPECT_EQ(DumpTree(seven, *endpoint, 0), 7u);
    EXPECT_EQ(seven.Text(), " db  0x07, 0x05, 0x82, 0x01, 0x04, 0x00, 0x01" + std::string(12, ' ') +
                                std::string(6, ' ') + "; ENDPOINT(82, 7 Bytes)\r\n");

    TextBuffer nine;
    EXPECT_EQ(DumpTree(nine, *config, 0), 9u);
    EXPECT_EQ(nine.Text(), " db  0x09, 0x02, 0x09, 0x00, 0x00, 0x01, 0x00, 0x80, 0x32      ; CONFIG(1, 9 Bytes)\r\n");

    TextBuffer eighteen;
    // The 18 bytes split into 9 + 8 + 1, and only the first line carries the description. The
    // vendor id 0x1234 is stored low byte first, so the line break falls between its 0x34 and
    // 0x12.
    EXPECT_EQ(DumpTree(eighteen, *device, 2), 18u);
    EXPECT_EQ(eighteen.Text(), " db    0x12, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x40, 0x34    ;   "
                               "DEVICE VendorID: 01234h,  DeviceID: 05678h\r\n"
                               " db    0x12, 0x78, 0x56, 0x00, 0x00, 0x02, 0x03, 0x00\r\n"
                               " db    0x01\r\n");
}

TEST(UsbDescModel, DumpCountsChildrenAndHooksInByteOrder) {
    auto set = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.rates = {48000};
    request.outChannels = 2;
    const DESCCONFIG* config = ConfigWithAudio10(*set, request);
    TextBuffer text;
    // The returned count covers the whole tree, here all 119 bytes, and not just the node the dump
    // starts at.
    EXPECT_EQ(DumpTree(text, *config, 0), OutOnlyStereo48k.size());
    // The format is dumped through the AS general descriptor, one level below it.
    EXPECT_NE(text.Text().find(" db     0x0B, 0x24, 0x02"), std::string::npos) << text.Text();
    EXPECT_NE(text.Text().find(";  AS10INTERFACE(1.1, 9 Bytes)\r\n"), std::string::npos);
    // The control interface is labelled with its 40-byte class total, the streaming interface with
    // its own 9 bytes.
    EXPECT_NE(text.Text().find(";  AC10INTERFACE(0.0, 40 Bytes)\r\n"), std::string::npos);
}

// Indices start at 1, as USB uses 0 for no string. A repeated text gets its first index back, and
// the comparison is case-sensitive, so Audio and audio are two entries.
TEST(UsbDescModel, StringIndicesRunInOrderOfFirstRegistration) {
    DescriptorStrings strings;
    EXPECT_EQ(strings.AddString(u"Audio"), 1);
    EXPECT_EQ(strings.AddString(u"Midi"), 2);
    EXPECT_EQ(strings.AddString(u"Audio"), 1);
    EXPECT_EQ(strings.AddString(u"audio"), 3);
    EXPECT_EQ(strings.AddString(u""), 0);
    EXPECT_EQ(strings.Entries().size(), 3u);
}

TEST(UsbDescModel, LongNamesKeepEveryCharacterADescriptorCanHold) {
    DescriptorStrings strings;
    const std::u16string name62(62, u'\u6F22');
    strings.AddString(name62);
    EXPECT_EQ(strings.Entries().back().text, name62);
    // The length of a string descriptor is one byte and its text is UTF-16, so 126 characters are
    // the most that fit: 2 + 126 x 2 = 254, while 127 would need 256.
    strings.AddString(std::u16string(200, u'L'));
    EXPECT_EQ(strings.Entries().back().text.size(), 126u);
}

TEST(UsbDescModel, SetRegistersItsOwnStringsAndDevices) {
    auto fullSpeed = SetOn(0xCA00, 0x0101);
    EXPECT_EQ(fullSpeed->HighSpeedDevice(), nullptr);
    EXPECT_EQ(fullSpeed->FullSpeedDevice(), fullSpeed->FullSpeedDevice());
    // Index 1 belongs to the n/a entry at the front, which moves manufacturer and product to 2 and
    // 3.
    EXPECT_EQ(fullSpeed->ManufacturerString(), 2);
    EXPECT_EQ(fullSpeed->ProductString(), 3);
    EXPECT_EQ(fullSpeed->SerialNumberString(), 0);
    EXPECT_EQ(fullSpeed->Strings().Entries().front().text, u"n/a");

    auto highSpeed = SetOn(0xCA01, 0x0200);
    ASSERT_NE(highSpeed->HighSpeedDevice(), nullptr);
    // A device takes one configuration; asking for a second gives null.
    EXPECT_EQ(highSpeed->FullSpeedDevice()->AddConfiguration(0, 0x80, 1) != nullptr, true);
    EXPECT_EQ(highSpeed->FullSpeedDevice()->AddConfiguration(0, 0x80, 1), nullptr);
}

} // namespace
} // namespace qor::portscribe::test

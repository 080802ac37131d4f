// The descriptor-set builder: device parameters, the order of interfaces at each speed, the
// associations around the high-speed functions, qualifiers and the DFU-mode set.
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/DfuRpcInterfaces.h"
#include "portscribe/MidiFunction.h"
#include "portscribe/UcfFile.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/portscribe/UsbDescTestSupport.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::portscribe::test {
namespace {

// Builds descriptor sets from fixture files and small in-code records, then checks the resulting
// trees by node type and by raw byte. The helpers flatten a configuration into plain lists of
// interface types, association ranges, jack texts or strings, so one vector comparison covers both
// content and order. Byte(n) reads use the field offsets of the USB descriptor layouts. Devices,
// configurations and nodes are reached through the set, which stays in scope for as long as they
// are used. Most cases go through BuildDescriptorSet, while the last one assembles a configuration
// by hand to drive an association step by step. ScriptedPrompt gathers the messages raised on the
// way.
std::vector<UsbInterfaceType> InterfaceTypes(const DESCCONFIG& config) {
    std::vector<UsbInterfaceType> types;
    for (uint8_t number = 0; number < config.InterfaceCount(); ++number)
        types.push_back(config.InterfaceTypeOf(number));
    return types;
}

// "first+count" of each association, in byte order.
std::vector<std::string> Associations(const DESCCONFIG& config) {
    std::vector<std::string> out;
    for (const DESCIFASSOC* association : config.Associations())
        out.push_back(std::to_string(association->FirstInterface()) + "+" +
                      std::to_string(association->InterfaceCount()));
    return out;
}

// The dump descriptions of the MIDI jacks, in byte order.
std::vector<std::string> Jacks(const USBDESC& root) {
    std::vector<std::string> jacks;
    // NodesOf yields parents before their children, so the jacks come out in the order in which
    // they are sent, whatever their depth in the tree.
    for (const USBDESC* node : NodesOf(root)) {
        if (dynamic_cast<const DESCMIDIJACK*>(node) != nullptr) {
            TextBuffer text;
            node->Describe(text);
            jacks.push_back(text.Text());
        }
    }
    return jacks;
}

// Resolves a string index taken from a descriptor to its text. An index without an entry gives the
// marker text instead of a failure, so a missing string shows up in the comparison message and
// can't be mistaken for an empty one.
std::u16string StringAt(const DescriptorSet& set, uint8_t index) {
    for (const StringEntry& entry : set.Strings().Entries()) {
        if (entry.index == index)
            return entry.text;
    }
    return u"(none)";
}

TEST(UsbDescSet, HsFullFixtureInterfacesAssociationsAndJacks) {
    ScriptedPrompt prompt;
    const auto set = BuildDescriptorSet(FixtureConfig("hs_full"), prompt);
    ASSERT_NE(set, nullptr);
    const DESCCONFIG& hs = *set->HighSpeedDevice()->Configuration();
    const DESCCONFIG& fs = *set->FullSpeedDevice()->Configuration();
    // At high speed the MIDI function has a control interface of its own, number 4, so the two
    // associations split the list into 1 to 3 for audio and 4 to 5 for MIDI. DFU at 0 is a single
    // interface and stays outside both. At full speed that extra control interface is absent and
    // MIDI moves up to number 4.
    EXPECT_EQ(InterfaceTypes(hs), (std::vector{USBIF_DFU_RT, USBIF_AUDIO_CONTROL, USBIF_AUDIO_OUT, USBIF_AUDIO_IN,
                                               USBIF_MIDI_DUMMY, USBIF_MIDI}));
    EXPECT_EQ(Associations(hs), (std::vector<std::string>{"1+3", "4+2"}));
    EXPECT_EQ(InterfaceTypes(fs),
              (std::vector{USBIF_DFU_RT, USBIF_AUDIO_CONTROL, USBIF_AUDIO_OUT, USBIF_AUDIO_IN, USBIF_MIDI}));
    EXPECT_TRUE(Associations(fs).empty());
    // The full-speed MIDI interface joins the audio collection.
    const DESCAC10INTERFACE* control = nullptr;
    // Keeps the first audio control node in byte order; later matches are ignored because control
    // is then no longer null.
    for (const USBDESC* node : NodesOf(fs)) {
        if (control == nullptr)
            control = dynamic_cast<const DESCAC10INTERFACE*>(node);
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->InterfaceNumber(), 1);
    // The collection counts the streaming interfaces without the control interface itself: 2
    // (out), 3 (in) and 4 (MIDI) make 3. Without the MIDI interface it would be 2.
    EXPECT_EQ(control->CollectionSize(), 3);
    // Jack ids run on across the four groups, and the sources cross over: embedded OUT 5 is fed by
    // external IN 3, and external OUT 7 by embedded IN 1. The pin number in the text follows the
    // port, so the second jack of a pair names Pin2.
    const std::vector<std::string> jacks{
        "MIDIJACK(IN,EMBEDDED,1, 6 Bytes)",
        "MIDIJACK(IN,EMBEDDED,2, 6 Bytes)",
        "MIDIJACK(IN,EXTERNAL,3, 6 Bytes)",
        "MIDIJACK(IN,EXTERNAL,4, 6 Bytes)",
        "MIDIJACK(OUT,EMBEDDED,5, 9 Bytes)->IN(Id3/Pin1)",
        "MIDIJACK(OUT,EMBEDDED,6, 9 Bytes)->IN(Id4/Pin2)",
        "MIDIJACK(OUT,EXTERNAL,7, 9 Bytes)->IN(Id1/Pin1)",
        "MIDIJACK(OUT,EXTERNAL,8, 9 Bytes)->IN(Id2/Pin2)",
    };
    EXPECT_EQ(Jacks(hs), jacks);
    EXPECT_EQ(Jacks(fs), jacks);
    // Each association comes right before its first interface.
    const std::vector<const USBDESC*> nodes = NodesOf(hs);
    for (const DESCIFASSOC* association : hs.Associations()) {
        const auto at = std::find(nodes.begin(), nodes.end(), association);
        // The next node is read below, so an association at the very end of the tree has to stop
        // the test here.
        ASSERT_NE(at + 1, nodes.end());
        EXPECT_EQ((*(at + 1))->DescriptorType(), UsbDescriptorInterface);
        // Byte 2 of an interface descriptor is its number. Comparing it with the association's
        // first interface ties the position in the byte stream to the range the association
        // claims.
        EXPECT_EQ((*(at + 1))->Byte(2), association->FirstInterface());
    }
    EXPECT_EQ(hs.Associations()[0]->Byte(6), 0x20) << "audio 2.0 function protocol";
    EXPECT_EQ(hs.Associations()[1]->Byte(6), 0x00);
    // Byte 6 of a configuration descriptor is the index of its name string.
    EXPECT_EQ(StringAt(*set, hs.Byte(6)), u"HighSpeed Config");
    EXPECT_EQ(StringAt(*set, fs.Byte(6)), u"FullSpeed Config");
    // The stored total has to cover the configuration and everything below it, since a host uses
    // that length to request the whole block.
    EXPECT_EQ(hs.TotalLength(), BytesOf(hs).size());
    EXPECT_EQ(fs.TotalLength(), BytesOf(fs).size());
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST(UsbDescSet, DeviceParametersPerControllerAndInterfaces) {
    // One row holds the inputs (chip, dfu, bulk) and the device fields expected from them. The
    // rows show that a plain full-speed controller stays at USB 1.1 style values, while RPC, DFU
    // or a high-speed controller raises the version to 2.00 and changes the device class.
    struct Case {
        const char* name;
        uint32_t chip;
        uint32_t dfu;
        uint32_t bulk;
        uint16_t bcdUsb;
        uint8_t fullSpeedClass;
        bool highSpeedDevice;
    };
    const std::vector<Case> cases = {
        {"full speed, plain", 0xCA00, 0, 0, 0x0101, 0x00, false},
        {"full speed, RPC", 0xCA02, 0, 1, 0x0200, 0xEF, false},
        {"full speed, DFU", 0xCA04, 1, 0, 0x0200, 0xEF, false},
        {"high speed, plain", 0xCA01, 0, 0, 0x0200, 0xEF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigRecord record = PlainRecord(c.chip);
        record.DfuType = c.dfu;
        record.BulkType = c.bulk;
        ScriptedPrompt prompt;
        const auto set = BuildDescriptorSet(record, prompt);
        ASSERT_NE(set, nullptr);
        const DESCDEVICE& device = *set->FullSpeedDevice();
        EXPECT_EQ(device.UsbVersion(), c.bcdUsb);
        EXPECT_EQ(device.DeviceClass(), c.fullSpeedClass);
        // Class 0xEF with subclass 2 and protocol 1 is the USB triple for a device that uses
        // interface associations. The three values belong together, so with class 0 the other two
        // must be 0 as well.
        EXPECT_EQ(device.DeviceSubClass(), c.fullSpeedClass == 0xEF ? 2 : 0);
        EXPECT_EQ(device.DeviceProtocol(), c.fullSpeedClass == 0xEF ? 1 : 0);
        EXPECT_EQ(device.MaxPacketSize0(), 64);
        EXPECT_EQ(device.Byte(17), 1) << "bNumConfigurations";
        // A missing high-speed device and one without a configuration both count as not high
        // speed, and the null test comes first so that the second call is never made on null.
        EXPECT_EQ(set->HighSpeedDevice() != nullptr && set->HighSpeedDevice()->Configuration() != nullptr,
                  c.highSpeedDevice);
        EXPECT_EQ(device.DfuInterface() != nullptr, c.dfu != 0);
        EXPECT_EQ(device.RpcInterface() != nullptr, c.bulk != 0);
    }
}

TEST(UsbDescSet, BusPowerProductIdsAndSerialNumber) {
    struct Case {
        uint32_t busPowered;
        uint32_t busPower;
        uint8_t attributes;
        uint8_t maxPower;
    };
    // The maximum power byte counts in units of 2 mA and odd values round up: 100 gives 50, 99
    // also gives 50, and 500 gives 250. In the last row the device is self powered, which sets bit
    // 0x40 in the attributes (0x80 becomes 0xC0) and reports 0 although BusPower still says 100.
    for (const Case& c :
         std::vector<Case>{{1, 100, 0x80, 50}, {1, 99, 0x80, 50}, {1, 500, 0x80, 250}, {0, 100, 0xC0, 0}}) {
        ConfigRecord record = PlainRecord(0xCA01);
        record.IsBusPowered = c.busPowered;
        record.BusPower = c.busPower;
        ScriptedPrompt prompt;
        const auto set = BuildDescriptorSet(record, prompt);
        for (DESCDEVICE* device : {set->FullSpeedDevice(), set->HighSpeedDevice()}) {
            EXPECT_EQ(device->Configuration()->Byte(7), c.attributes) << c.busPower;
            EXPECT_EQ(device->Configuration()->Byte(8), c.maxPower) << c.busPower;
        }
    }

    ConfigRecord record = PlainRecord(0xCA01);
    record.HsProductID = 0;
    ScriptedPrompt prompt;
    auto set = BuildDescriptorSet(record, prompt);
    EXPECT_EQ(set->HighSpeedDevice()->ProductId(), 0x5678) << "falls back to ProductID";
    EXPECT_EQ(set->FullSpeedDevice()->ProductId(), 0x5678);
    // String 1 is occupied even when no serial number is announced. That keeps manufacturer and
    // product at 2 and 3 in both cases, and only the index in the device descriptor switches
    // between 0 and 1.
    EXPECT_EQ(StringAt(*set, 1), u"n/a");
    EXPECT_EQ(set->FullSpeedDevice()->Byte(16), 0) << "iSerialNumber without EnableSerno";
    EXPECT_EQ(set->FullSpeedDevice()->Byte(14), 2) << "iManufacturer";
    EXPECT_EQ(set->FullSpeedDevice()->Byte(15), 3) << "iProduct";

    // Starting again from a fresh record restores the separate high-speed product id, so 0x5679
    // here shows that the fallback above came from the zero alone.
    record = PlainRecord(0xCA01);
    record.EnableSerno = 1;
    set = BuildDescriptorSet(record, prompt);
    EXPECT_EQ(set->HighSpeedDevice()->ProductId(), 0x5679);
    EXPECT_EQ(set->HighSpeedDevice()->Byte(16), 1);
}

TEST(UsbDescSet, QualifiersCopyTheirDevice) {
    ScriptedPrompt prompt;
    const auto set = BuildDescriptorSet(FixtureConfig("hs_full"), prompt);
    for (DESCDEVICE* device : {set->FullSpeedDevice(), set->HighSpeedDevice()}) {
        DESCDEVQUAL* qualifier = device->Qualifier();
        EXPECT_EQ(qualifier, device->Qualifier()) << "made once";
        // A device qualifier is 10 bytes long. The version 2.00 is stored low byte first as 0x00,
        // 0x02, the next four bytes repeat the device's own class triple and packet size, and the
        // last two are the configuration count and a reserved zero.
        const std::vector<uint8_t> expected{10,
                                            UsbDescriptorDeviceQualifier,
                                            0x00,
                                            0x02,
                                            device->DeviceClass(),
                                            device->DeviceSubClass(),
                                            device->DeviceProtocol(),
                                            device->MaxPacketSize0(),
                                            1,
                                            0};
        EXPECT_EQ(BytesOf(*qualifier), expected);
    }
}

TEST(UsbDescSet, LegacyWin7CutsOnlyTheHighSpeedMidiOutEndpoint) {
    ConfigRecord record = PlainRecord(0xCA01);
    record.MidiInChn = 1;
    record.MidiOutChn = 1;
    record.MidiInName[0] = u"In";
    record.MidiOutName[0] = u"Out";
    for (uint32_t legacy : {0u, 1u}) {
        record.LegacyWin7 = legacy;
        ScriptedPrompt prompt;
        const auto set = BuildDescriptorSet(record, prompt);
        const DESCCONFIG& hs = *set->HighSpeedDevice()->Configuration();
        const DESCCONFIG& fs = *set->FullSpeedDevice()->Configuration();
        // Bit 7 of an endpoint address marks the IN direction, so 0x03 and 0x83 are the two
        // directions of the same endpoint number. The option halves the packet size of the OUT
        // side from 512 to 256; the IN side and both full-speed endpoints must come out equal in
        // both passes.
        EXPECT_EQ(EndpointAt(hs, 0x03)->MaxPacketSize(), legacy != 0 ? 256 : 512);
        EXPECT_EQ(EndpointAt(hs, 0x83)->MaxPacketSize(), 512);
        EXPECT_EQ(EndpointAt(fs, 0x03)->MaxPacketSize(), 64);
        EXPECT_EQ(EndpointAt(fs, 0x83)->MaxPacketSize(), 64);
        // A full-speed MIDI function without audio brings its own control interface.
        EXPECT_EQ(InterfaceTypes(fs), (std::vector{USBIF_MIDI_DUMMY, USBIF_MIDI}));
    }
}

TEST(UsbDescSet, DfuModeOnlySetHoldsNothingElse) {
    ConfigRecord record = FixtureConfig("dfu_only");
    // RPC and MIDI are switched on deliberately: the checks below expect a single DFU interface,
    // which proves that these settings are ignored in a DFU-mode set.
    record.BulkType = 2;
    record.MidiInChn = 1;
    record.MidiInName[0] = u"In";
    ScriptedPrompt prompt;
    const auto set = BuildDescriptorSet(record, prompt);
    EXPECT_EQ(set->FullSpeedDevice()->ProductId(), 0x5690);
    EXPECT_EQ(set->HighSpeedDevice()->ProductId(), 0x5691);
    for (const auto& [device, name] : std::vector<std::pair<DESCDEVICE*, std::u16string>>{
             {set->HighSpeedDevice(), u"HighSpeed Config"}, {set->FullSpeedDevice(), u"FullSpeed Config"}}) {
        const DESCCONFIG& config = *device->Configuration();
        EXPECT_EQ(StringAt(*set, config.Byte(6)), name);
        // The three alternate settings checked further down share one interface number, so they
        // count as one interface here.
        EXPECT_EQ(InterfaceTypes(config), std::vector{USBIF_DFU_MODE});
        EXPECT_EQ(device->DfuInterface(), nullptr) << "not announced to generic drivers";
        std::vector<uint8_t> alternates;
        std::vector<uint8_t> attributes;
        for (const USBDESC* node : NodesOf(config)) {
            // Byte 3 of an interface descriptor is its alternate setting. In the functional
            // descriptor, byte 2 is the attribute byte, and each alternate has to bring its own
            // copy.
            if (node->DescriptorType() == UsbDescriptorInterface)
                alternates.push_back(node->Byte(3));
            if (node->DescriptorType() == DfuFunctionalDescriptor)
                attributes.push_back(node->Byte(2));
        }
        EXPECT_EQ(alternates, (std::vector<uint8_t>{0, 1, 2}));
        EXPECT_EQ(attributes, (std::vector<uint8_t>{0x0D, 0x0D, 0x0D}));
    }

    // Zero DFU-mode ids keep the normal ones.
    record.DfuProductID = 0;
    record.DfuHsProductID = 0;
    // The record is still the DFU-only one, so this build differs from the first just in its two
    // zero ids.
    const auto plain = BuildDescriptorSet(record, prompt);
    EXPECT_EQ(plain->FullSpeedDevice()->ProductId(), 0x5678);
    EXPECT_EQ(plain->HighSpeedDevice()->ProductId(), 0x5679);
}

TEST(UsbDescSet, RpcInterfaceComesFirstAndNamesTheConfiguration) {
    ConfigRecord record = PlainRecord(0xCA01);
    record.BulkType = 2;
    record.AudioLoOut = 2;
    record.AudioLoRate = 0x4;
    ScriptedPrompt prompt;
    const auto set = BuildDescriptorSet(record, prompt);
    const DESCCONFIG& hs = *set->HighSpeedDevice()->Configuration();
    const DESCCONFIG& fs = *set->FullSpeedDevice()->Configuration();
    EXPECT_EQ(StringAt(*set, hs.Byte(6)), u"HighSpeed Config (VRPC)");
    EXPECT_EQ(StringAt(*set, fs.Byte(6)), u"FullSpeed Config (VRPC)");
    // The record asks for full-speed audio channels only, so at high speed the RPC interface
    // stands alone. At full speed it takes number 0 and pushes audio control to 1 and the output
    // to 2.
    EXPECT_EQ(InterfaceTypes(hs), std::vector{USBIF_BULK}) << "no high-speed channels";
    EXPECT_EQ(InterfaceTypes(fs), (std::vector{USBIF_BULK, USBIF_AUDIO_CONTROL, USBIF_AUDIO_OUT}));
    // With no association in front of it, the first child is the RPC interface, and its byte 8 is
    // the index of the interface name, made from the product string "Box" and a suffix.
    EXPECT_EQ(StringAt(*set, fs.FirstChild()->Byte(8)), u"Box(VRPC)");
}

TEST(UsbDescSet, UnknownControllerBuildsNothing) {
    ScriptedPrompt prompt;
    EXPECT_EQ(BuildDescriptorSet(PlainRecord(0xCA06), prompt), nullptr);
}

TEST(UsbDescSet, AssociationRangesGrowOnlyAtTheirEnd) {
    auto set = SetOn(0xCA01, 0x0200);
    DESCCONFIG* config = set->HighSpeedDevice()->AddConfiguration(0, 0x80, 50);
    ConfigRecord record;
    record.BulkType = 2;
    // The RPC interface takes number 0, so the association has to start at 1 and a first interface
    // of 0 could not pass by accident.
    AddRpcInterface(record, *set, *config, 0x84, 0x04, 512);
    DESCIFASSOC* association = config->AddAssociation(1, 0, 0, 0);
    EXPECT_EQ(association->Length(), 8);
    for (int i = 0; i < 2; ++i)
        config->AddInterface(set->Allocate<DESCINTERFACE>(0, 1, 1, 0, 0, USBIF_AUDIO_CONTROL));
    ScriptedPrompt prompt;
    // Interfaces 0 to 2 exist at this point, so a range that starts at 1 covers 1 and 2 and has a
    // count of 2.
    association->SetFirstInterface(1, prompt);
    EXPECT_EQ(association->FirstInterface(), 1);
    EXPECT_EQ(association->InterfaceCount(), 2);
    config->AddInterface(set->Allocate<DESCINTERFACE>(0, 1, 2, 0, 0, USBIF_AUDIO_OUT));
    // Once a range exists, the same call extends it: passing 3 leaves the start at 1 and raises
    // the count to 3.
    association->SetFirstInterface(3, prompt);
    EXPECT_EQ(association->InterfaceCount(), 3) << "grown to the last interface";
    EXPECT_TRUE(prompt.Messages().empty());

    // The range is now 1 to 3. Numbers 1 and 2 already lie inside it and 5 would leave a gap at 4,
    // so each call must raise one message and change nothing. That 1 was accepted earlier makes no
    // difference now.
    for (uint8_t wrong : {uint8_t{1}, uint8_t{2}, uint8_t{5}}) {
        association->SetFirstInterface(wrong, prompt);
        EXPECT_EQ(association->FirstInterface(), 1);
        EXPECT_EQ(association->InterfaceCount(), 3);
    }
    ASSERT_EQ(prompt.Messages().size(), 3u);
    EXPECT_EQ(prompt.Messages()[0].text, "Invalid Interface Sequence!!");
    EXPECT_EQ(prompt.Messages()[0].caption, "Internal Error!!!");

    TextBuffer text;
    association->Describe(text);
    EXPECT_EQ(text.Text(), "INTERFACEASSOCIATION(FromIF 1, 3 IFs, 8 Bytes)");
    EXPECT_EQ(config->TotalLength(), BytesOf(*config).size());
}

} // namespace
} // namespace qor::portscribe::test

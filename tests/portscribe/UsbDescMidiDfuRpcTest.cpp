// MIDI streaming, DFU and the vendor RPC interface: jack numbering, endpoint jack lists, the
// collection the MIDI interface joins, DFU alternate settings and the RPC interface's name.
#include "portscribe/DfuRpcInterfaces.h"
#include "portscribe/MidiFunction.h"
#include "tests/portscribe/UsbDescTestSupport.h"

#include <gtest/gtest.h>

namespace qor::portscribe::test {
namespace {

// Fills ConfigRecord values, passes them to the MIDI, DFU and RPC interface builders and compares
// the resulting trees with expected layouts. JackConnections and JackList turn the MIDI part into
// short strings and id lists, so a wrong connection shows up as a readable difference. The MIDI
// builder takes the audio control interface by reference: a null pointer makes it add one of its
// own, an existing one is extended. The DFU and RPC tests read the descriptor bytes directly.
ConfigRecord MidiRecord(uint32_t in, uint32_t out) {
    ConfigRecord record;
    record.MidiInChn = in;
    record.MidiOutChn = out;
    for (size_t i = 0; i < record.MidiInName.size(); ++i) {
        record.MidiInName[i] = u"In " + ConfigText(1, static_cast<char16_t>(u'A' + i));
        record.MidiOutName[i] = u"Out " + ConfigText(1, static_cast<char16_t>(u'A' + i));
    }
    return record;
}

// "IN/OUT,EMBEDDED/EXTERNAL,id<-source/pin" per jack, in byte order.
std::vector<std::string> JackConnections(const USBDESC& root) {
    std::vector<std::string> jacks;
    for (const USBDESC* node : NodesOf(root)) {
        if (const auto* jack = dynamic_cast<const DESCMIDIJACK*>(node)) {
            // Subtype 2 is an IN jack and 3 an OUT jack; jack type 1 is embedded, written e, and
            // otherwise external, written x.
            std::string text = std::string(node->Byte(2) == 2 ? "IN" : "OUT") + (node->Byte(3) == 1 ? "e" : "x") +
                               std::to_string(jack->JackId());
            // Only OUT jacks have sources: OUTe5<3/1 is embedded jack 5, fed by pin 1 of jack 3.
            if (node->Byte(2) == 3)
                text += "<" + std::to_string(node->Byte(6)) + "/" + std::to_string(node->Byte(7));
            jacks.push_back(text);
        }
    }
    return jacks;
}

// The jack ids an endpoint lists, taken from its first child, where four bytes precede them. A
// missing endpoint gives an empty list, which is what the cases with one direction expect.
std::vector<uint8_t> JackList(const USBDESC& root, uint8_t address) {
    const DESCENDPOINT* endpoint = EndpointAt(root, address);
    if (endpoint == nullptr)
        return {};
    const USBDESC* general = endpoint->FirstChild();
    const auto bytes = general->Bytes();
    return {bytes.begin() + 4, bytes.end()};
}

// Embedded IN jacks are numbered first, then external IN, embedded OUT and external OUT. With two
// ports each way, data from the host arrives on endpoint 0x03, enters jacks 1 and 2 and leaves by
// 7 and 8; data for the host enters 3 and 4 and passes through 5 and 6 to endpoint 0x83.
TEST(UsbDescMidi, JacksAndEndpointsPerPortCounts) {
    struct Case {
        uint32_t in;
        uint32_t out;
        std::vector<std::string> jacks;
        std::vector<uint8_t> outList;
        std::vector<uint8_t> inList;
    };
    const std::vector<Case> cases = {
        {2, 2, {"INe1", "INe2", "INx3", "INx4", "OUTe5<3/1", "OUTe6<4/2", "OUTx7<1/1", "OUTx8<2/2"}, {1, 2}, {5, 6}},
        {1, 0, {"INx1", "OUTe2<1/1"}, {}, {2}},
        {0, 1, {"INe1", "OUTx2<1/1"}, {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in) + " in, " + std::to_string(c.out) + " out");
        auto set = SetOn(0xCA00);
        DESCCONFIG* config = set->FullSpeedDevice()->AddConfiguration(0, 0x80, 50);
        DESCAC10INTERFACE* control = nullptr;
        DESCMSINTERFACE* midi = AddMidiFunction(control, MidiRecord(c.in, c.out), *set, *config, 64, 64);
        EXPECT_EQ(JackConnections(*config), c.jacks);
        EXPECT_EQ(JackList(*config, 0x03), c.outList);
        EXPECT_EQ(JackList(*config, 0x83), c.inList);
        EXPECT_EQ(midi->Byte(4), (c.in > 0) + (c.out > 0)) << "bNumEndpoints";
        // The MS header counts itself and everything after it in the interface.
        EXPECT_EQ(midi->HeaderTotalLength(), BytesOf(*midi).size() - midi->Length());
        EXPECT_EQ(config->TotalLength(), BytesOf(*config).size());
    }
}

TEST(UsbDescMidi, JoinsTheAudioCollectionOrBringsItsOwnControlInterface) {
    auto withAudio = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.rates = {48000};
    request.inChannels = 2;
    request.outChannels = 2;
    DESCCONFIG* config = ConfigWithAudio10(*withAudio, request);
    DESCAC10INTERFACE* control = config->AudioFunction10(request)->ControlInterface();
    // The audio function's control interface already lists two streaming interfaces; MIDI becomes
    // the third entry and takes interface number 3.
    AddMidiFunction(control, MidiRecord(2, 2), *withAudio, *config, 64, 64);
    EXPECT_EQ(control, config->AudioFunction10(request)->ControlInterface());
    EXPECT_EQ(control->CollectionSize(), 3);
    EXPECT_EQ(config->InterfaceTypeOf(3), USBIF_MIDI);
    EXPECT_EQ(config->InterfaceCount(), 4);

    auto alone = SetOn(0xCA00);
    DESCCONFIG* midiOnly = alone->FullSpeedDevice()->AddConfiguration(0, 0x80, 50);
    // Null on entry makes the call create a control interface, numbered 0, and hand it back
    // through this pointer; MIDI then takes number 1.
    DESCAC10INTERFACE* own = nullptr;
    AddMidiFunction(own, MidiRecord(1, 1), *alone, *midiOnly, 64, 64);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(midiOnly->InterfaceTypeOf(0), USBIF_MIDI_DUMMY);
    EXPECT_EQ(midiOnly->InterfaceTypeOf(1), USBIF_MIDI);
    EXPECT_EQ(own->CollectionSize(), 1);
}

TEST(UsbDescDfu, RuntimeAndModeOnlySets) {
    struct Case {
        uint32_t type;
        uint32_t willDetach;
        uint32_t altCount;
        uint8_t attributes;
        std::vector<std::pair<uint8_t, uint8_t>> alternates; // (bAlternateSetting, protocol)
    };
    const std::vector<Case> cases = {
        {1, 0, 1, 0x01, {{0, 1}}},
        {1, 1, 1, 0x05, {{0, 1}}},
        {2, 1, 3, 0x0D, {{0, 2}, {1, 1}, {2, 1}}},
        {2, 0, 3, 0x0D, {{0, 2}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        auto set = SetOn(0xCA00);
        DESCCONFIG* config = set->FullSpeedDevice()->AddConfiguration(0, 0x80, 50);
        ConfigRecord record;
        record.DfuType = c.type;
        record.DfuWillDetach = c.willDetach;
        record.DfuAltCount = c.altCount;
        // Each row gets its own size, so a mixed-up row shows: alternate 1 must carry 2048 and
        // alternate 2 must carry 3072.
        for (size_t row = 0; row < record.DfuAlt.size(); ++row)
            record.DfuAlt[row] = {static_cast<uint32_t>(1024 * (row + 1)), u"Area " + ConfigText(1, u'0' + row)};
        ASSERT_NE(AddDfuInterface(record, *set, *config), nullptr);
        std::vector<std::pair<uint8_t, uint8_t>> alternates;
        for (const USBDESC* node : NodesOf(*config)) {
            if (const auto* dfu = dynamic_cast<const DESCDFUINTERFACE*>(node)) {
                alternates.push_back({dfu->AlternateSetting(), dfu->Byte(7)});
                const USBDESC* functional = dfu->FirstChild();
                EXPECT_EQ(functional->Byte(2), c.attributes);
                EXPECT_EQ(functional->Word(5), 1024 * (dfu->AlternateSetting() + 1));
            }
        }
        EXPECT_EQ(alternates, c.alternates) << "type " << c.type;
        EXPECT_EQ(config->InterfaceCount(), 1);
        EXPECT_EQ(config->InterfaceTypeOf(0), c.type == 1 ? USBIF_DFU_RT : USBIF_DFU_MODE);
    }
    auto set = SetOn(0xCA00);
    EXPECT_EQ(AddDfuInterface(ConfigRecord(), *set, *set->FullSpeedDevice()->AddConfiguration(0, 0x80, 50)), nullptr);
}

TEST(UsbDescRpc, NameAndEndpoints) {
    // Parentheses in the product name become square brackets, leaving the round ones to the
    // suffix: (RPC) for type 1, (VRPC) for type 2.
    EXPECT_EQ(RpcInterfaceName(u"Box (Pro)", 1), u"Box [Pro](RPC)");
    EXPECT_EQ(RpcInterfaceName(u"Box", 2), u"Box(VRPC)");
    // A name of 62 characters and the 6-character suffix exceed the limit of 62, so the name is
    // cut to 56 and the suffix kept whole.
    const ConfigText longName = RpcInterfaceName(ConfigText(62, u'n'), 2);
    EXPECT_EQ(longName.size(), 62u);
    EXPECT_EQ(longName.substr(56), u"(VRPC)");

    for (uint32_t type : {1u, 2u}) {
        auto set = SetOn(0xCA00);
        DESCCONFIG* config = set->FullSpeedDevice()->AddConfiguration(0, 0x80, 50);
        ConfigRecord record;
        record.BulkType = type;
        record.ProductString = u"Box (Pro)";
        DESCBULKINTERFACE* rpc = AddRpcInterface(record, *set, *config, 0x84, 0x04, 64);
        ASSERT_NE(rpc, nullptr);
        // Type 1 has two endpoints and type 2 none, so the children are read as endpoints for type
        // 1 alone.
        EXPECT_EQ(rpc->Byte(4), type == 1 ? 2 : 0) << "bNumEndpoints";
        if (type == 1) {
            const auto* out = static_cast<const DESCENDPOINT*>(rpc->FirstChild());
            // The OUT endpoint comes first in the tree, although the call above passes the IN
            // address first.
            EXPECT_EQ(out->Address(), 0x04);
            EXPECT_EQ(static_cast<const DESCENDPOINT*>(out->NextSibling())->Address(), 0x84);
        }
        EXPECT_EQ(set->Strings().Entries().back().text, type == 1 ? u"Box [Pro](RPC)" : u"Box [Pro](VRPC)");
    }
}

} // namespace
} // namespace qor::portscribe::test

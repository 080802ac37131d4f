// The full-speed audio class 1.0 function: endpoint kinds per controller, packet sizes, channel
// configurations, entity ids and the feature-unit controls.
#include "portscribe/StandardDescriptors.h"
#include "tests/portscribe/UsbDescTestSupport.h"

#include <gtest/gtest.h>

namespace qor::portscribe::test {
namespace {

// Builds full-speed Audio 1.0 configurations through ConfigWithAudio10 and reads them back as
// endpoints, formats, entities and feature units. Where a test runs a table, a row names the input
// and the test compares what the builder produced with the row's numbers. Tests that need the
// function object call AudioFunction10 again with the same request, which returns the function
// already built. Feature controls are checked last, first as set through options and then as
// changed directly through AddControl.
struct EndpointCase {
    const char* name;
    uint32_t chip;
    uint32_t inChannels;
    uint32_t outChannels;
    uint32_t bits;
    std::vector<uint32_t> rates;
    int inAttributes;  // -1: no IN data endpoint
    int outAttributes; // -1: no OUT data endpoint
    uint8_t outSynch;
    bool feedback;
    uint16_t inPacket;
    uint16_t outPacket;
};

TEST(UsbDescAudio10, EndpointsPerControllerAndFormat) {
    const std::vector<EndpointCase> cases = {
        {"explicit feedback", 0xCA00, 0, 2, 16, {48000}, -1, 0x05, 0x82, true, 0, 224},
        {"implicit feedback", 0xCA04, 2, 0, 16, {48000}, 0x25, -1, 0, false, 224, 0},
        {"implicit, both ways", 0xCA04, 2, 2, 16, {48000}, 0x25, 0x09, 0, false, 224, 224},
        {"adaptive without feedback", 0xCA02, 0, 2, 16, {48000}, -1, 0x09, 0, false, 0, 224},
        {"three rates at 24 bits", 0xCA00, 2, 2, 24, {32000, 44100, 48000}, 0x05, 0x05, 0x82, true, 336, 336},
        {"44.1 kHz rounds up", 0xCA02, 1, 0, 16, {44100}, 0x05, -1, 0, false, 106, 0},
    };
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = SetOn(c.chip);
        AudioFunctionRequest request;
        request.bits = c.bits;
        request.rates = c.rates;
        request.inChannels = c.inChannels;
        request.outChannels = c.outChannels;
        const DESCCONFIG* config = ConfigWithAudio10(*set, request);
        const DESCENDPOINT* in = EndpointAt(*config, 0x81);
        const DESCENDPOINT* out = EndpointAt(*config, 0x02);
        ASSERT_EQ(in != nullptr, c.inAttributes >= 0);
        ASSERT_EQ(out != nullptr, c.outAttributes >= 0);
        if (in != nullptr) {
            EXPECT_EQ(in->Attributes(), c.inAttributes);
            EXPECT_EQ(in->MaxPacketSize(), c.inPacket);
            EXPECT_EQ(in->Byte(8), 0) << "bSynchAddress";
        }
        if (out != nullptr) {
            EXPECT_EQ(out->Attributes(), c.outAttributes);
            EXPECT_EQ(out->MaxPacketSize(), c.outPacket);
            // The ninth byte names the feedback endpoint that belongs to this data endpoint, 0x82,
            // or is 0 when the row has none.
            EXPECT_EQ(out->Byte(8), c.outSynch);
        }
        const DESCENDPOINT* feedback = EndpointAt(*config, 0x82);
        ASSERT_EQ(feedback != nullptr, c.feedback);
        if (feedback != nullptr) {
            EXPECT_EQ(feedback->Attributes(), 0x01);
            EXPECT_EQ(feedback->MaxPacketSize(), 4);
            EXPECT_EQ(feedback->Byte(7), 6) << "bRefresh";
        }
        EXPECT_EQ(config->TotalLength(), BytesOf(*config).size());
    }
}

TEST(UsbDescAudio10, FormatsCarryBitsRatesAndSubframes) {
    auto set = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.bits = 24;
    request.rates = {32000, 44100, 48000};
    request.inChannels = 2;
    request.outChannels = 2;
    DESCCONFIG* config = ConfigWithAudio10(*set, request);
    auto* function = config->AudioFunction10(request);
    EXPECT_EQ(function->InPacketSize(), 336u);
    EXPECT_EQ(function->BytesPerSample(), 3u);
    EXPECT_FALSE(function->IsDoubleSpeed());
    int formats = 0;
    // The loop filters by type, so the formats counter is needed: without it the test would pass
    // if no streaming interface were found. Two are expected, one for each direction.
    for (const USBDESC* node : NodesOf(*config)) {
        if (const auto* streaming = dynamic_cast<const DESCAS10INTERFACE*>(node)) {
            const auto* format = static_cast<const DESCAS10FORMAT_I*>(streaming->Format());
            EXPECT_EQ(format->SubframeSize(), 3);
            EXPECT_EQ(format->Byte(6), 24) << "bBitResolution";
            EXPECT_EQ(format->RateCount(), 3);
            EXPECT_EQ(format->Rate(1), 44100u);
            ++formats;
        }
    }
    EXPECT_EQ(formats, 2);

    auto fast = SetOn(0xCA00);
    request.rates = {96000};
    EXPECT_TRUE(ConfigWithAudio10(*fast, request)->AudioFunction10(request)->IsDoubleSpeed());
}

// A channel configuration of 3 sets the left front and right front bits; one or four channels
// report 0, which names no positions.
TEST(UsbDescAudio10, OnlyAStereoPairNamesItsChannels) {
    for (const auto& [channels, config] : std::vector<std::pair<uint32_t, uint16_t>>{{1, 0}, {2, 3}, {4, 0}}) {
        auto set = SetOn(0xCA02);
        AudioFunctionRequest request;
        request.rates = {48000};
        request.inChannels = channels;
        request.outChannels = channels;
        const DESCCONFIG* built = ConfigWithAudio10(*set, request);
        // 1 and 3 are the input terminals at the start of the OUT and the IN path.
        for (uint8_t id : {1, 3}) {
            const DESCACENTITY* terminal = built->FindEntity(id);
            ASSERT_NE(terminal, nullptr);
            EXPECT_EQ(terminal->ChannelConfig(), config) << channels << " channels, terminal " << int(id);
            EXPECT_EQ(terminal->ChannelCount(), channels);
        }
        // Units and output terminals answer from their source.
        EXPECT_EQ(built->FindEntity(2)->ChannelCount(), channels);
        EXPECT_EQ(built->FindEntity(6)->ChannelConfig(), config);
    }
}

// With both directions present the terminals get ids 1 to 4 and the feature units 5 and 6. The OUT
// path runs 1, 6, 2 and the IN path 3, 5, 4, so a source id points one step back toward the input
// terminal.
TEST(UsbDescAudio10, BothDirectionsNumberEntitiesInterfacesAndTerminals) {
    auto set = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.rates = {48000};
    request.inChannels = 2;
    request.outChannels = 2;
    DESCCONFIG* config = ConfigWithAudio10(*set, request);
    const char* names[] = {"TermInput", "TermOutput", "TermInput", "TermOutput", "UnitFeature10", "UnitFeature10"};
    for (uint8_t id = 1; id <= 6; ++id) {
        ASSERT_NE(config->FindEntity(id), nullptr);
        EXPECT_STREQ(config->FindEntity(id)->TypeName(), names[id - 1]);
    }
    auto* speaker = static_cast<const DESCACOUTPUTTERMINAL*>(config->FindEntity(2));
    auto* streamingOut = static_cast<const DESCACOUTPUTTERMINAL*>(config->FindEntity(4));
    EXPECT_EQ(speaker->SourceId(), 6);
    EXPECT_EQ(streamingOut->SourceId(), 5);
    EXPECT_EQ(static_cast<const DESCFEATUREUNIT*>(config->FindEntity(5))->SourceId(), 3);
    EXPECT_EQ(static_cast<const DESCFEATUREUNIT*>(config->FindEntity(6))->SourceId(), 1);
    EXPECT_EQ(static_cast<const DESCACTERMINAL*>(config->FindEntity(1))->AssocTerminal(), 2);
    EXPECT_EQ(speaker->AssocTerminal(), 1);
    EXPECT_EQ(static_cast<const DESCACTERMINAL*>(config->FindEntity(3))->AssocTerminal(), 4);
    EXPECT_EQ(streamingOut->AssocTerminal(), 3);

    EXPECT_EQ(config->InterfaceCount(), 3);
    EXPECT_EQ(config->InterfaceTypeOf(2), USBIF_AUDIO_IN);
    const DESCAC10INTERFACE* control = config->AudioFunction10(request)->ControlInterface();
    EXPECT_EQ(control->CollectionSize(), 2);
    EXPECT_EQ(control->Header()->Byte(8), 1);
    EXPECT_EQ(control->Header()->Byte(9), 2);
    // The total covers the header with its two collection entries, two input terminals, two output
    // terminals and two feature units: 10 + 24 + 18 + 20 = 72.
    EXPECT_EQ(control->HeaderTotalLength(), 10 + 2 * 12 + 2 * 9 + 2 * 10);
    EXPECT_EQ(config->AudioFunction10(request), config->AudioFunction10(request));
}

// The options are given by position: the first two flags switch mute, the third bass and treble,
// the fourth volume. outControls holds the control bytes of the OUT feature unit, inMaster the
// master byte of the IN unit.
struct ControlCase {
    const char* name;
    FeatureOptions options;
    std::vector<uint8_t> outControls; // master, channel 1, channel 2
    uint8_t inMaster;
};

// Selector n sets bit n - 1 of a control byte: mute (1) gives 1, volume (2) gives 2, and bass (3)
// with treble (5) gives 4 + 16 = 0x14.
TEST(UsbDescAudio10, FeatureOptionsBecomeControlBits) {
    const std::vector<ControlCase> cases = {
        {"none", {}, {0, 0, 0}, 0},
        {"volume on each channel, not the master", {false, false, false, true}, {0, 2, 2}, 0},
        {"mute both sides", {true, true, false, false}, {1, 0, 0}, 1},
        {"bass and treble on the master", {false, false, true, false}, {0x14, 0, 0}, 0},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = SetOn(0xCA00);
        AudioFunctionRequest request;
        request.rates = {48000};
        request.inChannels = 2;
        request.outChannels = 2;
        DESCCONFIG* config = ConfigWithAudio10(*set, request, c.options);
        auto* function = config->AudioFunction10(request);
        auto* output = static_cast<DESCAC10FEATUREUNIT*>(function->OutputFeatureUnit());
        auto* input = static_cast<DESCAC10FEATUREUNIT*>(function->InputFeatureUnit());
        EXPECT_EQ((std::vector<uint8_t>{output->Controls(0), output->Controls(1), output->Controls(2)}), c.outControls);
        EXPECT_EQ(input->Controls(0), c.inMaster);
        EXPECT_EQ(output->Length(), 10);
    }
}

// Each pair lies outside a limit: selectors 0, 9, 10 and 11 have no bit in a one-byte field, and
// channel 3 does not exist in a unit with a master and two channels.
TEST(UsbDescAudio10, ControlsOutsideTheByteOrTheChannelsChangeNothing) {
    auto set = SetOn(0xCA00);
    AudioFunctionRequest request;
    request.rates = {48000};
    request.outChannels = 2;
    DESCCONFIG* config = ConfigWithAudio10(*set, request);
    auto* unit = static_cast<DESCAC10FEATUREUNIT*>(config->AudioFunction10(request)->OutputFeatureUnit());
    const std::vector<uint8_t> before = BytesOf(*unit);
    for (const auto& [channel, selector] :
         std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 9}, {1, 10}, {0, 11}, {3, 1}}) {
        unit->AddControl(channel, selector);
    }
    EXPECT_EQ(BytesOf(*unit), before);
    // 8 is the highest selector that fits and 2 the last channel; 1 << 7 gives 0x80.
    unit->AddControl(2, 8);
    EXPECT_EQ(unit->Controls(2), 0x80);
}

} // namespace
} // namespace qor::portscribe::test

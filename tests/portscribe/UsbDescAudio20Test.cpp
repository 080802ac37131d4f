// The high-speed audio class 2.0 function: packet sizes, clock entities, channel names,
// endpoints per controller and the four-byte feature controls.
#include "portscribe/Audio20Function.h"
#include "tests/portscribe/UsbDescTestSupport.h"

#include <gtest/gtest.h>

namespace qor::portscribe::test {
namespace {

// Builds a high-speed Audio 2.0 function on a chosen controller and checks its packet sizes,
// endpoints, entities, strings and four-byte controls. Audio20 does the shared work: it makes the
// set, copies the controller's endpoint settings into the request and returns the set together
// with pointers to the configuration and the function built in it. The set must stay alive as long
// as those pointers are used, so the tests keep the whole Built value.
struct Built {
    std::unique_ptr<DescriptorSet> set;
    DESCCONFIG* config;
    USBAUDIOSTREAMING20NODE* function;
};

Built Audio20(uint32_t chip, uint32_t in, uint32_t out, uint32_t bits, std::vector<uint32_t> rates,
              std::span<const ConfigText> inNames = {}, std::span<const ConfigText> outNames = {}) {
    Built built{SetOn(chip, 0x0200), nullptr, nullptr};
    DescriptorSet& set = *built.set;
    built.config = set.HighSpeedDevice()->AddConfiguration(0, 0x80, 50);
    AudioFunctionRequest request;
    request.bits = bits;
    request.rates = std::move(rates);
    request.inChannels = in;
    request.outChannels = out;
    request.inNames = inNames;
    request.outNames = outNames;
    request.inEndpoint = set.Chip().audioInEndpoint;
    request.outEndpoint = set.Chip().audioOutEndpoint;
    request.implicitFeedback = set.Chip().implicitFeedback;
    request.feedbackEndpoint = set.Chip().feedbackEndpoint;
    request.feedbackPacketSize = set.Chip().feedbackPacketSize;
    request.highSpeed = true;
    request.productString = set.ProductString();
    built.function = built.config->AudioFunction20(request);
    ApplyFeatureOptions({}, *built.function);
    return built;
}

TEST(UsbDescAudio20, PacketSizesAndDoubleSpeed) {
    // The highest of the four rates sets the packet size. It is counted per microframe of 125
    // microseconds, of which a second has 8000.
    const Built out = Audio20(0xCA01, 0, 2, 24, {44100, 48000, 96000, 192000});
    EXPECT_EQ(out.function->OutPacketSize(), 150u); // (192000 + 7999) / 8000 + 1 = 25 samples x 3 x 2
    EXPECT_EQ(out.function->BytesPerSample(), 3u);
    EXPECT_TRUE(out.function->IsDoubleSpeed());
    EXPECT_EQ(EndpointAt(*out.config, 0x02)->MaxPacketSize(), 150);
    EXPECT_EQ(out.config->TotalLength(), BytesOf(*out.config).size());
    // The header total leaves out the 9-byte interface descriptor in front of it.
    EXPECT_EQ(out.function->ControlInterface()->HeaderTotalLength(),
              BytesOf(*out.function->ControlInterface()).size() - 9);
}

TEST(UsbDescAudio20, EndpointsPerController) {
    const Built explicitFb = Audio20(0xCA01, 2, 2, 16, {48000});
    const DESCENDPOINT* feedback = EndpointAt(*explicitFb.config, 0x82);
    ASSERT_NE(feedback, nullptr);
    // Class 2.0 endpoints have no bRefresh and bSynchAddress, hence 7 bytes; the 0x10 in the
    // attributes marks the feedback role instead.
    EXPECT_EQ(feedback->Length(), 7);
    EXPECT_EQ(feedback->Attributes(), 0x11);
    EXPECT_EQ(feedback->Byte(6), 4) << "bInterval";
    EXPECT_EQ(EndpointAt(*explicitFb.config, 0x02)->Attributes(), 0x05);
    EXPECT_EQ(EndpointAt(*explicitFb.config, 0x81)->Attributes(), 0x05);

    // On this controller the IN data endpoint carries the feedback (0x25), so OUT is adaptive and
    // 0x82 is absent.
    const Built implicitFb = Audio20(0xCA05, 2, 2, 16, {48000});
    EXPECT_EQ(EndpointAt(*implicitFb.config, 0x81)->Attributes(), 0x25);
    EXPECT_EQ(EndpointAt(*implicitFb.config, 0x02)->Attributes(), 0x09);
    EXPECT_EQ(EndpointAt(*implicitFb.config, 0x82), nullptr);
}

TEST(UsbDescAudio20, EntitiesClockAndChannelNames) {
    // A terminal stores only the index of its first channel name, and the others must follow it
    // directly. If the second A reused index 5, the IN names would read A, B; entered anew they
    // are 7 and 8.
    const ConfigText names[] = {u"A", u"B"};
    const ConfigText inNames[] = {u"A", u"C"};
    const Built both = Audio20(0xCA01, 2, 2, 24, {48000}, inNames, names);
    // The two clock entities take ids 1 and 2, which moves the terminals to 3 to 6 and the feature
    // units to 7 and 8.
    const char* kinds[] = {"ClockSelector", "ClockSource", "TermInput",     "TermOutput",
                           "TermInput",     "TermOutput",  "UnitFeature20", "UnitFeature20"};
    for (uint8_t id = 1; id <= 8; ++id)
        EXPECT_STREQ(both.config->FindEntity(id)->TypeName(), kinds[id - 1]) << int(id);
    EXPECT_EQ(both.function->ClockSelector()->Byte(5), 2) << "the selector's pin is the clock source";

    // "Internal" comes after the set's own strings, the OUT names after it, each name new.
    const auto& strings = both.set->Strings().Entries();
    ASSERT_GE(strings.size(), 8u);
    EXPECT_EQ(strings[3].text, u"Internal");
    EXPECT_EQ(strings[4].text, u"A");
    EXPECT_EQ(strings[5].text, u"B");
    EXPECT_EQ(strings[6].text, u"A");
    const DESCACENTITY* streamingIn = both.config->FindEntity(3);
    EXPECT_EQ(streamingIn->Byte(7), 1) << "bCSourceID";
    EXPECT_EQ(streamingIn->Byte(13), 5) << "iChannelNames";
    EXPECT_EQ(both.config->FindEntity(5)->Byte(13), 7);
    EXPECT_EQ(streamingIn->ChannelConfig(), 3u);
    EXPECT_EQ(static_cast<const DESCACOUTPUTTERMINAL*>(both.config->FindEntity(4))->SourceId(), 8);
    EXPECT_EQ(static_cast<const DESCACOUTPUTTERMINAL*>(both.config->FindEntity(6))->SourceId(), 7);
    EXPECT_EQ(both.config->InterfaceTypeOf(0), USBIF_AUDIO_CONTROL);
    EXPECT_EQ(both.config->InterfaceTypeOf(2), USBIF_AUDIO_IN);
}

TEST(UsbDescAudio20, FeatureControlsSetBitmapAndProgrammablePairs) {
    const Built built = Audio20(0xCA01, 0, 2, 16, {48000});
    auto* unit = static_cast<DESCAC20FEATUREUNIT*>(built.function->OutputFeatureUnit());
    EXPECT_EQ(unit->Length(), 6 + 4 * 3);
    unit->AddControl(1, 2);
    // The bitmap keeps one bit per selector, the descriptor two: selector 2 sets bits 2 and 3
    // (0x0C), selector 16 the top pair. Both bits set mean that the host may read and change the
    // control.
    EXPECT_EQ(unit->ControlBitmap(1), 0x0002);
    EXPECT_EQ(unit->Controls(1), 0x0000000Cu);
    unit->AddControl(0, 16);
    EXPECT_EQ(unit->Controls(0), 0xC0000000u);
    const std::vector<uint8_t> before = BytesOf(*unit);
    // Selector 17 would need bits 32 and 33, channel 3 does not exist, and selector 0 has no pair.
    unit->AddControl(0, 17);
    unit->AddControl(3, 1);
    unit->AddControl(1, 0);
    EXPECT_EQ(BytesOf(*unit), before);
}

} // namespace
} // namespace qor::portscribe::test

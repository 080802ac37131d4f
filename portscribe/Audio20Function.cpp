/*
 * Builds an audio class 2.0 function into a configuration, all of it in the constructor. The
 * control interface and its header come first, then the clock entities, then the terminals and
 * streaming interfaces of each direction that has channels. An entity gets its id when it is
 * allocated, so the order of the allocations decides the ids. Feature units are not made here; the
 * base class asks for them later through MakeFeatureUnit and puts them between the terminals
 * connected here.
 */
#include "portscribe/Audio20Function.h"

#include <algorithm>

namespace qor::portscribe {
USBAUDIOSTREAMING20NODE::USBAUDIOSTREAMING20NODE(DESCCONFIG& config, const AudioFunctionRequest& request)
    : USBAUDIOSTREAMINGNODE(config) {
    DescriptorSet& set = config.Set();
    control_ = set.Allocate<DESCAC20INTERFACE>(request.productString);
    config.AddInterface(control_);
    // The entities below are added beside Header(), so the header must exist before the first
    // AddSibling.
    control_->AddHeader(set);

    // One more sample than a (micro)frame holds at the highest rate.
    const uint32_t highest = request.rates.empty() ? 0 : *std::max_element(request.rates.begin(), request.rates.end());
    // Both divisions round up before the spare sample is added: 44100 Hz at full speed gives 45 +
    // 1 = 46 samples a frame, 48000 Hz at high speed 6 + 1 = 7 a microframe. With 16 bits and two
    // channels the latter is 28 bytes.
    const uint32_t samples = (request.highSpeed ? (highest + 7999) / 8000 : (highest + 999) / 1000) + 1;
    bytesPerSample_ = (request.bits + 7) / 8;
    inPacketSize_ = samples * bytesPerSample_ * request.inChannels;
    outPacketSize_ = samples * bytesPerSample_ * request.outChannels;
    doubleSpeed_ = highest > 64000;

    // The selector comes first, its one clock source right after it.
    clockSelector_ = set.Allocate<DESCAS20CLOCKSELECTOR>(config);
    USBDESC::AddSibling(control_->Header(), clockSelector_);
    auto* clockSource = set.Allocate<DESCAS20CLOCKSOURCE>(config, set.AddString(u"Internal"), request.rates);
    USBDESC::AddSibling(control_->Header(), clockSource);
    clockSelector_->ConnectSource(*clockSource);

    format_ = set.Allocate<DESCAS20FORMAT_I>(bytesPerSample_, request.bits);

    if (request.outChannels > 0)
        BuildOutPath(set, request);
    if (request.inChannels > 0)
        BuildInPath(set, request);
    // Runs after BuildInPath, which adds the IN endpoint first, and needs the outAlternate1_ that
    // BuildOutPath sets.
    if (request.outChannels > 0)
        AddOutEndpoints(set, request);
    if (request.inChannels > 0) {
        streamingOutput_->SetAssocTerminal(lineInput_->EntityId());
        lineInput_->SetAssocTerminal(streamingOutput_->EntityId());
    }
}

// Stops at the shorter of the two counts: four channels with two names add two strings. Without
// names the result is 0, the USB index for no string.
uint8_t USBAUDIOSTREAMING20NODE::RegisterNames(std::span<const ConfigText> names, uint32_t channels) {
    uint8_t first = 0;
    for (uint32_t channel = 0; channel < channels && channel < names.size(); ++channel) {
        const uint8_t index = config_.Set().AddNewString(names[channel]);
        first = channel == 0 ? index : first;
    }
    return first;
}

void USBAUDIOSTREAMING20NODE::BuildOutPath(DescriptorSet& set, const AudioFunctionRequest& request) {
    const uint8_t names = RegisterNames(request.outNames, request.outChannels);
    // The terminals name the selector as their clock, not the source behind it.
    const uint8_t clock = clockSelector_->EntityId();
    streamingInput_ =
        set.Allocate<DESCAC20INPUTTERMINAL>(config_, TerminalUsbStreaming, clock, request.outChannels, names);
    USBDESC::AddSibling(control_->Header(), streamingInput_);
    speaker_ = set.Allocate<DESCAC20OUTPUTTERMINAL>(config_, TerminalSpeaker, clock);
    USBDESC::AddSibling(control_->Header(), speaker_);

    // Alternate 0 gets no endpoint, so the host can select it to stop streaming and free the
    // bandwidth; alternate 1 carries the data.
    auto* alternate0 = set.Allocate<DESCINTERFACE>(0, 1, 2, 0x20, 0, USBIF_AUDIO_OUT);
    config_.AddInterface(alternate0);
    outAlternate1_ = set.Allocate<DESCAS20INTERFACE>(USBIF_AUDIO_OUT, format_);
    config_.AddAlternateSetting(alternate0, outAlternate1_);
    outAlternate1_->AddGeneral(set, streamingInput_->EntityId(), request.outChannels, names);

    // A direct connection at first: OutputFeatureUnit() points the speaker at the feature unit
    // instead.
    speaker_->ConnectSource(*streamingInput_);
    speaker_->SetAssocTerminal(streamingInput_->EntityId());
    streamingInput_->SetAssocTerminal(speaker_->EntityId());
}

void USBAUDIOSTREAMING20NODE::BuildInPath(DescriptorSet& set, const AudioFunctionRequest& request) {
    const uint8_t names = RegisterNames(request.inNames, request.inChannels);
    const uint8_t clock = clockSelector_->EntityId();
    lineInput_ = set.Allocate<DESCAC20INPUTTERMINAL>(config_, TerminalLineConnector, clock, request.inChannels, names);
    USBDESC::AddSibling(control_->Header(), lineInput_);
    streamingOutput_ = set.Allocate<DESCAC20OUTPUTTERMINAL>(config_, TerminalUsbStreaming, clock);
    USBDESC::AddSibling(control_->Header(), streamingOutput_);

    auto* alternate0 = set.Allocate<DESCINTERFACE>(0, 1, 2, 0x20, 0, USBIF_AUDIO_IN);
    config_.AddInterface(alternate0);
    inAlternate1_ = set.Allocate<DESCAS20INTERFACE>(USBIF_AUDIO_IN, format_);
    config_.AddAlternateSetting(alternate0, inAlternate1_);
    inAlternate1_->AddGeneral(set, streamingOutput_->EntityId(), request.inChannels, names);

    streamingOutput_->ConnectSource(*lineInput_);
    if (streamingInput_ != nullptr) {
        speaker_->SetAssocTerminal(streamingInput_->EntityId());
        streamingInput_->SetAssocTerminal(speaker_->EntityId());
    }

    // With implicit feedback the host takes the rate of the OUT stream from this endpoint's data.
    auto* data = set.Allocate<DESCAS20ENDPOINT>(
        request.inEndpoint, request.implicitFeedback ? EndpointImplicitFeedbackData : EndpointAsynchronous,
        static_cast<uint16_t>(inPacketSize_));
    inAlternate1_->AddEndpoint(data);
    data->AddGeneral(set);
}

void USBAUDIOSTREAMING20NODE::AddOutEndpoints(DescriptorSet& set, const AudioFunctionRequest& request) {
    // Implicit feedback wins even when a feedback endpoint number is given. Only the explicit case
    // makes the OUT data endpoint asynchronous; otherwise it is adaptive.
    const bool explicitFeedback = !request.implicitFeedback && request.feedbackEndpoint > 0;
    auto* data =
        set.Allocate<DESCAS20ENDPOINT>(request.outEndpoint, explicitFeedback ? EndpointAsynchronous : EndpointAdaptive,
                                       static_cast<uint16_t>(outPacketSize_));
    outAlternate1_->AddEndpoint(data);
    data->AddGeneral(set);
    feedbackEndpoint_ = explicitFeedback;
    if (explicitFeedback)
        outAlternate1_->AddEndpoint(
            set.Allocate<DESCAS20FBENDPOINT>(request.feedbackEndpoint, request.feedbackPacketSize));
}

DESCFEATUREUNIT* USBAUDIOSTREAMING20NODE::MakeFeatureUnit(const DESCACENTITY& source, bool outputSide) {
    return config_.Set().Allocate<DESCAC20FEATUREUNIT>(config_, source, outputSide);
}

} // namespace qor::portscribe

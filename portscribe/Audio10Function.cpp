/*
 * Builds the descriptor tree of an Audio 1.0 function from a request: a control interface and up
 * to two streaming interfaces, playback and recording. The constructor does this in a fixed order,
 * since later steps read the entity and interface numbers that earlier ones produced. The formats
 * come first and give the packet sizes; the playback path precedes the recording path, which also
 * pairs the playback terminals; the playback endpoints follow both.
 */
#include "portscribe/Audio10Function.h"

namespace qor::portscribe {
namespace {

// The class-specific endpoint offers the sampling frequency control whenever the format has
// more than the one rate or a rate other than the empty second slot.
uint8_t SamplingFrequencyControl(const DESCAS10FORMAT_I& format) {
    const bool control = format.RateCount() > 1 || (format.RateCount() == 1 && format.Rate(0) != 0);
    return control ? 0x01 : 0x00;
}

} // namespace

// The rate is rounded up to whole samples per 1/1000 s, or per 1/8000 s at high speed, before the
// margin is added. For 44100 Hz and 4-byte frames that is 45 + 8 = 53 samples or 212 bytes, and at
// high speed 6 + 16 = 22 samples or 88 bytes. Rate 0 leaves the margin alone.
uint32_t IsochronousPacketSize(uint32_t highestRate, uint32_t bytesPerFrame, bool highSpeed) {
    uint32_t samples = highSpeed ? 16 : 8;
    if (highestRate != 0)
        samples += highSpeed ? (highestRate + 7999) / 8000 : (highestRate + 999) / 1000;
    return samples * bytesPerFrame;
}

USBAUDIOSTREAMING10NODE::USBAUDIOSTREAMING10NODE(DESCCONFIG& config, const AudioFunctionRequest& request)
    : USBAUDIOSTREAMINGNODE(config) {
    DescriptorSet& set = config.Set();
    // Both formats are made even when a direction has no channels, because the lines below read
    // both; such a direction gets a packet size of 0.
    inFormat_ = set.Allocate<DESCAS10FORMAT_I>(request.inChannels, request.bits, request.rates);
    outFormat_ = set.Allocate<DESCAS10FORMAT_I>(request.outChannels, request.bits, request.rates);

    inPacketSize_ = IsochronousPacketSize(inFormat_->HighestRate(), inFormat_->SubframeSize() * inFormat_->Channels(),
                                          request.highSpeed);
    outPacketSize_ = IsochronousPacketSize(outFormat_->HighestRate(),
                                           outFormat_->SubframeSize() * outFormat_->Channels(), request.highSpeed);
    bytesPerSample_ = inFormat_->SubframeSize() != 0 ? inFormat_->SubframeSize() : outFormat_->SubframeSize();
    doubleSpeed_ = inFormat_->HighestRate() > 64000 || outFormat_->HighestRate() > 64000;

    control_ = set.Allocate<DESCAC10INTERFACE>(request.productString, USBIF_AUDIO_CONTROL);
    config.AddInterface(control_);
    // The header must exist before either path is built, because the terminals are hung behind it
    // as siblings.
    control_->AddHeader(set);

    if (request.outChannels > 0)
        BuildOutPath(set);
    if (request.inChannels > 0)
        BuildInPath(set, request);
    if (request.outChannels > 0) {
        AddOutEndpoints(set, request);
        control_->AddStreamingInterface(*outAlternate0_);
    }
    if (request.inChannels > 0) {
        streamingOutput_->SetAssocTerminal(lineInput_->EntityId());
        lineInput_->SetAssocTerminal(streamingOutput_->EntityId());
        control_->AddStreamingInterface(*inAlternate0_);
    }
}

// Terminals are named from the device's side: data sent by the host enters at an input terminal
// and leaves at the speaker. Alternate 0 gets no endpoint and so carries no stream; alternate 1
// has the format and, later, the endpoints.
void USBAUDIOSTREAMING10NODE::BuildOutPath(DescriptorSet& set) {
    streamingInput_ = set.Allocate<DESCAC10INPUTTERMINAL>(config_, TerminalUsbStreaming, outFormat_->Channels());
    USBDESC::AddSibling(control_->Header(), streamingInput_);
    speaker_ = set.Allocate<DESCAC10OUTPUTTERMINAL>(config_, TerminalSpeaker);
    USBDESC::AddSibling(control_->Header(), speaker_);

    outAlternate0_ = set.Allocate<DESCINTERFACE>(0, 1, 2, 0, 0, USBIF_AUDIO_OUT);
    config_.AddInterface(outAlternate0_);
    outAlternate1_ = set.Allocate<DESCAS10INTERFACE>(USBIF_AUDIO_OUT, outFormat_);
    config_.AddAlternateSetting(outAlternate0_, outAlternate1_);
    outAlternate1_->AddGeneral(set, streamingInput_->EntityId(), 2);

    speaker_->ConnectSource(*streamingInput_);
}

void USBAUDIOSTREAMING10NODE::BuildInPath(DescriptorSet& set, const AudioFunctionRequest& request) {
    lineInput_ = set.Allocate<DESCAC10INPUTTERMINAL>(config_, TerminalLineConnector, inFormat_->Channels());
    USBDESC::AddSibling(control_->Header(), lineInput_);
    streamingOutput_ = set.Allocate<DESCAC10OUTPUTTERMINAL>(config_, TerminalUsbStreaming);
    USBDESC::AddSibling(control_->Header(), streamingOutput_);

    inAlternate0_ = set.Allocate<DESCINTERFACE>(0, 1, 2, 0, 0, USBIF_AUDIO_IN);
    config_.AddInterface(inAlternate0_);
    inAlternate1_ = set.Allocate<DESCAS10INTERFACE>(USBIF_AUDIO_IN, inFormat_);
    config_.AddAlternateSetting(inAlternate0_, inAlternate1_);
    inAlternate1_->AddGeneral(set, streamingOutput_->EntityId(), 1);

    // Non-null only if BuildOutPath ran first; the two playback terminals then name each other.
    if (streamingInput_ != nullptr) {
        streamingInput_->SetAssocTerminal(speaker_->EntityId());
        speaker_->SetAssocTerminal(streamingInput_->EntityId());
    }

    auto* data = set.Allocate<DESCAS10ENDPOINT>(
        request.inEndpoint, request.implicitFeedback ? EndpointImplicitFeedbackData : EndpointAsynchronous,
        static_cast<uint16_t>(inPacketSize_), 0);
    inAlternate1_->AddEndpoint(data);
    data->AddGeneral(set, SamplingFrequencyControl(*inFormat_));
}

void USBAUDIOSTREAMING10NODE::AddOutEndpoints(DescriptorSet& set, const AudioFunctionRequest& request) {
    // Explicit feedback takes a nonzero feedback endpoint and no implicit feedback. The data
    // endpoint is then asynchronous and names the feedback endpoint as its synch address;
    // otherwise it is adaptive, with address 0, and no second endpoint is made.
    const bool explicitFeedback = !request.implicitFeedback && request.feedbackEndpoint > 0;
    auto* data = set.Allocate<DESCAS10ENDPOINT>(
        request.outEndpoint, explicitFeedback ? EndpointAsynchronous : EndpointAdaptive,
        static_cast<uint16_t>(outPacketSize_), explicitFeedback ? request.feedbackEndpoint : 0);
    outAlternate1_->AddEndpoint(data);
    data->AddGeneral(set, SamplingFrequencyControl(*outFormat_));
    feedbackEndpoint_ = explicitFeedback;
    if (explicitFeedback)
        outAlternate1_->AddEndpoint(
            set.Allocate<DESCAS10FBENDPOINT>(request.feedbackEndpoint, request.feedbackPacketSize));
}

// Supplies the 1.0 unit with its single control byte per channel; the channel count is read from
// `source` at this moment.
DESCFEATUREUNIT* USBAUDIOSTREAMING10NODE::MakeFeatureUnit(const DESCACENTITY& source, bool outputSide) {
    return config_.Set().Allocate<DESCAC10FEATUREUNIT>(config_, source, outputSide);
}

} // namespace qor::portscribe

// What both audio classes share: the request the set builder makes of an audio function, the
// function's common face (its control interface and feature units), and the rule that turns
// the configuration's feature choices into feature-unit controls.
#pragma once
#include "portscribe/AudioControlEntities.h"
#include "portscribe/AudioInterfaces.h"
#include "portscribe/ConfigRecord.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qor::portscribe {

// What the set builder asks of an audio function. "IN" is device to host, "OUT" host to device.
struct AudioFunctionRequest {
    uint32_t bits = 16;
    std::vector<uint32_t> rates;         // ascending
    std::span<const ConfigText> inNames; // class 2.0: one name a channel
    std::span<const ConfigText> outNames;
    uint32_t inChannels = 0;
    uint32_t outChannels = 0;
    uint8_t inEndpoint = 0;
    uint8_t outEndpoint = 0;
    bool implicitFeedback = false;
    uint8_t feedbackEndpoint = 0; // 0: none
    uint16_t feedbackPacketSize = 0;
    bool highSpeed = false;
    uint8_t productString = 0;
};

// The configuration's feature choices that become feature-unit controls.
struct FeatureOptions {
    bool inMute = false;
    bool outMute = false;
    bool outTone = false;
    bool outVolume = false;
};

// What the functions of both classes hold alike: the packet sizes, the terminals of the two
// paths and the feature units made on request between them.
class USBAUDIOSTREAMINGNODE {
public:
    virtual ~USBAUDIOSTREAMINGNODE() = default;

    virtual DESCACINTERFACE* ControlInterface() const = 0;
    // The feature unit on the device-to-host path, made on first use (between the line input
    // and the USB streaming output); null without that path.
    DESCFEATUREUNIT* InputFeatureUnit();
    // The same for the host-to-device path (between the USB streaming input and the speaker).
    DESCFEATUREUNIT* OutputFeatureUnit();

    uint32_t InPacketSize() const { return inPacketSize_; }
    uint32_t OutPacketSize() const { return outPacketSize_; }
    uint32_t BytesPerSample() const { return bytesPerSample_; }
    // The highest rate is above 64000 Hz.
    bool IsDoubleSpeed() const { return doubleSpeed_; }
    // Channels of the line input (device to host) and of the USB streaming input (host to
    // device); 0 without that path.
    uint32_t InChannels() const { return lineInput_ != nullptr ? lineInput_->ChannelCount() : 0; }
    uint32_t OutChannels() const { return streamingInput_ != nullptr ? streamingInput_->ChannelCount() : 0; }
    // The host-to-device path has an explicit feedback endpoint.
    bool HasFeedbackEndpoint() const { return feedbackEndpoint_; }

protected:
    explicit USBAUDIOSTREAMINGNODE(DESCCONFIG& config) : config_(config) {}

    // A feature unit of the function's class fed by source.
    virtual DESCFEATUREUNIT* MakeFeatureUnit(const DESCACENTITY& source, bool outputSide) = 0;

    DESCCONFIG& config_;
    uint32_t inPacketSize_ = 0;
    uint32_t outPacketSize_ = 0;
    uint32_t bytesPerSample_ = 0;
    bool doubleSpeed_ = false;
    bool feedbackEndpoint_ = false;
    DESCACTERMINAL* streamingInput_ = nullptr; // OUT path: USB -> speaker
    DESCACOUTPUTTERMINAL* speaker_ = nullptr;
    DESCACTERMINAL* lineInput_ = nullptr; // IN path: line -> USB
    DESCACOUTPUTTERMINAL* streamingOutput_ = nullptr;

private:
    DESCFEATUREUNIT* inputFeatureUnit_ = nullptr;
    DESCFEATUREUNIT* outputFeatureUnit_ = nullptr;
};

// Turns the feature choices into controls of the function's feature units; both units exist
// afterwards whenever their paths do, with or without any choice.
void ApplyFeatureOptions(const FeatureOptions& options, USBAUDIOSTREAMINGNODE& function);

} // namespace qor::portscribe
